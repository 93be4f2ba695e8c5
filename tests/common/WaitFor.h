// Polling under a generous bound, for tests that watch other threads or processes. The bounds
// only guard against a hang: what they wait for normally comes within a tick or two. Every
// timeout is for native speed and stretched by the tier's time scale.
#pragma once

#include "TimeScale.h"

#include <windows.h>

#include <functional>

// Polls Done every 10 ms until it holds or Timeout passes; returns Done().
inline bool WaitFor(const std::function<bool()>& Done, DWORD Timeout = 10000) {
    const DWORD Start = GetTickCount();
    while (!Done() && GetTickCount() - Start < Scaled(Timeout))
        Sleep(10);
    return Done();
}

// Polls as WaitFor does until Until holds, checking Always at every poll as well: false once
// Always has failed at any poll, however things stand afterwards. Whether Until came is the
// caller's to check.
inline bool HoldsWhileWaiting(const std::function<bool()>& Always, const std::function<bool()>& Until,
                              DWORD Timeout = 10000) {
    bool Held = true;
    WaitFor([&] { return !(Held = Held && Always()) || Until(); }, Timeout);
    return Held;
}
