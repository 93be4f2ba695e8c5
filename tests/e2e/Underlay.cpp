#include "Underlay.h"

namespace {
TUnderlay* Current = nullptr; // one underlay at a time: its window procedure finds it here
}

TUnderlay::TUnderlay() : FThread([this] { Run(); }) {
    while (!FHandle)
        Sleep(10);
    Sleep(300); // mapped and painted
}

TUnderlay::~TUnderlay() {
    PostMessageA(FHandle, WM_CLOSE, 0, 0);
    FThread.join();
}

LRESULT CALLBACK TUnderlay::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_LBUTTONDOWN:
        ++Current->FClicks;
        return 0;
    case WM_CLOSE:
        DestroyWindow(Wnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(Wnd, Msg, WParam, LParam);
    }
}

void TUnderlay::Run() {
    Current = this;
    WNDCLASSA Class{};
    Class.lpfnWndProc = WndProc;
    Class.hInstance = GetModuleHandleA(nullptr);
    Class.hbrBackground = CreateSolidBrush(Color);
    Class.lpszClassName = "ProbeUnderlay";
    RegisterClassA(&Class);
    HWND Wnd =
        CreateWindowExA(0, "ProbeUnderlay", "Underlay", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                        GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, Class.hInstance, nullptr);
    UpdateWindow(Wnd);
    FHandle = Wnd;
    MSG Msg;
    while (GetMessageA(&Msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&Msg);
        DispatchMessageA(&Msg);
    }
    UnregisterClassA("ProbeUnderlay", Class.hInstance);
    DeleteObject(Class.hbrBackground);
}
