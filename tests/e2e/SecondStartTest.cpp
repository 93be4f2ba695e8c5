// Starting the program again switches the overlay off: the running overlay closes and both
// processes end with code 0, showing nothing and no box; the start after that shows it again.
#include "ErrorBoxes.h"
#include "FakeDwm.h"
#include "HeldName.h"
#include "Overlay.h"
#include "OverlayNames.h"
#include "WindowThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

// The process's overlay covers the screen now (a minimized one is visible, as an icon).
bool Shows(const TOverlayProcess& Process) {
    HWND Form = Process.FindWindowOfClass("TMainForm");
    return Form && IsWindowVisible(Form) && !IsIconic(Form);
}

bool Ended(const TOverlayProcess& Process) { return Process.WaitForExit(0) != STILL_ACTIVE; }

// The start that switches the overlay off shows nothing while it runs, and ends with code 0.
void ExpectSwitchesOffQuietly(const TOverlayProcess& Second) {
    EXPECT_TRUE(
        HoldsWhileWaiting([&] { return !Second.FindWindowOfClass("TMainForm"); }, [&] { return Ended(Second); }))
        << "the second start made a form";
    EXPECT_EQ(Second.WaitForExit(), 0u);
}

// The overlay running as it was started: shown, or (started minimized) ticking with its form never
// shown.
void WaitUntilRunning(const TOverlayProcess& First, WORD ShowCommand, const TFakeDwm& Dwm) {
    if (ShowCommand == SW_SHOWMINNOACTIVE) {
        ASSERT_TRUE(WaitFor([&] { return First.FindWindowOfClass("TMainForm") && Dwm.Calls() >= 3; }))
            << "started minimized, it ticks";
        ASSERT_FALSE(Shows(First));
    } else {
        ASSERT_TRUE(WaitFor([&] { return Shows(First); })) << "the overlay came up";
    }
}

class SecondStart : public testing::TestWithParam<WORD> {
protected:
    TFakeDwm Dwm;
};

TEST_P(SecondStart, SwitchesTheRunningOverlayOff) {
    TOverlayProcess First(BuiltExe(), GetParam());
    TBoxWatcher FirstBoxes(First.Id());
    ASSERT_NO_FATAL_FAILURE(WaitUntilRunning(First, GetParam(), Dwm));

    TOverlayProcess Second;
    TBoxWatcher SecondBoxes(Second.Id());
    ExpectSwitchesOffQuietly(Second);
    EXPECT_EQ(First.WaitForExit(), 0u) << "the running overlay closes and ends with code 0";
    EXPECT_TRUE(FirstBoxes.Seen().empty());
    EXPECT_TRUE(SecondBoxes.Seen().empty());
}

INSTANTIATE_TEST_SUITE_P(Started, SecondStart, testing::Values(WORD{SW_SHOWNORMAL}, WORD{SW_SHOWMINNOACTIVE}),
                         [](const testing::TestParamInfo<WORD>& Info) {
                             return Info.param == SW_SHOWMINNOACTIVE ? "Minimized" : "Normally";
                         });

TEST(ThirdStart, ShowsTheOverlayAgain) {
    TFakeDwm Dwm;
    TOverlayProcess First;
    ASSERT_TRUE(WaitFor([&] { return Shows(First); }));
    TOverlayProcess Second;
    ExpectSwitchesOffQuietly(Second);
    ASSERT_EQ(First.WaitForExit(), 0u);

    TOverlayProcess Third;
    ASSERT_TRUE(WaitFor([&] { return Shows(Third); })) << "the third start shows the overlay";
    // Kept, not shown for a moment: a switch-off that reached it late would close it at its next
    // turn. Each tick asks the test's DWM once.
    const int Ticked = Dwm.Calls();
    ASSERT_TRUE(WaitFor([&] { return Dwm.Calls() >= Ticked + 3 || Ended(Third); })) << "the third start ticks on";
    EXPECT_TRUE(Shows(Third)) << "and still shows the overlay three ticks later";
    EXPECT_FALSE(Ended(Third)) << "and keeps running";
}

