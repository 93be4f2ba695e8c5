// Starting the program again switches the overlay off: the running overlay closes and both
// processes end with code 0, showing nothing and no box; the start after that shows it again.
#include "ErrorBoxes.h"
#include "FakeDwm.h"
#include "Overlay.h"

#include <gtest/gtest.h>

#include <memory>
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

} // namespace
