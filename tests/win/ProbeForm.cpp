/*
 * Records what the form layer does to a streamed form and lets a test step in at each point.
 * Handlers write to the shared Log first and run the test's optional action last, so the record
 * stands even when the action throws. Published ties the names used in the stored form to the
 * members here, and PumpUntil delivers the messages that make paints and ticks happen.
 */
#include "ProbeForm.h"

#include "TimeScale.h"

const char* TProbeForm::StoredName = "TProbeForm";
TProbeForm* ProbeForm = nullptr;
TProbeLog Log;

TProbeForm::TProbeForm(TComponent* AOwner) : TForm(AOwner) {
    if (Log.ConstructAction)
        Log.ConstructAction();
}

void TProbeForm::ReadProperty(TReader& Reader, const std::string& Name, const TStoredValue& Value) {
    // Runs before the value is taken, so an action that throws leaves this property unread.
    if (Log.ReadAction)
        Log.ReadAction();
    TForm::ReadProperty(Reader, Name, Value);
}

TPublishedTable TProbeForm::Published() const {
    return {{PublishMethod("FormCreate", &TProbeForm::FormCreate), PublishMethod("FormPaint", &TProbeForm::FormPaint),
             PublishMethod("TimerTimer", &TProbeForm::TimerTimer)},
            {PublishField<&TProbeForm::Timer>("Timer")}};
}

void TProbeForm::FormCreate(TObject*) {
    ++Log.Creates;
    Log.ReferenceInCreate = ProbeForm;
    Log.TimerInCreate = Timer != nullptr;
    Log.IntervalInCreate = Timer ? Timer->Interval() : 0;
    Log.WindowInCreate = HandleAllocated() && IsWindow(Handle());
    Log.VisibleInCreate = HandleAllocated() && IsWindowVisible(Handle());
    if (Log.CreateAction)
        Log.CreateAction();
}

void TProbeForm::FormPaint(TObject*) {
    ++Log.Paints;
    if (Log.PaintAction)
        Log.PaintAction();
}

void TProbeForm::TimerTimer(TObject*) {
    ++Log.Ticks;
    if (Log.TickAction)
        Log.TickAction();
}

namespace {

bool Refuse = false;

UINT_PTR WINAPI LoggedSetTimer(HWND Wnd, UINT_PTR Id, UINT Elapse, TIMERPROC Proc) {
    Log.TimerStarts.push_back(Elapse);
    // The interval is logged even for a refused start; 0 is how SetTimer itself reports failure.
    return Refuse ? 0 : SetTimer(Wnd, Id, Elapse, Proc);
}

} // namespace

void RecordTimerStarts(bool RefuseTimers) {
    Refuse = RefuseTimers;
    TTimer::StartSystemTimer = LoggedSetTimer;
}

// Done is asked after every message: a thread whose ticks take longer than their period always
// has one due, so a pump that first empties the queue would never come back to ask.
bool PumpUntil(const std::function<bool()>& Done, DWORD Timeout) {
    const DWORD Start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32.
    while (!Done() && GetTickCount() - Start < Scaled(Timeout)) {
        MSG Msg;
        if (PeekMessageA(&Msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&Msg);
            DispatchMessageA(&Msg);
        } else {
            // Waits at most 10 ms, so a condition that changes without a message is still noticed.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }
    return Done();
}
