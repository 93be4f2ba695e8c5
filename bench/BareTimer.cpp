// The baseline for the overlay's idle cost: a plain shown window with a 50 ms timer that does
// nothing, and a message loop. Whatever the overlay spends beyond this is its own.
#include <windows.h>

static LRESULT CALLBACK WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

int WINAPI WinMain(HINSTANCE Instance, HINSTANCE, LPSTR, int) {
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
