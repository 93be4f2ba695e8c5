// The one window procedure behind every window of the layer (the application's, each form's,
// each timer's). A C++ exception must never unwind through the system's frames between
// DispatchMessage and a window procedure (on 32-bit MinGW, with DWARF unwinding, that ends the
// process), so whatever escapes a handler is caught here and handed to the application's
// exception handler, and the message counts as handled.
#pragma once

#include <windows.h>

#include <string>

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
