// Notice of a change of the display that comes with no message: Wine sends none for a change made
// outside it (xrandr, a monitor switched off), so a form that covers a monitor must look for
// itself. Looking costs: under Wine 8 each question about the monitors is three round trips to its
// server. Every change of the display rewrites the system's list of display devices in the
// registry, though (that is how Wine's processes learn of it), and the registry tells a waiter
// when a key changes: one cheap look at an event instead.
#pragma once

#include <windows.h>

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
    // The watch is set again before it answers, so a change made while the caller looks is told
    // at the next call.
    bool Noticed();
    // False once the watch has had to give up and answers true to every call.
    bool Watching() const { return FEvent != nullptr; }

private:
    bool Arm();
    void Stop();

    HKEY FKey = nullptr;
    HANDLE FEvent = nullptr;
};
