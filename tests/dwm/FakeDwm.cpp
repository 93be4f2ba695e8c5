// The test double of DWMAPI.DLL: DwmIsCompositionEnabled answers what the test has set, and
// counts its calls. Without a test's state block it answers "on", as Windows 10 does. Built a
// second time as the "planted" copy, which only counts, so tests can see whether it was loaded.
#include "FakeDwmState.h"

extern "C" __declspec(dllimport) void DwmDepTouch();

namespace {

TFakeDwmState* State() {
    static TFakeDwmState* Mapped = nullptr;
    if (!Mapped)
        if (HANDLE Block = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, FakeDwmStateName))
            Mapped =
                static_cast<TFakeDwmState*>(MapViewOfFile(Block, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(TFakeDwmState)));
    return Mapped;
}

} // namespace

extern "C" __declspec(dllexport) HRESULT WINAPI DwmIsCompositionEnabled(BOOL* Enabled) {
    TFakeDwmState* Shared = State();
#ifdef PLANTED
    if (Shared)
        InterlockedIncrement(&Shared->PlantedCalls);
    *Enabled = FALSE;
    return S_OK;
#else
    DwmDepTouch(); // a real import, resolved when the library is loaded
    if (!Shared) {
        *Enabled = TRUE;
        return S_OK;
    }
    InterlockedIncrement(&Shared->Calls);
    if (Shared->Fail)
        return E_FAIL;
    *Enabled = Shared->Answer;
    return S_OK;
#endif
}
