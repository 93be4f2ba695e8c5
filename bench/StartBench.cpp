// From starting the exe to its first painted frame on screen (the top-left black row appears
// over a window of known colour), against a bare program that paints a black window, plus the
// pattern build measured in this process. Also the running overlay's peak working set.
#include "Bench.h"
#include "Underlay.h"

#include <windows.h>

#include <psapi.h> // needs windows.h first

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int Runs = 5;

COLORREF ScreenPixel(int X, int Y) {
    HDC Screen = GetDC(nullptr);
    const COLORREF Pixel = GetPixel(Screen, X, Y);
    ReleaseDC(nullptr, Screen);
    return Pixel;
}

struct TStart {
    double Milliseconds;
    SIZE_T PeakWorkingSet;
};

// Starts Exe, times it until screen row 1 turns black, then ends it.
TStart TimeFirstFrame(const std::string& Exe) {
    STARTUPINFOA Startup{};
    Startup.cb = sizeof Startup;
    PROCESS_INFORMATION Info{};
    std::string CommandLine = "\"" + Exe + "\"";
    const double Start = NowMilliseconds();
    CreateProcessA(Exe.c_str(), &CommandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup, &Info);
    while (ScreenPixel(0, 1) != RGB(0, 0, 0) && NowMilliseconds() - Start < 30000)
        Sleep(1);
    const double Took = NowMilliseconds() - Start;
    Sleep(500);
    PROCESS_MEMORY_COUNTERS Memory{};
    GetProcessMemoryInfo(Info.hProcess, &Memory, sizeof Memory);
    TerminateProcess(Info.hProcess, 0);
    WaitForSingleObject(Info.hProcess, 10000);
    CloseHandle(Info.hThread);
    CloseHandle(Info.hProcess);
    while (ScreenPixel(0, 1) != TUnderlay::Color && NowMilliseconds() - Start < 60000)
        Sleep(10);
    return {Took, Memory.PeakWorkingSetSize};
}

} // namespace

int main() {
    TUnderlay Underlay;
    std::vector<double> Overlay, Bare, Build;
    SIZE_T Peak = 0;
    for (int Run = 0; Run < Runs; ++Run) {
        const TStart First = TimeFirstFrame(ExeFolder() + "RowVeil.exe");
        Overlay.push_back(First.Milliseconds);
        Peak = std::max(Peak, First.PeakWorkingSet);
        Bare.push_back(TimeFirstFrame(ExeFolder() + "barewindow.exe").Milliseconds);
        Build.push_back(TimePatternBuild());
    }
    const double Baseline = Median(Bare) + Median(Build);
    std::printf("start to first painted frame: median %.0f ms over %d runs\n", Median(Overlay), Runs);
    std::printf("bare window program %.0f ms + pattern build %.0f ms = %.0f ms\n", Median(Bare), Median(Build),
                Baseline);
    std::printf("overlay / (bare window + pattern build): %.2fx\n", Median(Overlay) / Baseline);
    std::printf("peak working set of the running overlay: %.1f MB\n", static_cast<double>(Peak) / 1e6);
    return 0;
}
