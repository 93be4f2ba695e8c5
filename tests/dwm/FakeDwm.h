// A test's handle on the DWMAPI.DLL double: creates the shared state (answering "on") and
// changes the answer while the program runs.
#pragma once

#include "FakeDwmState.h"

class TFakeDwm {
public:
    TFakeDwm() {
        FBlock = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(TFakeDwmState),
                                    FakeDwmStateName);
        FState = static_cast<TFakeDwmState*>(MapViewOfFile(FBlock, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(TFakeDwmState)));
        Answer(TRUE);
    }
    ~TFakeDwm() {
        UnmapViewOfFile(FState);
        CloseHandle(FBlock);
    }
    TFakeDwm(const TFakeDwm&) = delete;
    TFakeDwm& operator=(const TFakeDwm&) = delete;

    // Answers with Value from the next call on.
    void Answer(BOOL Value) {
        FState->Fail = 0;
        FState->Answer = Value;
    }
    // Fails from the next call on, without writing an answer.
    void Fail() { FState->Fail = 1; }
    LONG Calls() const { return FState->Calls; }
    LONG PlantedCalls() const { return FState->PlantedCalls; }

private:
    HANDLE FBlock;
    TFakeDwmState* FState;
};
