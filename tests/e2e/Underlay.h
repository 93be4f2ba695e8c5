// A window of the probe's own that fills the screen below the overlay, in one known colour, and
// counts the clicks it gets: what lies under the overlay, from the overlay's point of view.
#pragma once

#include <windows.h>

#include <atomic>
#include <thread>

class TUnderlay {
public:
    static constexpr COLORREF Color = RGB(0x30, 0x70, 0xB0);
    TUnderlay(); // returns once the window is on screen
    ~TUnderlay();
    TUnderlay(const TUnderlay&) = delete;
    TUnderlay& operator=(const TUnderlay&) = delete;

    HWND Handle() const { return FHandle; }
    int Clicks() const { return FClicks; }

private:
    static LRESULT CALLBACK WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    void Run();
    std::atomic<HWND> FHandle{nullptr};
    std::atomic<int> FClicks{0};
    std::thread FThread;
};
