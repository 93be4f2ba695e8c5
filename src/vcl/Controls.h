// Windows of the layer: the one window procedure behind every window (the application's, each
// form's, each timer's), the module the layer loads from, and the system's error texts. The
// lowest layer that talks to windows; it knows nothing of the application or the forms above it.
//
// A C++ exception must never unwind through the system's frames between DispatchMessage and a
// window procedure (on 32-bit MinGW, with DWARF unwinding, that ends the process), so whatever
// escapes a handler is caught in the window procedure and reported through
// ApplicationHandleException, and the message counts as handled.
#pragma once

#include <windows.h>

#include <string>

class TObject;

// Reports the exception being handled; called from inside a catch block, with the object whose
// handler failed when there is one. The application, a layer above, installs its own handler
// when it is made; until then this is ShowEscapedException.
extern void (*ApplicationHandleException)(TObject* Sender);

// An error box of its own for the exception being handled, owned by no window and captioned
// with ExeTitle(); EAbort shows none. What reports a failure before the application exists.
void ShowEscapedException(TObject* Sender);

class TWindowTarget {
public:
    virtual LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) = 0;

protected:
    ~TWindowTarget() = default;
};

struct TWindowParams {
    const char* ClassName;
    const char* Caption = "";
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = CW_USEDEFAULT, Y = CW_USEDEFAULT, Width = CW_USEDEFAULT, Height = CW_USEDEFAULT;
    HWND Parent = nullptr;
    HICON Icon = nullptr;
};

// Registers the class on first use and creates the window; Target receives every message from
// WM_NCCREATE on. Fails with the system's message as EOutOfResources.
HWND CreateTargetWindow(const TWindowParams& Params, TWindowTarget* Target);

// Cuts the window off from its target, then destroys it: messages sent while it goes (WM_DESTROY
// and the like) no longer reach an object that is being torn down.
void DestroyTargetWindow(HWND Wnd);

// The system's text for an error code, without its trailing line break.
std::string SystemErrorMessage(DWORD Code);

// Raises EOutOfResources for the thread's last error: its system text, or "Out of system
// resources" when the system gives no code.
[[noreturn]] void RaiseOutOfResources();

// The module whose resources the layer loads: the executable.
HINSTANCE MainInstance();

// The executable's icon, the resource "MAINICON".
HICON MainIcon();

// The executable's title: its file name as TitleFromExeName makes it.
std::string ExeTitle();
