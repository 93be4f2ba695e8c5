// The overlay's end state as the system reports it, fact by fact: read the same way in-process
// and from another process.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct TFact {
    const char* What;
    std::string Seen;
    std::string Expected;
};

// Form: the overlay window; App: the application window that owns it.
std::vector<TFact> OverlayEndState(HWND Form, HWND App);

// The whole rectangle of the monitor the window is on: where a maximized borderless popup lies.
RECT MonitorArea(HWND Wnd);
