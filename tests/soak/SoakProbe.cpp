// Runs the real overlay for at least 10,000 ticks, switching composition off and on every few
// seconds so hides, shows and paints keep happening, and samples what it holds: working set,
// kernel handles, GDI and USER objects, windows. Prints the samples; exits 1 unless everything
// stayed flat after warm-up, and at once, with a verdict, when the overlay dies or the run takes
// far longer than planned (a hung or crawling overlay would otherwise keep it waiting for ever).
// Under Wine, kernel handle and USER object counts of another process read 0 (not reported); the
// windows column stands in for the USER objects.
#include "FakeDwm.h"

#include <windows.h>

#include <psapi.h> // needs windows.h first

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct TSample {
    double Seconds;
    LONG Queries;
    SIZE_T WorkingSet;
    DWORD Handles, Gdi, User, Windows;
};

struct TCount {
    DWORD ProcessId;
    DWORD Windows;
};

BOOL CALLBACK CountWindow(HWND Wnd, LPARAM Param) {
    auto* Count = reinterpret_cast<TCount*>(Param);
    DWORD Owner = 0;
    GetWindowThreadProcessId(Wnd, &Owner);
    Count->Windows += Owner == Count->ProcessId;
    return TRUE;
}

// GDI objects of another process, counted in its GDI handle table, which the process
// environment block points to (the way tools count them on Windows too). The system's own API
// for this, GetGuiResources, is a stub under Wine. Stock objects are not the process's own.
DWORD GdiObjectsOf(HANDLE Process) {
    static_assert(sizeof(void*) == 8, "the offsets below are those of a 64-bit process");
    struct TEntry {
        UINT64 Object;
        ULONG Owner;
        UCHAR ExtType; // bit 7: stock object
        UCHAR Generation;
        UCHAR Type; // 0: free
        UCHAR Flags;
        UINT64 UserPointer;
    };
    static_assert(sizeof(TEntry) == 24, "a handle table entry");
    using TQuery = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    const auto Query = reinterpret_cast<TQuery>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
    struct {
        LONG_PTR ExitStatus;
        char* PebBaseAddress;
        ULONG_PTR Rest[4];
    } Basic{};
    void* Table = nullptr;
    if (!Query || Query(Process, 0 /* ProcessBasicInformation */, &Basic, sizeof Basic, nullptr) != 0 ||
        !ReadProcessMemory(Process, Basic.PebBaseAddress + 0xF8 /* GdiSharedHandleTable */, &Table, sizeof Table,
                           nullptr) ||
        !Table)
        return 0;
    std::vector<TEntry> Entries(0x10000);
    if (!ReadProcessMemory(Process, Table, Entries.data(), Entries.size() * sizeof(TEntry), nullptr))
        return 0;
    DWORD Live = 0;
    for (const TEntry& Entry : Entries)
        Live += Entry.Type != 0 && !(Entry.ExtType & 0x80);
    return Live;
}

// Top-level and message-only windows of the process.
DWORD WindowsOf(DWORD ProcessId) {
    TCount Count{ProcessId, 0};
    EnumWindows(CountWindow, reinterpret_cast<LPARAM>(&Count));
    for (HWND Wnd = FindWindowExA(HWND_MESSAGE, nullptr, nullptr, nullptr); Wnd;
         Wnd = FindWindowExA(HWND_MESSAGE, Wnd, nullptr, nullptr))
        CountWindow(Wnd, reinterpret_cast<LPARAM>(&Count));
    return Count.Windows;
}

} // namespace

