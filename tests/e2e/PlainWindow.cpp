// The least a program with a window on the screen can be: one shown window, a 50 ms timer and a
// message loop on its one thread. What the system starts in such a process by itself, the probe
// counts here, to tell it from threads the overlay would start of its own.
#include <windows.h>

namespace {

LRESULT CALLBACK WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_TIMER:
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(Wnd, Msg, WParam, LParam);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE Instance, HINSTANCE, LPSTR, int) {
    WNDCLASSA Class{};
    Class.lpfnWndProc = WndProc;
    Class.hInstance = Instance;
    Class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    Class.lpszClassName = "PlainWindow";
    RegisterClassA(&Class);
    HWND Wnd = CreateWindowExA(0, "PlainWindow", "Plain window", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                               nullptr, Instance, nullptr);
    SetTimer(Wnd, 1, 50, nullptr);
    MSG Msg;
    while (GetMessageA(&Msg, nullptr, 0, 0) > 0)
        DispatchMessageA(&Msg);
    return 0;
}
