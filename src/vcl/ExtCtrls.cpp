/*
 * Drives one system timer from three settings: whether it is enabled, its interval and its
 * handler. Changes from code and from a stored form go through the same setters into UpdateTimer,
 * and each tick comes back through WndProc to the handler.
 */
#include "ExtCtrls.h"

#include <utility>

namespace {
constexpr UINT_PTR TimerId = 1;
}

UINT_PTR(WINAPI* TTimer::StartSystemTimer)(HWND, UINT_PTR, UINT, TIMERPROC) = SetTimer;

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
    TWindowParams Params;
    Params.ClassName = "TTimerWindow";
    Params.Parent = HWND_MESSAGE;
    Params.X = Params.Y = Params.Width = Params.Height = 0;
    FWindow = CreateTargetWindow(Params, this);
}

TTimer::~TTimer() {
    KillTimer(FWindow, TimerId);
    DestroyTargetWindow(FWindow);
}

void TTimer::SetEnabled(bool Value) {
    if (FEnabled != Value) {
        FEnabled = Value;
        UpdateTimer();
    }
}

void TTimer::SetInterval(unsigned Value) {
    if (FInterval != Value) {
        FInterval = Value;
        UpdateTimer();
    }
}

void TTimer::SetOnTimer(TNotifyEvent Value) {
    FOnTimer = std::move(Value);
    UpdateTimer();
}

// Killing first makes a changed setting start a full new period, and does no harm when no timer
// runs. The null callback is what makes ticks arrive as messages.
void TTimer::UpdateTimer() {
    KillTimer(FWindow, TimerId);
    if (FInterval != 0 && FEnabled && FOnTimer && !StartSystemTimer(FWindow, TimerId, FInterval, nullptr))
        throw EOutOfResources("Not enough timers available");
}

void TTimer::ReadProperty(TReader& Reader, const std::string& Name, const TStoredValue& Value) {
    if (Name == "Enabled")
        SetEnabled(TReader::ReadBool(Value));
    else if (Name == "Interval") {
        // Checked while still signed: cast unchecked, -1 would become 4294967295 milliseconds.
        const int Milliseconds = TReader::ReadInteger(Value);
        if (Milliseconds < 0)
            throw EReadError("Invalid property value");
        SetInterval(static_cast<unsigned>(Milliseconds));
    } else if (Name == "OnTimer")
        SetOnTimer(Reader.ReadMethod(Value));
    else
        TComponent::ReadProperty(Reader, Name, Value);
}

LRESULT TTimer::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_TIMER && WParam == TimerId) {
        // KillTimer leaves a WM_TIMER already queued, so a tick can arrive after the handler was
        // cleared.
        if (FOnTimer)
            FOnTimer(this);
        return 0;
    }
    return DefWindowProcA(Wnd, Msg, WParam, LParam);
}
