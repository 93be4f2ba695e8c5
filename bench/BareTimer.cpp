// The baselines for the overlay's idle cost: a plain shown window with a 50 ms timer and a
// message loop, doing at every tick what the words on its command line name, and nothing else.
//   dwm    asks the window manager's DwmIsCompositionEnabled, bound as the overlay binds it (from
//          the system folder): the one question no overlay that hides with composition can spare.
//   hold   keeps a bitmap like the overlay's pattern (4095 x 4095, compatible with the screen,
//          filled once) for as long as it runs.
//   above  looks at what lies above the window (GetWindow(GW_HWNDPREV)), as the overlay does
//          before it raises itself.
//   list   lists the monitors' rectangles (one EnumDisplayMonitors whose callback only collects
//          them) and compares them with the last tick's, as a program that follows the display by
//          asking at every tick must.
// "dwm hold above list" is the polling floor: the same job done the plainest way, so whatever the
// overlay spends beyond it is what its own code costs. "dwm" alone is the floor of any overlay
// with this timer, whatever way it follows the display.
#include "SystemLibrary.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using TDwmIsCompositionEnabled = HRESULT(WINAPI*)(BOOL*);
TDwmIsCompositionEnabled Query = nullptr;
BOOL Enabled = FALSE;
bool LookAbove = false;
bool ListMonitors = false;
std::vector<RECT> Layout, Listed; // the last tick's, and this tick's

BOOL CALLBACK Collect(HMONITOR, HDC, LPRECT Bounds, LPARAM Into) {
    reinterpret_cast<std::vector<RECT>*>(Into)->push_back(*Bounds);
    return TRUE;
}

void List() {
    Listed.clear();
    EnumDisplayMonitors(nullptr, nullptr, Collect, reinterpret_cast<LPARAM>(&Listed));
    const bool Same = Listed.size() == Layout.size() &&
                      std::equal(Listed.begin(), Listed.end(), Layout.begin(),
                                 [](const RECT& A, const RECT& B) { return EqualRect(&A, &B) != FALSE; });
    if (!Same)
        Layout.swap(Listed); // where the overlay would place itself again
}

LRESULT CALLBACK WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_TIMER:
        if (Query)
            Query(&Enabled);
        if (LookAbove)
            GetWindow(Wnd, GW_HWNDPREV);
        if (ListMonitors)
            List();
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
    ListMonitors = std::strstr(CommandLine, "list") != nullptr;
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
