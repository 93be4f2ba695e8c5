// The baseline for start-up: a bare program that opens one screen-sized popup and paints it
// black. The overlay's first frame is compared with this plus the time to build the pattern.
#include <windows.h>

static LRESULT CALLBACK WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_PAINT: {
        PAINTSTRUCT Paint;
        HDC DC = BeginPaint(Wnd, &Paint);
        FillRect(DC, &Paint.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EndPaint(Wnd, &Paint);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(Wnd, Msg, WParam, LParam);
    }
}

int WINAPI WinMain(HINSTANCE Instance, HINSTANCE, LPSTR, int) {
    WNDCLASSA Class{};
    Class.lpfnWndProc = WndProc;
    Class.hInstance = Instance;
    Class.lpszClassName = "BareWindow";
    RegisterClassA(&Class);
    CreateWindowExA(WS_EX_TOPMOST, "BareWindow", "Bare window", WS_POPUP | WS_VISIBLE, 0, 0,
                    GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, Instance, nullptr);
    MSG Msg;
    while (GetMessageA(&Msg, nullptr, 0, 0) > 0)
        DispatchMessageA(&Msg);
    return 0;
}