// Started at the same moment, any number of starts end with one overlay or none, never two, not
// even for a moment.
TEST(StartsAtOnce, NeverMakeTwoOverlays) {
    TFakeDwm Dwm;
    std::vector<std::unique_ptr<TOverlayProcess>> Starts;
    for (int I = 0; I < 3; ++I)
        Starts.emplace_back(new TOverlayProcess(BuiltExe(), SW_SHOWNORMAL, true));
    for (const auto& Start : Starts)
        Start->Resume();

    const auto Showing = [&] {
        int Count = 0;
        for (const auto& Start : Starts)
            Count += Shows(*Start);
        return Count;
    };
    // Settled: at most one start runs on, and it shows its overlay (one that was asked to close by
    // another start may still be on its way out).
    const auto Settled = [&] {
        int Running = 0;
        for (const auto& Start : Starts)
            if (!Ended(*Start)) {
                ++Running;
                if (!Shows(*Start))
                    return false;
            }
        return Running <= 1;
    };
    // Settled is a moment, not an end: a start that settled with its overlay shown may still take
    // a request to close that another start posted before it listened (one overlay or none).
    bool Reached = false;
    EXPECT_TRUE(HoldsWhileWaiting([&] { return Showing() <= 1; }, [&] { return Reached = Reached || Settled(); }))
        << "two overlays at once";
    EXPECT_TRUE(Reached) << "the starts never settled";
    for (const auto& Start : Starts) {
        if (Ended(*Start)) {
            EXPECT_EQ(Start->WaitForExit(0), 0u);
        }
    }
}

// A running overlay that does not answer (here: its thread held) does not hold the new start up.
TEST(HungOverlay, IsLeftAloneAndTheStartEnds) {
    TFakeDwm Dwm;
    TOverlayProcess First;
    ASSERT_TRUE(WaitFor([&] { return Shows(First); }));
    First.Suspend();
    TOverlayProcess Second;
    ExpectSwitchesOffQuietly(Second);
    // The switch-off waits in its queue: once it answers again, it takes it and closes.
    First.Resume();
    EXPECT_EQ(First.WaitForExit(), 0u) << "the overlay, answering again, closes on the switch-off queued for it";
}

// A window of the test's own, as every top-level window is, in the switch-off broadcast's way.
std::atomic<UINT> SwitchOffMessage{0};
std::atomic<int> SwitchOffsSeen{0};

LRESULT CALLBACK ListenerProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg != 0 && Msg == SwitchOffMessage) {
        ++SwitchOffsSeen;
        return 0;
    }
    return TWindowThread::ProbeDefWindowProc(Wnd, Msg, WParam, LParam);
}

// An overlay started with other rights (elevated, where the start is not) holds its name where
// the start may not open it. The start still counts it as running: it asks it to switch off and
// shows nothing, and it ends so when nothing answers at all (here nothing of an overlay runs: the
// test holds the name), rather than stack a second overlay on one it cannot reach. So it does
// whether the name's security lets the start wait on the mutex or not even that.
struct TOtherRightsCase {
    const char* Name;
    THeldAs Held;
    DWORD WaitGets; // what the system answers the start opening it to wait on (0: a handle)
};

void PrintTo(const TOtherRightsCase& Case, std::ostream* Out) { *Out << Case.Name; }

class OverlayUnderOtherRights : public testing::TestWithParam<TOtherRightsCase> {};

TEST_P(OverlayUnderOtherRights, IsAskedToSwitchOffAndTheStartShowsNothing) {
    TFakeDwm Dwm;
    THeldName Held(OverlayMutexName, GetParam().Held);
    ASSERT_TRUE(Held.Made()) << "the test could not hold the name (error " << GetLastError() << "), or an overlay runs";
    ASSERT_EQ(MutexOpenError(OverlayMutexName), static_cast<DWORD>(ERROR_ACCESS_DENIED))
        << "the name's security must keep a start out, as Windows keeps out a start without the rights";
    ASSERT_EQ(MutexWaitError(OverlayMutexName), GetParam().WaitGets) << "the system's answer to opening it to wait on";

    SwitchOffMessage = RegisterWindowMessageA(SwitchOffMessageName);
    SwitchOffsSeen = 0;
    TWindowThread::RegisterProbeClass("ProbeListener", ListenerProc, nullptr);
    TWindowThread Listener([] {
        return CreateWindowExA(0, "ProbeListener", "Listener", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    });

    TOverlayProcess Start;
    TBoxWatcher Boxes(Start.Id());
    ExpectSwitchesOffQuietly(Start);
    EXPECT_TRUE(Boxes.Seen().empty());
    EXPECT_TRUE(WaitFor([] { return SwitchOffsSeen > 0; })) << "the start broadcast no switch-off";
}

INSTANTIATE_TEST_SUITE_P(
    Held, OverlayUnderOtherRights,
    testing::Values(TOtherRightsCase{"MayBeWaitedOn", THeldAs::MutexOfOtherRights, 0},
                    TOtherRightsCase{"ShutToOthers", THeldAs::MutexShutToOthers, ERROR_ACCESS_DENIED}),
    [](const testing::TestParamInfo<TOtherRightsCase>& Info) { return std::string(Info.param.Name); });

} // namespace
