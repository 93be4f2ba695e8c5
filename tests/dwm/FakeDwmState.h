// What the test double of DWMAPI.DLL answers, set by a test at run time through a shared memory
// block, across processes: a test, or the probe, creates it; the double reads it at every call.
#pragma once

#include <windows.h>

constexpr const char* FakeDwmStateName = "RowVeilFakeDwmState";

struct TFakeDwmState {
    // The BOOL written to the out-argument; any 32-bit value, so tests can use ones beyond TRUE.
    volatile LONG Answer;
    // Non-zero: fail with E_FAIL and write nothing.
    volatile LONG Fail;
    // Calls of the double in the system folder and of one planted elsewhere.
    volatile LONG Calls;
    volatile LONG PlantedCalls;
};
