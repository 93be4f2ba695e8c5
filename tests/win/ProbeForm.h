// A form of the tests' own, streamed from its own stored form, whose handlers record what they
// see and can be told to fail: the layer's construction order and error handling, observed from
// the inside.
#pragma once

#include "Application.h"
#include "ExtCtrls.h"
#include "Forms.h"

#include <functional>
#include <string>
#include <vector>

class TProbeForm : public TForm {
public:
    explicit TProbeForm(TComponent* AOwner);
    // The stored form is looked up by this name, so a test can swap in a broken one.
    static const char* StoredName;
    const char* ClassName() const override { return StoredName; }
    TPublishedTable Published() const override;

    TTimer* Timer = nullptr;
    void FormCreate(TObject* Sender);
    void FormPaint(TObject* Sender);
    void TimerTimer(TObject* Sender);

protected:
    void ReadProperty(TReader& Reader, const std::string& Name, const TStoredValue& Value) override;
};

extern TProbeForm* ProbeForm;

struct TProbeLog {
    int Creates = 0;
    int Paints = 0;
    int Ticks = 0;
    // What FormCreate saw when it ran.
    TProbeForm* ReferenceInCreate = nullptr;
    bool TimerInCreate = false;
    unsigned IntervalInCreate = 0;
    bool WindowInCreate = false;
    bool VisibleInCreate = true;
    // Every interval the layer started the system timer with, in order.
    std::vector<UINT> TimerStarts;
    // What each handler does after logging (a test makes one throw).
    std::function<void()> CreateAction, PaintAction, TickAction;
    // What the constructor does, and what streaming does before each stored property.
    std::function<void()> ConstructAction, ReadAction;
};

extern TProbeLog Log;

// Routes the layer's timer starts through the log; RefuseTimers makes every start fail.
void RecordTimerStarts(bool RefuseTimers = false);

// Dispatches messages until Done() holds or Timeout (for native speed, stretched by the tier's time
// scale) passes; returns Done().
bool PumpUntil(const std::function<bool()>& Done, DWORD Timeout);
