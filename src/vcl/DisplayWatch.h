// Notice of a change of the display that comes with no message: Wine sends none for a change made
// outside it (xrandr, a monitor switched off), so a form that covers a monitor must look for
// itself. Looking costs: under Wine 8 each question about the monitors is three round trips to its
// server, and even a look at an event is one. Every change of the display rewrites the system's
// list of display devices in the registry, though (that is how Wine's processes learn of it), and
// the registry wakes a waiter when a key changes. So a thread of the watch's own sleeps on that key
// and leaves a mark in memory; the form's tick reads the mark, which costs nothing.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

class TDisplayWatch {
public:
    // Watches HKEY_LOCAL_MACHINE\KeyPath and every key below it; the default is the list of
    // display devices.
    explicit TDisplayWatch(const std::string& KeyPath = "HARDWARE\\DEVICEMAP\\VIDEO");
    ~TDisplayWatch();
    TDisplayWatch(const TDisplayWatch&) = delete;
    TDisplayWatch& operator=(const TDisplayWatch&) = delete;

    // True when the key changed since the last call, or when the watch cannot tell (the key
    // cannot be opened or watched: then every call answers true, and the caller looks every time).
    // A change is told within moments of being made, and a change made while the caller looks is
    // told at a later call.
    bool Noticed();
    // False once the watch has had to give up and answers true to every call.
    bool Watching() const { return FWatching; }
    // From now on each notice also posts Msg to Wnd, after its mark is left, so that the window's
    // thread can look at once instead of at its next call, and once the key has been quiet for a
    // moment after notices, Msg is posted once more (with no new mark); a null Wnd stops it.
    void WakeOnNotice(HWND Wnd, UINT Msg);

private:
    static DWORD WINAPI Wait(void* Watch);
    bool Arm();

    HKEY FKey = nullptr;
    HANDLE FChanged = nullptr; // set by the registry
    HANDLE FStop = nullptr;    // set by the destructor
    HANDLE FThread = nullptr;
    std::atomic<bool> FWatching{false};
    std::atomic<bool> FNoticed{false};
    std::atomic<UINT> FWakeMsg{0};
    std::atomic<HWND> FWakeWnd{nullptr};
};
