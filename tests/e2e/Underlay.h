// A window of the probe's own that fills the screen below the overlay, in one known colour, and
// counts the clicks it gets: what lies under the overlay, from the overlay's point of view.
#pragma once

#include "WindowThread.h"

class TUnderlay {
public:
    static constexpr COLORREF Color = RGB(0x30, 0x70, 0xB0);
    TUnderlay(); // returns once the window is on screen
    ~TUnderlay();
    TUnderlay(const TUnderlay&) = delete;
    TUnderlay& operator=(const TUnderlay&) = delete;

    HWND Handle() const { return FWindow.Handle(); }
    int Clicks() const { return FClicks; }

private:
    static LRESULT CALLBACK WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    static std::atomic<int> FClicks; // one underlay at a time
    TWindowThread FWindow;
};
