// From a change of the display to the overlay covering its monitor again: the primary monitor's
// mode switched back and forth on the display that can change, against the time the system takes
// to report each change, which no program can beat.
#include "Bench.h"
#include "DisplayLayout.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int Runs = 10; // an even count: the last run sets the starting mode back

bool Covers(HWND Form, const RECT& Monitor) {
    RECT Window{};
    return GetWindowRect(Form, &Window) && EqualRect(&Window, &Monitor) && IsWindowVisible(Form);
}

// Polls Done every millisecond; false once Limit milliseconds have passed.
template <class TDone>
bool Within(double Limit, TDone Done) {
    const double Start = NowMilliseconds();
    while (!Done())
        if (NowMilliseconds() - Start > Limit)
            return false;
        else
            Sleep(1);
    return true;
}

} // namespace

int main() {
    const std::string Why = WhyNoChangeableDisplay();
    if (!Why.empty()) {
        std::printf("skipped: %s\n", Why.c_str());
        return 0;
    }
    const std::string Exe = ExeFolder() + "RowVeil.exe";
    std::string CommandLine = "\"" + Exe + "\"";
    STARTUPINFOA Startup{};
    Startup.cb = sizeof Startup;
    PROCESS_INFORMATION Overlay{};
    if (!CreateProcessA(Exe.c_str(), &CommandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup,
                        &Overlay)) {
        std::printf("could not start %s\n", Exe.c_str());
        return 1;
    }
    HWND Form = nullptr;
    const RECT Start = PrimaryMonitor();
    if (!Within(30000, [&] { return (Form = FindWindowA("TMainForm", nullptr)) && Covers(Form, Start); }))
        std::printf("the overlay did not come up on the primary monitor\n");

    std::vector<double> Reported, Fitted, FromChange;
    int Missed = 0;
    for (int Run = 0; Form && Run < Runs; ++Run) {
        const bool Back = Run % 2 == 1;
        const RECT Mode = Back ? Start : RECT{0, 0, 1600, 900};
        if (!SetLayout("primary", Back ? "1920x1080" : "1600x900")) {
            std::printf("the layout script failed\n");
            break;
        }
        const double Changed = NowMilliseconds();
        if (!Within(10000, [&] {
                const RECT Now = PrimaryMonitor();
                return EqualRect(&Now, &Mode);
            })) {
            std::printf("the system never reported the change\n");
            break;
        }
        const double Seen = NowMilliseconds();
        Reported.push_back(Seen - Changed);
        if (Within(10000, [&] { return Covers(Form, Mode); })) {
            Fitted.push_back(NowMilliseconds() - Seen);
            FromChange.push_back(NowMilliseconds() - Changed);
        } else
            ++Missed;
    }
    SetLayout("right");
    TerminateProcess(Overlay.hProcess, 0);
    WaitForSingleObject(Overlay.hProcess, 10000);
    CloseHandle(Overlay.hThread);
    CloseHandle(Overlay.hProcess);

    if (Reported.empty())
        return 1;
    std::printf("the system reports a mode change: median %.0f ms after the server made it (%zu changes)\n",
                Median(Reported), Reported.size());
    if (!Fitted.empty())
        std::printf("the overlay covers its monitor again: median %.0f ms, at most %.0f ms after the system reported "
                    "it (target: within one 50 ms tick)\n",
                    Median(Fitted), *std::max_element(Fitted.begin(), Fitted.end()));
    if (!FromChange.empty())
        std::printf("from the server's change to covering again: median %.0f ms, at most %.0f ms\n", Median(FromChange),
                    *std::max_element(FromChange.begin(), FromChange.end()));
    if (Missed)
        std::printf("the overlay never fitted within 10 s after %d of the changes\n", Missed);
    return 0;
}
