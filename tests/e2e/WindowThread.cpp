#include "WindowThread.h"

#include "WaitFor.h"

#include <stdexcept>
#include <vector>

TWindowThread::TWindowThread(std::function<HWND()> Create) : FState(std::make_shared<TState>()) {
    // The thread keeps its own share of the state: if it never comes back from Create, it is left
    // behind, and whatever it writes later goes nowhere harmful.
    FThread = std::thread([State = FState, Create] {
        State->ThreadId = GetCurrentThreadId();
        const HWND Wnd = Create();
        State->Error = GetLastError();
        State->Handle = Wnd;
        State->Made = true;
        if (!Wnd)
            return;
        MSG Msg;
        while (GetMessageA(&Msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&Msg);
            DispatchMessageA(&Msg);
        }
    });
    if (!WaitFor([&] { return FState->Made.load(); })) {
        FThread.detach();
        throw std::runtime_error("a window of the probe was not made within " + std::to_string(Scaled(10000)) +
                                 " ms: its thread is stuck");
    }
    if (!FState->Handle) {
        FThread.join();
        throw std::runtime_error("a window of the probe could not be made (last error " +
                                 std::to_string(FState->Error) + ")");
    }
}

TWindowThread::~TWindowThread() {
    PostMessageA(FState->Handle, WM_CLOSE, 0, 0);
    FThread.join();
}

void TWindowThread::RegisterProbeClass(const char* Name, WNDPROC Proc, HBRUSH Background) {
    WNDCLASSA Class{};
    if (GetClassInfoA(GetModuleHandleA(nullptr), Name, &Class))
        return;
    Class.lpfnWndProc = Proc;
    Class.hInstance = GetModuleHandleA(nullptr);
    Class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    Class.hbrBackground = Background;
    Class.lpszClassName = Name;
    RegisterClassA(&Class);
}

LRESULT CALLBACK TWindowThread::ProbeDefWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

// ---------------------------------------------------------------------------------------------

TTextBox::TTextBox()
    : FWindow([] {
          TWindowThread::RegisterProbeClass("ProbeTextBox", TWindowThread::ProbeDefWindowProc,
                                            reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
          HWND Wnd = CreateWindowExA(0, "ProbeTextBox", "Text box", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 480,
                                     160, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
          HWND Edit = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 440,
                                      28, Wnd, nullptr, GetModuleHandleA(nullptr), nullptr);
          // Where the user has just clicked to type.
          SetForegroundWindow(Wnd);
          SetFocus(Edit);
          return Wnd;
      }) {}

HWND TTextBox::Focus() const {
    GUITHREADINFO Info{};
    Info.cbSize = sizeof Info;
    GetGUIThreadInfo(FWindow.ThreadId(), &Info);
    return Info.hwndFocus;
}

std::string TTextBox::Text() const {
    char Text[256] = "";
    GetWindowTextA(Edit(), Text, sizeof Text);
    return Text;
}

void TTextBox::Type(const std::string& Keys) {
    std::vector<INPUT> Strokes;
    for (const char Key : Keys)
        for (const DWORD Up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
            INPUT Stroke{};
            Stroke.type = INPUT_KEYBOARD;
            Stroke.ki.wVk = static_cast<WORD>(Key - 'a' + 'A'); // the virtual key of a letter is its capital
            Stroke.ki.dwFlags = Up;
            Strokes.push_back(Stroke);
        }
    SendInput(static_cast<UINT>(Strokes.size()), Strokes.data(), sizeof(INPUT));
}

// ---------------------------------------------------------------------------------------------

TTopmostWindow::TTopmostWindow()
    : FWindow([] {
          TWindowThread::RegisterProbeClass("ProbeTopmost", TWindowThread::ProbeDefWindowProc,
                                            static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
          HWND Wnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "ProbeTopmost", "Topmost", WS_POPUP, 600, 400,
                                     200, 100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
          ShowWindow(Wnd, SW_SHOWNOACTIVATE);
          return Wnd;
      }) {}

void TTopmostWindow::Rise() const {
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool IsAbove(HWND Upper, HWND Lower) {
    for (HWND Wnd = GetWindow(Lower, GW_HWNDPREV); Wnd; Wnd = GetWindow(Wnd, GW_HWNDPREV))
        if (Wnd == Upper)
            return true;
    return false;
}
