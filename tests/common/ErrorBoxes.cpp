#include "ErrorBoxes.h"

#include <algorithm>

namespace {

constexpr int MessageTextId = 0xFFFF; // the static control that holds a message box's text

struct TFindBoxes {
    DWORD ProcessId;
    std::vector<HWND> Boxes;
};

BOOL CALLBACK CollectBox(HWND Wnd, LPARAM Param) {
    auto* Find = reinterpret_cast<TFindBoxes*>(Param);
    DWORD Owner = 0;
    GetWindowThreadProcessId(Wnd, &Owner);
    char Class[16] = "";
    GetClassNameA(Wnd, Class, sizeof Class);
    if (Owner == Find->ProcessId && std::string(Class) == "#32770" && IsWindowVisible(Wnd))
        Find->Boxes.push_back(Wnd);
    return TRUE;
}

std::string WindowText(HWND Wnd) {
    char Text[1024] = "";
    GetWindowTextA(Wnd, Text, sizeof Text);
    return Text;
}

bool HasErrorIcon(HWND Box) {
    HICON Error = LoadIconA(nullptr, MAKEINTRESOURCEA(32513)); // IDI_HAND
    for (HWND Child = GetWindow(Box, GW_CHILD); Child; Child = GetWindow(Child, GW_HWNDNEXT))
        if (reinterpret_cast<HICON>(SendMessageA(Child, STM_GETICON, 0, 0)) == Error)
            return true;
    return false;
}

} // namespace

std::vector<HWND> FindMessageBoxes(DWORD ProcessId) {
    TFindBoxes Find{ProcessId, {}};
    EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&Find));
    return Find.Boxes;
}

TSeenBox ReadMessageBox(HWND Box) {
    return {WindowText(Box), WindowText(GetDlgItem(Box, MessageTextId)), HasErrorIcon(Box)};
}

void PressOk(HWND Box) { PostMessageA(Box, WM_COMMAND, IDOK, 0); }

TBoxWatcher::TBoxWatcher(DWORD ProcessId, DWORD Delay)
    : FProcessId(ProcessId), FDelay(Delay), FThread([this] { Watch(); }) {}

TBoxWatcher::~TBoxWatcher() {
    FStop = true;
    FThread.join();
}

void TBoxWatcher::Watch() {
    std::vector<HWND> Handled;
    while (!FStop) {
        for (HWND Box : FindMessageBoxes(FProcessId)) {
            if (std::find(Handled.begin(), Handled.end(), Box) != Handled.end())
                continue;
            // A box is read once its text is in place, then answered like a user would.
            Sleep(50);
            TSeenBox Seen = ReadMessageBox(Box);
            {
                std::lock_guard<std::mutex> Guard(FLock);
                FSeen.push_back(Seen);
            }
            Handled.push_back(Box);
            Sleep(FDelay);
            PressOk(Box);
        }
        Sleep(20);
    }
}

std::vector<TSeenBox> TBoxWatcher::Seen() const {
    std::lock_guard<std::mutex> Guard(FLock);
    return FSeen;
}

bool TBoxWatcher::WaitFor(size_t Count, DWORD Timeout) const {
    const DWORD Start = GetTickCount();
    while (Seen().size() < Count) {
        if (GetTickCount() - Start > Timeout)
            return false;
        Sleep(20);
    }
    return true;
}
