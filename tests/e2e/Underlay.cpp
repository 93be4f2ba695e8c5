#include "Underlay.h"

#include "WaitFor.h"

#include <stdexcept>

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
    // Mapped and painted: its colour is on the screen.
    const int X = GetSystemMetrics(SM_CXSCREEN) / 2, Y = GetSystemMetrics(SM_CYSCREEN) / 2;
    const bool Shown = WaitFor(
        [&] {
            HDC Screen = GetDC(nullptr);
            const COLORREF Pixel = GetPixel(Screen, X, Y);
            ReleaseDC(nullptr, Screen);
            return Pixel == Color;
        },
        30000);
    if (!Shown)
        throw std::runtime_error("the underlay's colour never reached the screen");
}

TUnderlay::~TUnderlay() = default;

LRESULT CALLBACK TUnderlay::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_LBUTTONDOWN) {
        ++FClicks;
        return 0;
    }
    return TWindowThread::ProbeDefWindowProc(Wnd, Msg, WParam, LParam);
}
