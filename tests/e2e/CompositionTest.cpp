// The running overlay follows desktop composition, as the DWMAPI.DLL double reports it.
#include "ErrorBoxes.h"
#include "FakeDwm.h"
#include "Overlay.h"
#include "OverlayState.h"
#include "ScreenPixels.h"
#include "TimeScale.h"
#include "Underlay.h"

#include <gtest/gtest.h>

namespace {

void ExpectOverlay(HWND Form, HWND App, const char* Phase) {
    EXPECT_TRUE(IsWindowVisible(Form) && IsZoomed(Form)) << Phase << ": shown maximized";
    for (const TFact& Fact : OverlayEndState(Form, App))
        EXPECT_EQ(Fact.Seen, Fact.Expected) << Phase << ": " << Fact.What;
}

TEST(CompositionSwitch, HidesAndBringsBackTheSameOverlay) {
    TFakeDwm Dwm;
    TUnderlay Underlay; // first, so the overlay starts above it
    TOverlayProcess Overlay;
    HWND Form = Overlay.WaitForWindow("TMainForm");
    ASSERT_NE(Form, nullptr);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(Form) && IsZoomed(Form); }));
    const HWND App = Overlay.FindWindowOfClass("TApplication");
    ExpectOverlay(Form, App, "composition on");

    Dwm.Answer(FALSE);
    // The next tick hides it: one or two ticks of 50 ms; the bound only guards against a hang.
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(Form); })) << "hidden once composition is off";
    const LONG Asked = Dwm.Calls();
    EXPECT_TRUE(WaitFor([&] { return Dwm.Calls() >= Asked + 5; })) << "ticks go on while hidden";
    EXPECT_FALSE(IsWindowVisible(Form));

    Dwm.Answer(TRUE);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(Form) && IsZoomed(Form); })) << "back once composition is on";
    EXPECT_EQ(Overlay.FindWindowOfClass("TMainForm"), Form) << "the same window, not a new one";
    ExpectOverlay(Form, App, "composition on again");
    ExpectScreenToShowTheOverlay({0, 0, 320, 64}); // drawn again, not only shown

    PostMessageA(Form, WM_CLOSE, 0, 0);
    EXPECT_EQ(Overlay.WaitForExit(), 0u);
}

TEST(CompositionSwitch, OffFromTheStartKeepsTheOverlayHidden) {
    TFakeDwm Dwm;
    Dwm.Answer(FALSE);
    TOverlayProcess Overlay;
    HWND Form = Overlay.WaitForWindow("TMainForm");
    ASSERT_NE(Form, nullptr);
    ASSERT_TRUE(WaitFor([&] { return Dwm.Calls() >= 10; })) << "ticks ask again and again";
    EXPECT_FALSE(IsWindowVisible(Form));
}

// The library and its own dependencies come from the system folder: a DWMAPI.DLL, or a DLL that
// the system's DWMAPI.DLL imports, planted beside the exe is never loaded.
class PlantedLibrary : public testing::TestWithParam<const char*> {};

TEST_P(PlantedLibrary, BesideTheExeIsNeverLoaded) {
    TFakeDwm Dwm;
    TExeCopy Exe(ShippedStoredForm());
    const std::string Folder = Exe.Path().substr(0, Exe.Path().find_last_of('\\') + 1);
    const std::string Planted = Folder + GetParam();
    ASSERT_TRUE(CopyFileA((BuiltFolder() + "planted-dwm\\" + GetParam()).c_str(), Planted.c_str(), FALSE));
    {
        TOverlayProcess Overlay(Exe.Path());
        HWND Form = Overlay.WaitForWindow("TMainForm");
        ASSERT_NE(Form, nullptr);
        EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(Form) && IsZoomed(Form) && Dwm.Calls() >= 5; }));
        EXPECT_EQ(Dwm.PlantedCalls(), 0);
        PostMessageA(Form, WM_CLOSE, 0, 0);
        EXPECT_EQ(Overlay.WaitForExit(), 0u);
    }
    DeleteFileA(Planted.c_str());
}

INSTANTIATE_TEST_SUITE_P(Copy, PlantedLibrary, testing::Values("dwmapi.dll", "dwmdep.dll"),
                         [](const testing::TestParamInfo<const char*>& Info) {
                             return std::string(Info.param).substr(0, std::string(Info.param).find('.'));
                         });

// The system folder without DWMAPI.DLL, for as long as the object lives.
class TSystemDwmAway {
public:
    TSystemDwmAway() {
        char System[MAX_PATH] = "";
        GetSystemDirectoryA(System, MAX_PATH);
        FLibrary = std::string(System) + "\\dwmapi.dll";
        FAway = FLibrary + ".away";
        FMoved = MoveFileExA(FLibrary.c_str(), FAway.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    }
    ~TSystemDwmAway() {
        if (FMoved)
            MoveFileExA(FAway.c_str(), FLibrary.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    TSystemDwmAway(const TSystemDwmAway&) = delete;
    TSystemDwmAway& operator=(const TSystemDwmAway&) = delete;
    bool Moved() const { return FMoved; }

private:
    std::string FLibrary, FAway;
    bool FMoved;
};

// Without the window manager's library the query counts as off: the overlay stays hidden,
// nothing is reported, and the program still ends normally.
TEST(MissingLibrary, KeepsTheOverlayHiddenAndSilent) {
    TSystemDwmAway Away;
    ASSERT_TRUE(Away.Moved());
    TOverlayProcess Overlay;
    TBoxWatcher Boxes(Overlay.Id());
    HWND Form = Overlay.WaitForWindow("TMainForm");
    ASSERT_NE(Form, nullptr);
    // Nothing marks a tick from outside without the query, and the run step's show passes through
    // states (marked maximized, not yet shown) that a poll may catch first. So the overlay must come
    // to stay hidden, marked maximized by that show, for two whole seconds: about forty ticks.
    DWORD HiddenSince = 0;
    bool Hidden = false;
    const auto StaysHidden = [&] {
        if (IsWindowVisible(Form) || !IsZoomed(Form)) {
            Hidden = false;
            return false;
        }
        if (!Hidden) {
            Hidden = true;
            HiddenSince = GetTickCount();
        }
        return GetTickCount() - HiddenSince >= 2000;
    };
    ASSERT_TRUE(WaitFor(StaysHidden, 30000)) << "shown by the run step, then hidden for good";
    for (const TSeenBox& Box : Boxes.Seen())
        ADD_FAILURE() << "an error box: " << Box.Caption << ": " << Box.Text;
    PostMessageA(Form, WM_CLOSE, 0, 0);
    EXPECT_EQ(Overlay.WaitForExit(), 0u);
}

} // namespace