int main(int Count, char** Arguments) {
    // Queries count ticks and paints; paints add about one per show, so this is 10,000 ticks and more.
    const LONG MinQueries = Count > 1 ? std::atol(Arguments[1]) : 10200;
    char Path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, Path, MAX_PATH);
    std::string Exe = Path;
    Exe = Exe.substr(0, Exe.find_last_of('\\') + 1) + "RowVeil.exe";

    TFakeDwm Dwm;
    STARTUPINFOA Startup{};
    Startup.cb = sizeof Startup;
    PROCESS_INFORMATION Info{};
    std::string CommandLine = "\"" + Exe + "\"";
    if (!CreateProcessA(Exe.c_str(), &CommandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup, &Info)) {
        std::printf("cannot start %s\n", Exe.c_str());
        return 1;
    }
    std::printf("RowVeil.exe runs as process %lu\n", Info.dwProcessId);
    const DWORD Start = GetTickCount();
    // The planned length at 20 ticks a second, and never less than the samples need; the run ends
    // with a verdict well before the cap unless the overlay hangs or ticks far too slowly.
    const DWORD PlannedSeconds = std::max<DWORD>(static_cast<DWORD>(MinQueries / 20), 30);
    const DWORD CapSeconds = 3 * PlannedSeconds + 60;
    std::vector<TSample> Samples;
    std::printf("%8s %8s %12s %8s %6s %6s %8s\n", "seconds", "queries", "working set", "handles", "GDI", "USER",
                "windows");
    const auto Seconds = [&] { return static_cast<double>(GetTickCount() - Start) / 1000.0; };
    const auto Sample = [&] {
        PROCESS_MEMORY_COUNTERS Memory{};
        GetProcessMemoryInfo(Info.hProcess, &Memory, sizeof Memory);
        DWORD Handles = 0;
        GetProcessHandleCount(Info.hProcess, &Handles);
        const TSample Taken{Seconds(),
                            Dwm.Calls(),
                            Memory.WorkingSetSize,
                            Handles,
                            GdiObjectsOf(Info.hProcess),
                            GetGuiResources(Info.hProcess, GR_USEROBJECTS),
                            WindowsOf(Info.dwProcessId)};
        Samples.push_back(Taken);
        std::printf("%8.0f %8ld %10.1f MB %8lu %6lu %6lu %8lu\n", Taken.Seconds, Taken.Queries,
                    static_cast<double>(Taken.WorkingSet) / 1e6, Taken.Handles, Taken.Gdi, Taken.User, Taken.Windows);
        std::fflush(stdout);
    };
    // Composition is on for 8 s and off for 2 s in every 10 s cycle: hides, shows and paints. Every
    // sample is taken at the same point of a cycle, the end of its shown phase, so samples compare
    // like with like (a hidden overlay holds fewer windows than a shown one). The first sample is
    // warm-up (the first hide and show allocate for good); the second is the baseline, and at least
    // one more follows it, so no sample is ever compared with itself. The run ends at a sample.
    constexpr size_t Baseline = 1, MinSamples = 3;
    for (int Step = 0;; ++Step) {
        // The second of each step is spent watching the process: a dead overlay ends the run at once.
        if (WaitForSingleObject(Info.hProcess, 1000) == WAIT_OBJECT_0) {
            DWORD ExitCode = 0;
            GetExitCodeProcess(Info.hProcess, &ExitCode);
            std::printf("DIED: RowVeil.exe ended after %.0f s, at %ld of %ld queries, exit code %lu (0x%lx)\n",
                        Seconds(), Dwm.Calls(), MinQueries, ExitCode, ExitCode);
            return 1;
        }
        if (GetTickCount() - Start >= CapSeconds * 1000) {
            std::printf("TIMED OUT: %ld of %ld queries in %.0f s (planned about %lu s, capped at %lu s); "
                        "RowVeil.exe still runs and is ended\n",
                        Dwm.Calls(), MinQueries, Seconds(), PlannedSeconds, CapSeconds);
            TerminateProcess(Info.hProcess, 1);
            return 1;
        }
        const bool On = Step % 10 < 8;
        Dwm.Answer(On);
        if (Step % 10 == 7) {
            Sample();
            if (Dwm.Calls() >= MinQueries && Samples.size() >= MinSamples)
                break;
        }
    }
    PostMessageA(FindWindowA("TMainForm", nullptr), WM_CLOSE, 0, 0);
    DWORD ExitCode = STILL_ACTIVE;
    if (WaitForSingleObject(Info.hProcess, 10000) == WAIT_OBJECT_0)
        GetExitCodeProcess(Info.hProcess, &ExitCode);
    else
        TerminateProcess(Info.hProcess, 1); // reported below by its exit code, still 259 (running)

    const TSample& First = Samples[Baseline];
    const TSample& Last = Samples.back();
    std::string Grown;
    if (Last.WorkingSet > First.WorkingSet + 2 * 1024 * 1024)
        Grown += " working set";
    if (Last.Handles > First.Handles)
        Grown += " handles";
    if (Last.Gdi > First.Gdi)
        Grown += " GDI objects";
    if (Last.User > First.User)
        Grown += " USER objects";
    if (Last.Windows > First.Windows)
        Grown += " windows";
    const bool Flat = Grown.empty();
    std::printf("%ld queries (ticks and paints) in %.0f s; exit code %lu; from %.0f s to %.0f s: %s%s\n", Last.Queries,
                Last.Seconds, ExitCode, First.Seconds, Last.Seconds, Flat ? "flat" : "GROWING:", Grown.c_str());
    return Flat && ExitCode == 0 ? 0 : 1;
}
