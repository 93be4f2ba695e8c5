#include "Controls.h"

#include "SysUtils.h"

namespace {

// noexcept: a C++ exception must never leave for the system's frames. If one ever did (the
// exception handler itself failing), the process ends here on every architecture, as the 32-bit
// build's unwinder would end it anyway, instead of being carried on silently on 64-bit.
LRESULT CALLBACK TargetWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) noexcept {
    if (Msg == WM_NCCREATE) {
        auto* Create = reinterpret_cast<CREATESTRUCTA*>(LParam);
        SetWindowLongPtrA(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Create->lpCreateParams));
    }
    auto* Target = reinterpret_cast<TWindowTarget*>(GetWindowLongPtrA(Wnd, GWLP_USERDATA));
    if (!Target)
        return DefWindowProcA(Wnd, Msg, WParam, LParam);
    try {
        return Target->WndProc(Wnd, Msg, WParam, LParam);
    } catch (...) {
        ApplicationHandleException(nullptr);
        return 0;
    }
}

static_assert(noexcept(TargetWndProc(HWND{}, 0u, WPARAM{}, LPARAM{})),
              "the window procedure (which also delivers the timer's ticks) must not let exceptions out");

} // namespace

void (*ApplicationHandleException)(TObject* Sender) = ShowEscapedException;

void ShowEscapedException(TObject*) {
    if (const auto Message = HandledExceptionMessage())
        MessageBoxA(nullptr, ErrorBoxText(*Message).c_str(), ExeTitle().c_str(), MB_ICONERROR | MB_OK);
}

HINSTANCE MainInstance() { return GetModuleHandleA(nullptr); }

HICON MainIcon() { return LoadIconA(MainInstance(), "MAINICON"); }

std::string ExeTitle() {
    char Path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, Path, MAX_PATH);
    return TitleFromExeName(Path);
}

HWND CreateTargetWindow(const TWindowParams& Params, TWindowTarget* Target) {
    WNDCLASSA Class{};
    if (!GetClassInfoA(MainInstance(), Params.ClassName, &Class)) {
        Class.lpfnWndProc = TargetWndProc;
        Class.hInstance = MainInstance();
        Class.hIcon = Params.Icon;
        Class.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); // IDC_ARROW
        Class.lpszClassName = Params.ClassName;
        RegisterClassA(&Class);
    }
    HWND Wnd = CreateWindowExA(Params.ExStyle, Params.ClassName, Params.Caption, Params.Style, Params.X, Params.Y,
                               Params.Width, Params.Height, Params.Parent, nullptr, MainInstance(), Target);
    if (!Wnd)
        RaiseOutOfResources();
    return Wnd;
}

void DestroyTargetWindow(HWND Wnd) {
    if (!Wnd)
        return;
    SetWindowLongPtrA(Wnd, GWLP_USERDATA, 0);
    DestroyWindow(Wnd);
}

std::string SystemErrorMessage(DWORD Code) {
    char Buffer[512];
    DWORD Length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, Code, 0, Buffer,
                                  sizeof Buffer, nullptr);
    while (Length > 0 && (Buffer[Length - 1] == '\r' || Buffer[Length - 1] == '\n' || Buffer[Length - 1] == ' '))
        --Length;
    return std::string(Buffer, Length);
}

void RaiseOutOfResources() {
    const DWORD Code = GetLastError();
    std::string Message = Code ? SystemErrorMessage(Code) : std::string();
    throw EOutOfResources(Message.empty() ? "Out of system resources" : Message);
}
