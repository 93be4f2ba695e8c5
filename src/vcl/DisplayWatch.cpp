#include "DisplayWatch.h"

TDisplayWatch::TDisplayWatch(const std::string& KeyPath) {
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, KeyPath.c_str(), 0, KEY_NOTIFY, &FKey) != ERROR_SUCCESS) {
        FKey = nullptr;
        return;
    }
    FEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!FEvent || !Arm())
        Stop();
}

TDisplayWatch::~TDisplayWatch() { Stop(); }

// The notice goes to this thread's event; the thread must live as long as the watch (on Windows
// the notice ends with the thread that asked), as the GUI thread that owns a form does.
bool TDisplayWatch::Arm() {
    return RegNotifyChangeKeyValue(FKey, TRUE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET, FEvent, TRUE) ==
           ERROR_SUCCESS;
}

void TDisplayWatch::Stop() {
    if (FKey)
        RegCloseKey(FKey); // ends a notice still pending, which signals the event: closed next
    if (FEvent)
        CloseHandle(FEvent);
    FKey = nullptr;
    FEvent = nullptr;
}

bool TDisplayWatch::Noticed() {
    if (!FEvent)
        return true;
    if (WaitForSingleObject(FEvent, 0) != WAIT_OBJECT_0)
        return false;
    if (!Arm())
        Stop();
    return true;
}
