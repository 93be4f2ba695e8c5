// Finds the message boxes a process shows, reads them and presses OK: what a user does with an
// error box, done from a thread of the test so the process that shows the box can block in it.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct TSeenBox {
    std::string Caption;
    std::string Text;
    // Shows the system's error icon, as MB_ICONERROR does. Only readable for a box of the
    // watching process: Wine's icon handles do not cross processes.
    bool ErrorIcon;
    // The ids of the buttons it shows, in the order of its child windows.
    std::vector<int> Buttons;
};

// The message boxes (#32770 dialogs) of the process that are on screen now.
std::vector<HWND> FindMessageBoxes(DWORD ProcessId);
TSeenBox ReadMessageBox(HWND Box);
void PressOk(HWND Box);

// Watches a process from a thread of its own: every box that appears is recorded, then
// dismissed with OK after Delay milliseconds (a delay lets a test see what runs meanwhile).
class TBoxWatcher {
public:
    explicit TBoxWatcher(DWORD ProcessId = GetCurrentProcessId(), DWORD Delay = 0);
    ~TBoxWatcher();
    TBoxWatcher(const TBoxWatcher&) = delete;
    TBoxWatcher& operator=(const TBoxWatcher&) = delete;

    std::vector<TSeenBox> Seen() const;
    // The most boxes ever open at the same time.
    size_t MostOpen() const { return FMostOpen; }

private:
    void Watch();
    DWORD FProcessId;
    DWORD FDelay;
    mutable std::mutex FLock;
    std::vector<TSeenBox> FSeen;
    std::atomic<bool> FStop{false};
    std::atomic<size_t> FMostOpen{0};
    std::thread FThread;
};
