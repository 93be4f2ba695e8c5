#include "Application.h"

#include "SystemLibrary.h"

#include <cstdlib>
#include <utility>

TApplication* Application = nullptr;

namespace {

// The application object exists before WinMain runs and is destroyed after it returns, with
// every form it owns.
struct TApplicationLifetime {
    TApplicationLifetime() {
        RestrictDllSearch();
        try {
            Application = new TApplication(nullptr);
        } catch (...) {
            // Nothing can run without the application window (the desktop may be out of room for
            // windows). Let out of this constructor, the failure would end the process through
            // std::terminate, with no reason given and an exit code that looks like a crash. The
            // report goes where every report goes before the application exists: the layer's own
            // error box.
            ApplicationHandleException(nullptr);
            std::exit(1);
        }
    }
    ~TApplicationLifetime() {
        delete Application;
        Application = nullptr;
    }
} ApplicationLifetime;

} // namespace

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
    FTitle = ExeTitle();
    TWindowParams Params;
    Params.ClassName = "TApplication";
    Params.Caption = FTitle.c_str();
    Params.Style = WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX;
    Params.X = GetSystemMetrics(SM_CXSCREEN) / 2;
    Params.Y = GetSystemMetrics(SM_CYSCREEN) / 2;
    Params.Width = 0;
    Params.Height = 0;
    Params.Icon = MainIcon();
    FHandle = CreateTargetWindow(Params, this);
    FormHost = this;
    ApplicationHandleException = [](TObject* Sender) { Application->HandleException(Sender); };
}

TApplication::~TApplication() {
    // The forms' windows are owned by the application window; they go first, with their objects.
    DestroyComponents();
    ApplicationHandleException = ShowEscapedException;
    FormHost = nullptr;
    DestroyTargetWindow(FHandle);
}

void TApplication::FormDestroyed(TForm* Form) {
    if (Form == FMainForm)
        FMainForm = nullptr;
}

void TApplication::Initialize() {}

void TApplication::ApplyStartupShowCommand() {
    STARTUPINFOA Startup{};
    Startup.cb = sizeof Startup;
    GetStartupInfoA(&Startup);
    if (!(Startup.dwFlags & STARTF_USESHOWWINDOW))
        return;
    if (Startup.wShowWindow == SW_SHOWMAXIMIZED)
        FMainForm->SetWindowState(wsMaximized);
    else if (Startup.wShowWindow == SW_SHOWMINNOACTIVE)
        FMainForm->SetWindowState(wsMinimized); // the form is hidden, so this only records it
}

void TApplication::Run() {
    if (FMainForm && ShowMainForm) {
        ApplyStartupShowCommand();
        if (FMainForm->WindowState() == wsMinimized)
            Minimize();
        else
            FMainForm->SetVisible(true);
    }
    while (!FTerminated) {
        try {
            HandleMessage();
        } catch (...) {
            HandleException(this);
        }
    }
}

bool TApplication::HandleMessage() {
    MSG Msg;
    const BOOL Got = GetMessageA(&Msg, nullptr, 0, 0);
    if (Got == 0 || Got == -1) { // -1 would repeat for ever: end the loop instead of spinning
        FTerminated = true;
        return false;
    }
    TranslateMessage(&Msg);
    DispatchMessageA(&Msg);
    return true;
}

void TApplication::Minimize() { ShowWindow(FHandle, SW_SHOWMINNOACTIVE); }

void TApplication::Terminate() { PostQuitMessage(0); }

void TApplication::AllowMessageFromLowerRights(UINT Msg, TExportLookup Find) {
    // What either call answers changes nothing: the program runs on either way.
    if (const auto ForWindow =
            FindExport<decltype(&::ChangeWindowMessageFilterEx)>(Find, "user32.dll", "ChangeWindowMessageFilterEx"))
        ForWindow(FHandle, Msg, MSGFLT_ALLOW, nullptr);
    else if (const auto ForProcess =
                 FindExport<decltype(&::ChangeWindowMessageFilter)>(Find, "user32.dll", "ChangeWindowMessageFilter"))
        ForProcess(Msg, MSGFLT_ADD);
}

void TApplication::HandleException(TObject*) {
    // The error box runs a message loop of its own, which goes on delivering ticks and paints. A
    // handler failing at every tick would open box upon box, each inside the last, until the stack
    // ran out. So while one box is open, further failures are not shown: the handler runs again
    // at its next event, and a failure that persists is shown once the box is closed.
    if (FShowingError)
        return;
    struct TShowing {
        bool& Flag;
        explicit TShowing(bool& AFlag) : Flag(AFlag) { Flag = true; }
        ~TShowing() { Flag = false; }
    } Showing(FShowingError);
    if (const auto Message = HandledExceptionMessage())
        ShowException(Exception(*Message));
}

void TApplication::ShowException(const Exception& E) {
    MessageBoxA(FHandle, ErrorBoxText(E.Message).c_str(), FTitle.c_str(), MB_ICONERROR | MB_OK);
}

THookId TApplication::HookMainWindow(TWindowHook Hook) {
    FHooks.push_back({++FLastHookId, std::move(Hook), false});
    return FLastHookId;
}

void TApplication::UnhookMainWindow(THookId Id) {
    for (auto It = FHooks.begin(); It != FHooks.end(); ++It)
        if (It->Id == Id) {
            if (FRunningHooks)
                It->Removed = true; // it may be the one running
            else
                FHooks.erase(It);
            return;
        }
}

bool TApplication::RunHooks(TMessage& Message) {
    // A hook may dispatch messages itself (a send, a box), which run the hooks again inside it.
    struct TRunning {
        TApplication& App;
        explicit TRunning(TApplication& AApp) : App(AApp) { ++App.FRunningHooks; }
        ~TRunning() {
            if (--App.FRunningHooks == 0)
                App.FHooks.remove_if([](const THook& Hook) { return Hook.Removed; });
        }
    } Running(*this);
    for (THook& Hook : FHooks)
        if (!Hook.Removed && Hook.Hook(Message))
            return true;
    return false;
}

LRESULT TApplication::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    TMessage Message{Msg, WParam, LParam, 0};
    if (RunHooks(Message))
        return Message.Result;
    switch (Msg) {
    case WM_CLOSE:
        if (FMainForm)
            FMainForm->Close();
        return 0;
    case WM_QUERYENDSESSION:
        return 1; // the main form has no close query of its own: never hold the logoff back
    case WM_ENDSESSION:
        if (WParam)
            std::exit(0); // the logon is ending: shut down from here, destroying what we own
        return 0;
    default:
        return DefWindowProcA(Wnd, Msg, WParam, LParam);
    }
}
