// Building the line pattern, against the floor it cannot beat on these machines: allocating and
// first-touching the same 67,076,100 bytes. Both run in this one process, alternately, and the
// medians are compared, so the machine's speed cancels out of the ratio.
#include "Bench.h"

#include <windows.h>

#include <psapi.h> // needs windows.h first

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr SIZE_T PatternBytes = SIZE_T{PatternSize} * PatternSize * 4;
constexpr int Runs = 9;

double TouchOnce() {
    const double Start = NowMilliseconds();
    auto* Bytes =
        static_cast<unsigned char*>(VirtualAlloc(nullptr, PatternBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    std::memset(Bytes, 0xFF, PatternBytes);
    const volatile unsigned char Last = Bytes[PatternBytes - 1]; // the fill must really happen
    const double Took = NowMilliseconds() - Start;
    (void)Last;
    VirtualFree(Bytes, 0, MEM_RELEASE);
    return Took;
}

SIZE_T PeakWorkingSet() {
    PROCESS_MEMORY_COUNTERS Counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &Counters, sizeof Counters);
    return Counters.PeakWorkingSetSize;
}

} // namespace

int main() {
    // The first build comes before anything else, so the peak is the program's own.
    std::vector<double> Build{TimePatternBuild()}, Touch;
    const SIZE_T Peak = PeakWorkingSet();
    for (int Run = 1; Run < Runs; ++Run) {
        Touch.push_back(TouchOnce());
        Build.push_back(TimePatternBuild());
    }
    Touch.push_back(TouchOnce());
    const double Ratio = Median(Build) / Median(Touch);
    std::printf("pattern build: median %.1f ms over %d runs\n", Median(Build), Runs);
    std::printf("alloc + first touch of %zu bytes: median %.1f ms\n", static_cast<size_t>(PatternBytes), Median(Touch));
    std::printf("pattern build / alloc+touch: %.2fx (target <= 1.25x)\n", Ratio);
    std::printf("peak working set after the first build: %.1f MB\n", static_cast<double>(Peak) / 1e6);
    return 0;
}
