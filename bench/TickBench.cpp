// What each question of an idle tick costs, timed call by call in one process: the spans of the
// idle figures say what a whole program spends, this says which of its questions that goes to.
// Under Wine a question it answers from the process's memory costs well under a microsecond, one
// that goes to its server a round trip (tens of microseconds, and a context switch each way).
// The held bitmap asks nothing at a tick: what it costs, it costs in the spans alone.
#include "Bench.h"

#include "SystemLibrary.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int Calls = 1000;
constexpr int Batches = 5;

// The median over the batches of the microseconds one call of Question takes.
template <class TQuestion>
double Microseconds(TQuestion Question) {
    std::vector<double> Each;
    for (int Batch = 0; Batch < Batches; ++Batch) {
        const double Start = NowMilliseconds();
        for (int Call = 0; Call < Calls; ++Call)
            Question();
        Each.push_back((NowMilliseconds() - Start) * 1000.0 / Calls);
    }
    return Median(Each);
}

BOOL CALLBACK Collect(HMONITOR, HDC, LPRECT Bounds, LPARAM Into) {
    reinterpret_cast<std::vector<RECT>*>(Into)->push_back(*Bounds);
    return TRUE;
}

} // namespace

int main() {
    RestrictDllSearch();
    using TDwmIsCompositionEnabled = HRESULT(WINAPI*)(BOOL*);
    HMODULE Library = LoadSystemLibrary("dwmapi.dll");
    const auto Query = Library ? reinterpret_cast<TDwmIsCompositionEnabled>(
                                     reinterpret_cast<void (*)()>(GetProcAddress(Library, "DwmIsCompositionEnabled")))
                               : nullptr;
    // A shown top-level window of its own, with another shown above it, for the look above.
    HWND Below = CreateWindowExA(0, "STATIC", "below", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                                 nullptr);
    CreateWindowExA(0, "STATIC", "above", WS_POPUP | WS_VISIBLE, 50, 50, 200, 100, nullptr, nullptr, nullptr, nullptr);
    MSG Msg;
    while (PeekMessageA(&Msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&Msg);

    std::vector<RECT> Listed;
    size_t Monitors = 0;
    if (Query) {
        BOOL Enabled = FALSE;
        std::printf("DwmIsCompositionEnabled: %.2f us a call\n", Microseconds([&] { Query(&Enabled); }));
    }
    std::printf("GetWindow(GW_HWNDPREV), the look above: %.2f us a call\n",
                Microseconds([&] { GetWindow(Below, GW_HWNDPREV); }));
    std::printf("EnumDisplayMonitors collecting the rectangles, the list: %.2f us a call", Microseconds([&] {
                    Listed.clear();
                    EnumDisplayMonitors(nullptr, nullptr, Collect, reinterpret_cast<LPARAM>(&Listed));
                    Monitors = Listed.size();
                }));
    std::printf(" (%zu monitors)\n", Monitors);
    RECT Own{};
    std::printf("GetWindowRect of its own window, answered in the process: %.2f us a call\n",
                Microseconds([&] { GetWindowRect(Below, &Own); }));
    std::printf("(medians of %d batches of %d calls)\n", Batches, Calls);
    return 0;
}
