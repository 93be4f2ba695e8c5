#include "ErrorBoxes.h"

#include "ProcessWindows.h"

#include <algorithm>

namespace {

constexpr int MessageTextId = 0xFFFF; // the static control that holds a message box's text

std::string WindowText(HWND Wnd) {
    char Text[1024] = "";
    GetWindowTextA(Wnd, Text, sizeof Text);
    return Text;
}

// An icon's colour pixels at 32 bpp. Icon handles differ between processes, pictures do not.
std::vector<DWORD> IconPixels(HICON Icon) {
    ICONINFO Info{};
    if (!Icon || !GetIconInfo(Icon, &Info))
        return {};
    BITMAP Bitmap{};
    GetObjectA(Info.hbmColor, sizeof Bitmap, &Bitmap);
    std::vector<DWORD> Pixels(static_cast<size_t>(Bitmap.bmWidth) * static_cast<size_t>(Bitmap.bmHeight));
    BITMAPINFO Format{};
    Format.bmiHeader.biSize = sizeof Format.bmiHeader;
    Format.bmiHeader.biWidth = Bitmap.bmWidth;
    Format.bmiHeader.biHeight = -Bitmap.bmHeight;
    Format.bmiHeader.biPlanes = 1;
    Format.bmiHeader.biBitCount = 32;
    HDC Screen = GetDC(nullptr);
    GetDIBits(Screen, Info.hbmColor, 0, static_cast<UINT>(Bitmap.bmHeight), Pixels.data(), &Format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, Screen);
    DeleteObject(Info.hbmColor);
    DeleteObject(Info.hbmMask);
    return Pixels;
}

bool HasErrorIcon(HWND Box) {
    const std::vector<DWORD> Error = IconPixels(LoadIconA(nullptr, MAKEINTRESOURCEA(32513))); // IDI_HAND
    for (HWND Child = GetWindow(Box, GW_CHILD); Child; Child = GetWindow(Child, GW_HWNDNEXT)) {
        const auto Shown = IconPixels(reinterpret_cast<HICON>(SendMessageA(Child, STM_GETICON, 0, 0)));
        if (!Shown.empty() && Shown == Error)
            return true;
    }
    return false;
}

// The system's message box may keep the buttons it does not show, hidden.
std::vector<int> ShownButtons(HWND Box) {
    std::vector<int> Ids;
    for (HWND Child = GetWindow(Box, GW_CHILD); Child; Child = GetWindow(Child, GW_HWNDNEXT)) {
        char Class[16] = "";
        GetClassNameA(Child, Class, sizeof Class);
        if (lstrcmpiA(Class, "Button") == 0 && IsWindowVisible(Child))
            Ids.push_back(GetDlgCtrlID(Child));
    }
    return Ids;
}

} // namespace

std::vector<HWND> FindMessageBoxes(DWORD ProcessId) {
    std::vector<HWND> Boxes = ProcessWindows(ProcessId, "#32770");
    Boxes.erase(std::remove_if(Boxes.begin(), Boxes.end(), [](HWND Box) { return !IsWindowVisible(Box); }),
                Boxes.end());
    return Boxes;
}

TSeenBox ReadMessageBox(HWND Box) {
    return {WindowText(Box), WindowText(GetDlgItem(Box, MessageTextId)), HasErrorIcon(Box), ShownButtons(Box)};
}

void PressOk(HWND Box) { PostMessageA(Box, WM_COMMAND, IDOK, 0); }

TBoxWatcher::TBoxWatcher(DWORD ProcessId, DWORD Delay)
    : FProcessId(ProcessId), FDelay(Delay), FThread([this] { Watch(); }) {}

TBoxWatcher::~TBoxWatcher() {
    FStop = true;
    FThread.join();
}

void TBoxWatcher::Watch() {
    struct TAnswer {
        HWND Box;
        DWORD Due;
    };
    std::vector<HWND> Handled;
    std::vector<TAnswer> Answers;
    while (!FStop) {
        const std::vector<HWND> Open = FindMessageBoxes(FProcessId);
        FMostOpen = std::max<size_t>(FMostOpen, Open.size());
        for (HWND Box : Open) {
            if (std::find(Handled.begin(), Handled.end(), Box) != Handled.end())
                continue;
            // A box is shown only once its text and icon are in place: read it, then answer it as a
            // user would.
            TSeenBox Seen = ReadMessageBox(Box);
            {
                std::lock_guard<std::mutex> Guard(FLock);
                FSeen.push_back(Seen);
            }
            Handled.push_back(Box);
            Answers.push_back({Box, GetTickCount() + FDelay});
        }
        for (auto Answer = Answers.begin(); Answer != Answers.end();)
            if (static_cast<LONG>(GetTickCount() - Answer->Due) >= 0) {
                PressOk(Answer->Box);
                Answer = Answers.erase(Answer);
            } else {
                ++Answer;
            }
        Sleep(20);
    }
}

std::vector<TSeenBox> TBoxWatcher::Seen() const {
    std::lock_guard<std::mutex> Guard(FLock);
    return FSeen;
}
