// The application object: made before WinMain runs and destroyed after it returns, it owns the
// application window (the title and the icon the shell shows), creates the forms, runs the message
// loop, and reports what fails in an error box. It is the forms' host and the layer's exception
// handler; nothing below it names it.
#pragma once

#include "Forms.h"
#include "SysUtils.h"
#include "SystemLibrary.h"

#include <functional>
#include <list>
#include <new>
#include <string>

// A message of a window as a hook sees it; a hook that handles it sets Result.
struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

// Returns true when it has handled the message.
using TWindowHook = std::function<bool(TMessage& Message)>;
// Names a hook for its removal; never 0.
using THookId = unsigned;

class TApplication : public TComponent, public TFormHost, private TWindowTarget {
public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;
    const char* ClassName() const override { return "TApplication"; }

    HWND Handle() const override { return FHandle; }
    const std::string& Title() const { return FTitle; }
    TForm* MainForm() const override { return FMainForm; }
    bool Terminated() const { return FTerminated; }
    bool ShowMainForm = true;

    // Runs the initialization hook when one is installed; this program installs none.
    void Initialize();

    // Creates a form owned by the application. Reference is set before construction begins, so
    // the form's OnCreate already sees it, and is reset to null if construction fails. The first
    // form created becomes the main form. A std::bad_alloc leaves as EOutOfMemory, so the caller's
    // handler for Exception reports it by its text.
    template <class TFormClass>
    void CreateForm(TFormClass*& Reference);

    // Shows the main form as the start-up show command asks, then dispatches messages until
    // WM_QUIT. A failure escaping one turn of the loop is handled and the loop goes on.
    void Run();
    // One turn of the loop: waits for a message and dispatches it (false on WM_QUIT).
    bool HandleMessage();

    void Minimize();
    // Shows Hook every message of the application window before the application handles it, in
    // the order hooks were added; the first that handles a message ends its handling there. Hooks
    // stay until removed, so a hook that holds on to something of its own must be removed before
    // that goes.
    THookId HookMainWindow(TWindowHook Hook);
    // Removes the hook, also from inside a hook: it sees no message from then on. An id that is
    // gone already is ignored.
    void UnhookMainWindow(THookId Id);
    // Lets Msg reach the application window from programs started with lower rights, which
    // Windows' user interface privilege isolation (Vista on) otherwise drops on the way to a
    // program started elevated: for this window alone where the system can (7 on), else for the
    // whole process (Vista); before Vista nothing drops it. Find looks the calls up.
    void AllowMessageFromLowerRights(UINT Msg, TExportLookup Find = SystemExport);
    // Ends the loop: posts WM_QUIT.
    void Terminate() override;

    // Reports the exception being handled; call it from inside a catch block. EAbort is dropped,
    // std::bad_alloc is shown as EOutOfMemory, anything else that is not an Exception is shown
    // with an empty text, and a failure that comes while an error box of this handler is already
    // open is dropped too (see Application.cpp). The application installs it as
    // ApplicationHandleException, for the window procedure and the forms' OnCreate.
    void HandleException(TObject* Sender);
    // The error box: the message with its closing ".", the title as caption, the error icon, OK.
    void ShowException(const Exception& E);

private:
    void FormDestroyed(TForm* Form) override;
    LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) override;
    void ApplyStartupShowCommand();
    // True when a hook handled the message.
    bool RunHooks(TMessage& Message);

    HWND FHandle = nullptr;
    std::string FTitle;
    TForm* FMainForm = nullptr;
    bool FTerminated = false;
    bool FShowingError = false;

    struct THook {
        THookId Id;
        TWindowHook Hook;
        bool Removed;
    };
    // A list: a hook added or removed while hooks run moves none of the others, nor the one
    // running. Removed ones go once no hook runs.
    std::list<THook> FHooks;
    THookId FLastHookId = 0;
    int FRunningHooks = 0;
};

// The one application object, made before WinMain runs and destroyed after it returns.
extern TApplication* Application;

template <class TFormClass>
void TApplication::CreateForm(TFormClass*& Reference) {
    try {
        void* Memory = ::operator new(sizeof(TFormClass));
        Reference = static_cast<TFormClass*>(Memory);
        TFormClass* Instance = nullptr;
        try {
            Instance = new (Memory) TFormClass(this);
        } catch (...) {
            Reference = nullptr;
            ::operator delete(Memory);
            throw;
        }
        try {
            Instance->AfterConstruction();
        } catch (...) {
            Reference = nullptr;
            delete Instance;
            throw;
        }
        if (!FMainForm)
            FMainForm = Instance;
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}
