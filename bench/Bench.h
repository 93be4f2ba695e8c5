// What the benchmarks share: a millisecond clock, medians, and one timed build of the pattern.
#pragma once

#include "Graphics.h"
#include "LinePattern.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

// The folder the benchmark runs from, with its trailing backslash: the exes it starts lie there.
inline std::string ExeFolder() {
    char Path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, Path, MAX_PATH);
    const std::string Text = Path;
    return Text.substr(0, Text.find_last_of('\\') + 1);
}

inline double NowMilliseconds() {
    LARGE_INTEGER Count, Frequency;
    QueryPerformanceCounter(&Count);
    QueryPerformanceFrequency(&Frequency);
    return static_cast<double>(Count.QuadPart) * 1000.0 / static_cast<double>(Frequency.QuadPart);
}

inline double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

// Builds the pattern as the program does, into a bitmap of its own, and frees it again.
inline double TimePatternBuild() {
    const double Start = NowMilliseconds();
    TBitmap* Pattern = nullptr;
    BuildPattern(Pattern);
    GdiFlush();
    const double Took = NowMilliseconds() - Start;
    delete Pattern;
    return Took;
}
