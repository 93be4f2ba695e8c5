// The baselines for the overlay's idle cost: a plain shown window with a 50 ms timer and a
// message loop. Started as "baretimer dwm" it also does at every tick the one thing each tick of
// the overlay must do, and nothing else: it asks the window manager's DwmIsCompositionEnabled,
// bound as the overlay binds it (from the system folder). That is the floor: whatever the overlay
// spends beyond it, watching its monitors and its place on top included, is its own.
// Two more words tell where the rest goes: "hold" keeps a bitmap like the overlay's pattern (4095
// x 4095, compatible with the screen, filled once), "above" looks at every tick at what lies above
// the window, as the overlay does before it raises itself.
#include "SystemLibrary.h"

#include <windows.h>

#include <cstring>

namespace {

using TDwmIsCompositionEnabled = HRESULT(WINAPI*)(BOOL*);
TDwmIsCompositionEnabled Query = nullptr;
BOOL Enabled = FALSE;
bool LookAbove = false;

LRESULT CALLBACK WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_TIMER:
        if (Query)
            Query(&Enabled);
        if (LookAbove)
            GetWindow(Wnd, GW_HWNDPREV);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(Wnd, Msg, WParam, LParam);
    }
}

TDwmIsCompositionEnabled BindQuery() {
    HMODULE Library = LoadSystemLibrary("dwmapi.dll");
    return Library ? reinterpret_cast<TDwmIsCompositionEnabled>(
                         reinterpret_cast<void (*)()>(GetProcAddress(Library, "DwmIsCompositionEnabled")))
                   : nullptr;
}

// Held until the process ends, as the overlay holds its pattern.
void Hold() {
    const int Size = 4095;
    HDC Screen = GetDC(nullptr);
    HDC Memory = CreateCompatibleDC(Screen);
    SelectObject(Memory, CreateCompatibleBitmap(Screen, Size, Size));
    PatBlt(Memory, 0, 0, Size, Size, WHITENESS);
    ReleaseDC(nullptr, Screen);
}

} // namespace

int WINAPI WinMain(HINSTANCE Instance, HINSTANCE, LPSTR CommandLine, int) {
    RestrictDllSearch(); // as the overlay's application object does first
    if (std::strstr(CommandLine, "dwm"))
        Query = BindQuery();
    LookAbove = std::strstr(CommandLine, "above") != nullptr;
    if (std::strstr(CommandLine, "hold"))
        Hold();
    WNDCLASSA Class{};
    Class.lpfnWndProc = WndProc;
    Class.hInstance = Instance;
    Class.lpszClassName = "BareTimer";
    RegisterClassA(&Class);
    HWND Wnd = CreateWindowExA(0, "BareTimer", "Bare timer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 200, nullptr,
                               nullptr, Instance, nullptr);
    SetTimer(Wnd, 1, 50, nullptr);
    MSG Msg;
    while (GetMessageA(&Msg, nullptr, 0, 0) > 0)
        DispatchMessageA(&Msg);
    return 0;
}
