// Windows of the probe's own, each made and served by a thread of its own, as another program's
// windows would be: they answer messages while the test's thread waits on the overlay.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// Create runs on the new thread and returns its top-level window; the constructor returns once
// that window exists, and throws std::runtime_error when Create returns none or does not return
// within a generous bound. The thread pumps its messages until the window is destroyed: WM_CLOSE,
// which the destructor posts, ends it unless the window procedure handles WM_CLOSE itself.
class TWindowThread {
public:
    explicit TWindowThread(std::function<HWND()> Create);
    ~TWindowThread();
    TWindowThread(const TWindowThread&) = delete;
    TWindowThread& operator=(const TWindowThread&) = delete;

    HWND Handle() const { return FState->Handle; }
    DWORD ThreadId() const { return FState->ThreadId; }

    // Registers a window class of the probe's own once: Proc handles what it wants and passes
    // the rest on with ProbeDefWindowProc.
    static void RegisterProbeClass(const char* Name, WNDPROC Proc, HBRUSH Background);
    // DefWindowProc, but a destroyed window also ends its thread's loop.
    static LRESULT CALLBACK ProbeDefWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

private:
    struct TState {
        std::atomic<HWND> Handle{nullptr};
        std::atomic<DWORD> ThreadId{0};
        std::atomic<DWORD> Error{0};
        std::atomic<bool> Made{false}; // Create has returned, with a window or without
    };
    std::shared_ptr<TState> FState;
    std::thread FThread;
};

// A user's program with a text box: it takes the foreground and the keyboard focus when made.
class TTextBox {
public:
    TTextBox();
    HWND Handle() const { return FWindow.Handle(); }
    HWND Edit() const { return GetWindow(FWindow.Handle(), GW_CHILD); }
    // The window that has the foreground, and the box's thread's own focus (none when another
    // thread has the foreground): what the keyboard reaches.
    static HWND Foreground() { return GetForegroundWindow(); }
    HWND Focus() const;
    std::string Text() const;
    // Types Keys (lower-case letters) as the keyboard would: to whatever has the focus.
    static void Type(const std::string& Keys);

private:
    TWindowThread FWindow;
};

// A small topmost window of the probe's own, shown without taking the foreground.
class TTopmostWindow {
public:
    TTopmostWindow();
    HWND Handle() const { return FWindow.Handle(); }
    // Puts it at the very top of the topmost band, without activating it.
    void Rise() const;

private:
    TWindowThread FWindow;
};

// True when Upper lies above Lower in the z-order of top-level windows.
bool IsAbove(HWND Upper, HWND Lower);
