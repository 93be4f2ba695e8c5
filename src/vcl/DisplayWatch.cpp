#include "DisplayWatch.h"

TDisplayWatch::TDisplayWatch(const std::string& KeyPath) {
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, KeyPath.c_str(), 0, KEY_NOTIFY, &FKey) != ERROR_SUCCESS) {
        FKey = nullptr;
        return;
    }
    FChanged = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    FStop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Set before the constructor returns, so that no change made after it goes untold.
    if (!FChanged || !FStop || !Arm())
        return;
    FWatching = true;
    FThread = CreateThread(nullptr, 0, Wait, this, 0, nullptr);
    if (!FThread)
        FWatching = false;
}

TDisplayWatch::~TDisplayWatch() {
    if (FThread) {
        SetEvent(FStop);
        WaitForSingleObject(FThread, INFINITE);
        CloseHandle(FThread);
    }
    if (FKey)
        RegCloseKey(FKey); // ends a notice still pending, which sets its event: closed next
    if (FChanged)
        CloseHandle(FChanged);
    if (FStop)
        CloseHandle(FStop);
}

// On Windows a notice asked for ends with the thread that asked: the first is asked by the thread
// that makes the watch, which lives as long as it (the GUI thread that owns a form does), the later
// ones by the watch's own thread.
bool TDisplayWatch::Arm() {
    return RegNotifyChangeKeyValue(FKey, TRUE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET, FChanged, TRUE) ==
           ERROR_SUCCESS;
}

// One change of the display rewrites the key in bursts, and the system's answers about the
// monitors change in a gap between two rewrites, not at one (measured: Wine 10 rewrites it 15 to 30
// times and its answers change 25 to 32 ms after the first; Wine 8's change at its second rewrite,
// about 50 ms after the first). A later rewrite wakes the window anyway; after the last, only the
// next tick would. So the window is woken once more when the key has been quiet for a moment.
constexpr DWORD QuietMs = 15;

DWORD WINAPI TDisplayWatch::Wait(void* Watch) {
    auto& Self = *static_cast<TDisplayWatch*>(Watch);
    const HANDLE Events[] = {Self.FStop, Self.FChanged};
    DWORD Timeout = INFINITE;
    for (;;) {
        const DWORD Woken = WaitForMultipleObjects(2, Events, FALSE, Timeout);
        if (Woken == WAIT_OBJECT_0 + 1) {
            // Asked again before the mark is left: a change made from here on is told again.
            if (!Self.Arm())
                break;
            Self.FNoticed = true;
            Timeout = QuietMs;
        } else if (Woken == WAIT_TIMEOUT)
            Timeout = INFINITE; // quiet again: no new mark, only the wake
        else
            break;
        if (const HWND Wnd = Self.FWakeWnd)
            PostMessageA(Wnd, Self.FWakeMsg, 0, 0);
    }
    Self.FWatching = WaitForSingleObject(Self.FStop, 0) == WAIT_OBJECT_0;
    return 0;
}

void TDisplayWatch::WakeOnNotice(HWND Wnd, UINT Msg) {
    FWakeWnd = nullptr;
    FWakeMsg = Msg;
    FWakeWnd = Wnd;
}

bool TDisplayWatch::Noticed() { return !FWatching || FNoticed.exchange(false); }
