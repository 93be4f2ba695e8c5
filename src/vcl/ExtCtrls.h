// The timer component: ticks delivered as WM_TIMER to a message window of its own, on the
// thread that made it.
#pragma once

#include "Classes.h"
#include "Controls.h"

class TTimer : public TComponent, private TWindowTarget {
public:
    static constexpr const char* StaticClassName = "TTimer";
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;
    const char* ClassName() const override { return StaticClassName; }

    // Each setter restarts the system timer when the timer can run (enabled, a non-zero
    // interval, a handler bound) and stops it otherwise; a refused timer raises
    // EOutOfResources "Not enough timers available".
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    unsigned Interval() const { return FInterval; }
    void SetInterval(unsigned Value);
    const TNotifyEvent& OnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent Value);

    // Test seam, never touched by the program: how the system timer is started. A test swaps it
    // to watch the calls or to refuse the timer, which a real system does too rarely to provoke.
    static UINT_PTR(WINAPI* StartSystemTimer)(HWND, UINT_PTR, UINT, TIMERPROC);

protected:
    void ReadProperty(TReader& Reader, const std::string& Name, const TStoredValue& Value) override;

private:
    LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) override;
    void UpdateTimer();

    HWND FWindow = nullptr;
    bool FEnabled = true;
    unsigned FInterval = 1000;
    TNotifyEvent FOnTimer;
};
