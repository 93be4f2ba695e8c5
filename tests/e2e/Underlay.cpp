#include "Underlay.h"

std::atomic<int> TUnderlay::FClicks{0};

TUnderlay::TUnderlay()
    : FWindow([] {
          TWindowThread::RegisterProbeClass("ProbeUnderlay", WndProc, CreateSolidBrush(Color));
          HWND Wnd = CreateWindowExA(0, "ProbeUnderlay", "Underlay", WS_POPUP | WS_VISIBLE, 0, 0,
                                     GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
          UpdateWindow(Wnd);
          return Wnd;
      }) {
    FClicks = 0;
    Sleep(300); // mapped and painted
}

TUnderlay::~TUnderlay() = default;

LRESULT CALLBACK TUnderlay::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_LBUTTONDOWN) {
        ++FClicks;
        return 0;
    }
    return TWindowThread::ProbeDefWindowProc(Wnd, Msg, WParam, LParam);
}
