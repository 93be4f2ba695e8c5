// The running overlay as a user meets it: on top, maximized, layered, click-through, drawing
// its lines, and staying off the screen when started minimized.
#include "Overlay.h"
#include "FakeDwm.h"
#include "LinePattern.h"
#include "OverlayState.h"
#include "ScreenPixels.h"
#include "Underlay.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class RunningOverlay : public testing::Test {
protected:
    TUnderlay Underlay; // first, so the overlay starts above it
    TOverlayProcess Overlay;
    HWND Form = nullptr;
    void SetUp() override {
        Form = Overlay.WaitForWindow("TMainForm");
        ASSERT_NE(Form, nullptr);
        ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(Form) && IsZoomed(Form); }))
            << "the overlay comes up maximized";
    }
};

TEST_F(RunningOverlay, HasTheOverlayEndState) {
    for (const TFact& Fact : OverlayEndState(Form, Overlay.FindWindowOfClass("TApplication")))
        EXPECT_EQ(Fact.Seen, Fact.Expected) << Fact.What;
    RECT Window;
    GetWindowRect(Form, &Window);
    const RECT Screen = MonitorArea(Form);
    EXPECT_TRUE(EqualRect(&Window, &Screen)) << "covers the whole monitor, as a maximized popup does: " << Window.left
                                             << "," << Window.top << " - " << Window.right << "," << Window.bottom;
}

// On the test display there is no compositor, so what the overlay blends comes out opaque: the
// black rows fully black, the form colour beyond the pattern as it is. The key rows are cut out
// and show the underlay.
struct TScreenArea {
    const char* Name;
    RECT Area;
};

void PrintTo(const TScreenArea& Area, std::ostream* Out) { *Out << Area.Name; }

class RunningOverlayArea : public RunningOverlay, public testing::WithParamInterface<TScreenArea> {};

TEST_P(RunningOverlayArea, ShowsWhatThePatternPuts) {
    const RECT Area = GetParam().Area;
    ASSERT_LE(Area.right, GetSystemMetrics(SM_CXSCREEN)) << "the test display is too small";
    ASSERT_LE(Area.bottom, GetSystemMetrics(SM_CYSCREEN)) << "the test display is too small";
    ExpectScreenToShowTheOverlay(Area);
}

INSTANTIATE_TEST_SUITE_P(
    Screen, RunningOverlayArea,
    testing::Values(TScreenArea{"TopLeft", {0, 0, 320, 64}},
                    // The screen is larger than the pattern: the strips beyond it show the form colour.
                    TScreenArea{"RightEdge", {PatternSize - 32, 0, PatternSize + 32, 64}},
                    TScreenArea{"BottomEdge", {0, PatternSize - 32, 64, PatternSize + 32}}),
    [](const testing::TestParamInfo<TScreenArea>& Info) { return std::string(Info.param.Name); });

TEST_F(RunningOverlay, LetsTheMouseThroughOnEveryRow) {
    for (const int Y : {100, 101}) { // a key row and a black row
        EXPECT_EQ(WindowFromPoint({200, Y}), Underlay.Handle()) << "row " << Y;
    }
    SetCursorPos(200, 101);
    INPUT Click[2]{};
    Click[0].type = Click[1].type = INPUT_MOUSE;
    Click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    Click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, Click, sizeof(INPUT));
    WaitFor([&] { return Underlay.Clicks() > 0; });
    EXPECT_EQ(Underlay.Clicks(), 1) << "a click on a black row reaches the window below";
}

TEST(StartedMinimized, IsShownMinimizedAndNeverCoversTheScreen) {
    TFakeDwm Dwm;
    TOverlayProcess Overlay(BuiltExe(), SW_SHOWMINNOACTIVE);
    HWND Form = Overlay.WaitForWindow("TMainForm");
    ASSERT_NE(Form, nullptr);
    // Thirty queries: ticks with composition on.
    EXPECT_TRUE(
        HoldsWhileWaiting([&] { return !IsWindowVisible(Form) || IsIconic(Form); }, [&] { return Dwm.Calls() >= 30; }))
        << "shown after " << Dwm.Calls() << " queries";
    EXPECT_GE(Dwm.Calls(), 30) << "the overlay went on ticking";
    // The ticks with composition on have shown it, minimized, and the application is minimized.
    EXPECT_TRUE(IsWindowVisible(Form)) << "never shown";
    EXPECT_TRUE(IsIconic(Form));
    EXPECT_TRUE(IsIconic(Overlay.FindWindowOfClass("TApplication"))) << "the application window is not minimized";
    EXPECT_EQ(Overlay.WaitForExit(0), static_cast<DWORD>(STILL_ACTIVE)) << "it runs on";
}

} // namespace
