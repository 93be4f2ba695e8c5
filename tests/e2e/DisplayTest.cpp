// The overlay on a display whose monitors change while it runs, as they do when a user sets another
// mode, plugs a monitor out or in, or a program changes the mode: it must come to cover its
// monitor again, and nothing beyond it. Run on the display that can change (start_display
// changeable, with a compositor), which names the script that changes it.
#include "DisplayLayout.h"
#include "FakeDwm.h"
#include "LinePattern.h"
#include "Overlay.h"
#include "ScreenPixels.h"
#include "Underlay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Text(const RECT& Rect) {
    std::ostringstream Out;
    Out << Rect.left << "," << Rect.top << " - " << Rect.right << "," << Rect.bottom;
    return Out.str();
}

BOOL CALLBACK AddMonitor(HMONITOR Monitor, HDC, LPRECT, LPARAM Param) {
    MONITORINFO Info{};
    Info.cbSize = sizeof Info;
    GetMonitorInfoA(Monitor, &Info);
    auto* Monitors = reinterpret_cast<std::string*>(Param);
    *Monitors += (Monitors->empty() ? "" : "; ") + Text(Info.rcMonitor) +
                 ((Info.dwFlags & MONITORINFOF_PRIMARY) ? " primary" : "");
    return TRUE;
}

// The monitors as the system reports them now: "l,t - r,b [primary]; ...", or "(no answer)" when
// the system holds the question (AskWithin).
std::string Monitors() {
    return AskWithin(
               [] {
                   std::string Found;
                   EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&Found));
                   return Found;
               },
               Scaled(3000))
        .value_or("(no answer)");
}

bool ShowsLayout(const RECT& ExpectedPrimary, int Count) {
    // Copied into the question, which may outlive this call.
    const auto Describe = [](int Monitors, const RECT& Primary) {
        return std::to_string(Monitors) + " monitors, the primary " + Text(Primary);
    };
    return AskWithin([Describe] { return Describe(GetSystemMetrics(SM_CMONITORS), PrimaryMonitor()); }, Scaled(3000)) ==
           Describe(Count, ExpectedPrimary);
}

// The layout start_display makes, which every case finds and leaves: the primary 1920x1080 at the
// origin, the other monitor 1280x1024 right of it. The primary stays at the origin when the other
// lies left of it.
const RECT Home{0, 0, 1920, 1080};

std::string MonitorsOf(const std::string& Layout) {
    return Layout == "right" ? "0,0 - 1920,1080 primary; 1920,0 - 3200,1024"
                             : "0,0 - 1920,1080 primary; -1280,0 - 0,1024";
}

// Sets a layout of two monitors ("right" or "left") and waits until the system reports it. When it
// does not, the other layout and this one again wake Wine, as DisplaySequence's Settle does.
bool SetTwoMonitors(const std::string& Layout) {
    for (int Wakes = 0;; ++Wakes) {
        if (!SetLayout(Layout))
            return false;
        if (WaitFor([&] { return Monitors() == MonitorsOf(Layout); }))
            return true;
        if (Wakes == 2)
            return false;
        std::printf("the system did not report the layout; the display goes to the other and back to wake it\n");
        SetLayout(Layout == "right" ? "left" : "right");
    }
}

// What happens to the display, and the primary monitor and monitor count the system then reports:
// the overlay must come to cover exactly that monitor.
struct TStep {
    // A display-layout action ("primary" with a mode as Argument, "off", "right"), "program" (a
    // program sets the primary's mode Argument) or "recompose" (composition off and on again: the
    // overlay is hidden and shown again).
    const char* Action;
    const char* Argument;
    RECT Monitor;
    int Monitors;
};

struct TDisplayCase {
    const char* Name;
    const char* StartLayout; // "right" or "left": where the other monitor lies when the overlay starts
    std::vector<TStep> Steps;
};

void PrintTo(const TDisplayCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ChangingDisplay : public testing::TestWithParam<TDisplayCase> {
protected:
    TFakeDwm Dwm;
    std::optional<TOverlayProcess> Overlay;
    HWND Form = nullptr;
    bool Changed = false;

    void SetUp() override {
        const std::string Why = WhyNoChangeableDisplay();
        if (!Why.empty())
            GTEST_SKIP() << Why;
        Changed = true;
        ASSERT_TRUE(SetTwoMonitors(GetParam().StartLayout)) << "the system reports " << Monitors();
        Overlay.emplace();
        Form = Overlay->WaitForWindow("TMainForm");
        ASSERT_NE(Form, nullptr);
        ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(Form) && IsZoomed(Form); })) << "shown maximized";
    }

    // The layout this case found, also when it failed, and reported by the system before the next
    // case starts.
    void TearDown() override {
        Overlay.reset();
        if (Changed) {
            EXPECT_TRUE(SetTwoMonitors("right")) << "the display was not set back; the system reports " << Monitors();
        }
    }

    bool Fits(const RECT& Monitor) const {
        RECT Window;
        return GetWindowRect(Form, &Window) && EqualRect(&Window, &Monitor) && IsWindowVisible(Form);
    }

    std::string Where() const {
        RECT Window{};
        GetWindowRect(Form, &Window);
        return Text(Window) + (IsWindowVisible(Form) ? "" : " hidden");
    }

    void Recompose() {
        Dwm.Answer(FALSE);
        EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(Form); })) << "hidden with composition off";
        Dwm.Answer(TRUE);
        EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(Form) && IsZoomed(Form); })) << "back with composition on";
    }

    void Run(const TStep& Step) {
        const std::string Action = Step.Action;
        const std::string What = Action + (*Step.Argument ? " " : "") + Step.Argument;
        LARGE_INTEGER Start;
        QueryPerformanceCounter(&Start);
        if (Action == "recompose") {
            Recompose();
        } else if (Action == "program") {
            DEVMODEW Mode{};
            Mode.dmSize = sizeof Mode;
            Mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
            std::sscanf(Step.Argument, "%lux%lu", &Mode.dmPelsWidth, &Mode.dmPelsHeight);
            ASSERT_EQ(ChangeDisplaySettingsExW(nullptr, &Mode, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
        } else if (Action == "right" || Action == "left") {
            // A whole layout, waited for as the start waits for it. Switching the primary's output
            // on again from the other alone is such a layout, and Wine 10 was seen once to go on
            // reporting the other alone (2026-12-18, 10.0~repack-6), as it does in the generated
            // sequence every time for an output switched on and made the primary in one change;
            // the other layout and this one again, which switch the output on first, wake it.
            ASSERT_TRUE(SetTwoMonitors(Action)) << "the system reports " << Monitors();
        } else {
            ASSERT_TRUE(SetLayout(Action, Step.Argument)) << "the layout script failed";
            QueryPerformanceCounter(&Start);
        }
        const bool Reported = WaitFor([&] { return ShowsLayout(Step.Monitor, Step.Monitors); });
        const double ReportedAfter = Milliseconds(Start);
        ASSERT_TRUE(Reported) << "the system reports " << Monitors();
        const bool Fitted = WaitFor([&] { return Fits(Step.Monitor); });
        const double FittedAfter = Milliseconds(Start);
        EXPECT_TRUE(Fitted) << "after " << What << " the overlay lies at " << Where() << ", not on its monitor "
                            << Text(Step.Monitor) << " (monitors: " << Monitors() << ")";
        if (Fitted)
            std::printf("after %s: reported by the system in %.0f ms, fitted in %.0f ms\n", What.c_str(), ReportedAfter,
                        FittedAfter);
    }
};

TEST_P(ChangingDisplay, OverlayCoversItsMonitor) {
    EXPECT_TRUE(Fits(Home)) << "started on two monitors, the overlay lies at " << Where() << ", not on the primary "
                            << Text(Home) << " (monitors: " << Monitors() << ")";
    for (const TStep& Step : GetParam().Steps) {
        Run(Step);
        if (HasFatalFailure())
            return;
    }
}

const RECT Big{0, 0, 2560, 1440}, Small{0, 0, 1600, 900}, Other{0, 0, 1280, 1024};

INSTANTIATE_TEST_SUITE_P(
    Display, ChangingDisplay,
    testing::Values(TDisplayCase{"StartsWithTheOtherRight", "right", {}},
                    TDisplayCase{"StartsWithTheOtherLeft", "left", {}},
                    TDisplayCase{"PrimaryBigger", "right", {{"primary", "2560x1440", Big, 2}}},
                    TDisplayCase{"PrimarySmaller", "right", {{"primary", "1600x900", Small, 2}}},
                    // Shown again at the smaller size, it must still follow the way back.
                    TDisplayCase{"PrimaryBackAfterAReshow",
                                 "right",
                                 {{"primary", "1600x900", Small, 2},
                                  {"recompose", "", Small, 2},
                                  {"primary", "1920x1080", Home, 2}}},
                    TDisplayCase{"ModeSetByAProgram", "right", {{"program", "1280x1024", Other, 2}}},
                    TDisplayCase{"MonitorSwitchedOff", "right", {{"off", "", Other, 1}}},
                    // Moved to the other monitor by a re-show, it must come back when its own returns.
                    TDisplayCase{"MonitorSwitchedOnAgain",
                                 "right",
                                 {{"off", "", Other, 1}, {"recompose", "", Other, 1}, {"right", "", Home, 2}}}),
    [](const testing::TestParamInfo<TDisplayCase>& Info) { return std::string(Info.param.Name); });

// LogPixels in the user's desktop settings, which Wine reads as each process starts: set for as
// long as the object lives, then as it was. Processes started meanwhile run at that DPI.
class TLogPixels {
public:
    explicit TLogPixels(DWORD Dpi) {
        RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                        nullptr, &FKey, nullptr);
        DWORD Size = sizeof FOld;
        FHad = RegQueryValueExA(FKey, "LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&FOld), &Size) ==
               ERROR_SUCCESS;
        FSet = RegSetValueExA(FKey, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&Dpi), sizeof Dpi) ==
               ERROR_SUCCESS;
    }
    ~TLogPixels() {
        if (FHad)
            RegSetValueExA(FKey, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&FOld), sizeof FOld);
        else
            RegDeleteValueA(FKey, "LogPixels");
        RegCloseKey(FKey);
    }
    TLogPixels(const TLogPixels&) = delete;
    TLogPixels& operator=(const TLogPixels&) = delete;
    bool Set() const { return FSet; }

private:
    HKEY FKey = nullptr;
    DWORD FOld = 0;
    bool FHad = false, FSet = false;
};

// Under the compositor a black row is blended at alpha 5 over what lies below; a key row is cut
// out and shows it unchanged. One step of rounding either way.
bool Near(COLORREF Seen, COLORREF Expected) {
    const auto Close = [](int A, int B) { return std::abs(A - B) <= 1; };
    return Close(GetRValue(Seen), GetRValue(Expected)) && Close(GetGValue(Seen), GetGValue(Expected)) &&
           Close(GetBValue(Seen), GetBValue(Expected));
}

COLORREF Darkened(COLORREF Color) {
    const auto Channel = [](int Value) { return static_cast<BYTE>((Value * 250 + 127) / 255); };
    return RGB(Channel(GetRValue(Color)), Channel(GetGValue(Color)), Channel(GetBValue(Color)));
}

// The screen pixels in Area that differ from the lines over the underlay, one physical row each.
std::vector<std::string> WrongRows(const RECT& Area) {
    const std::vector<COLORREF> Seen = CaptureScreen(Area);
    std::vector<std::string> Wrong;
    for (int Y = Area.top; Y < Area.bottom; ++Y)
        for (int X = Area.left; X < Area.right; ++X) {
            const COLORREF Expected = PatternPixel(X, Y) == KeyColor ? TUnderlay::Color : Darkened(TUnderlay::Color);
            const COLORREF Pixel = Seen[static_cast<size_t>((Y - Area.top) * (Area.right - Area.left) + X - Area.left)];
            if (!Near(Pixel, Expected)) {
                std::ostringstream Text;
                Text << "(" << X << ", " << Y << ") is " << std::hex << Pixel << ", not " << Expected;
                Wrong.push_back(Text.str());
            }
        }
    return Wrong;
}

// At 144 DPI a program that declares itself DPI-aware gets physical pixels: the overlay must still
// cover its whole monitor, and every second row on screen must be a line, not every third.
TEST(HighDpi, OverlayCoversItsMonitorRowByRow) {
    const std::string Why = WhyNoChangeableDisplay();
    if (!Why.empty())
        GTEST_SKIP() << Why << " (this display has the compositor that blends the lines)";
    // Started at the usual DPI, this probe's pixels are the screen's.
    ASSERT_EQ(GetDpiForSystem(), 96u) << "LogPixels is set already (left by a run that was killed?)";
    TFakeDwm Dwm;
    TUnderlay Underlay;
    TLogPixels Dpi(144);
    ASSERT_TRUE(Dpi.Set());
    TOverlayProcess Report(BuiltFolder() + "reportdpi.exe");
    const DWORD Reported = Report.WaitForExit();
    // Windows takes a new LogPixels at the next logon, and so does Wine 10, for its next session:
    // a program started now still gets 96. Wine 8 reads it at each program's start, so only there
    // can a test that runs in the session set 144.
    if (Reported == 96 && WineMajorVersion() >= 10)
        GTEST_SKIP() << "Wine " << WineMajorVersion()
                     << " keeps the session's DPI, as Windows does: a program started now still gets 96";
    ASSERT_EQ(Reported, 144u) << "the system DPI of a program started now";
    TOverlayProcess Overlay;
    HWND Form = Overlay.WaitForWindow("TMainForm");
    ASSERT_NE(Form, nullptr);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(Form) && IsZoomed(Form); })) << "shown maximized";

    RECT Window;
    GetWindowRect(Form, &Window);
    EXPECT_TRUE(EqualRect(&Window, &Home))
        << "the overlay lies at " << Text(Window) << ", not on its monitor " << Text(Home);
    // The monitor's first rows and its last, at both ends: scaled lines would drift apart from the
    // rows, and an overlay sized in scaled units would leave the far corner bare.
    for (const RECT& Area : {RECT{0, 0, 64, 16}, RECT{Home.right - 64, Home.bottom - 16, Home.right, Home.bottom}}) {
        std::vector<std::string> Wrong;
        WaitFor([&] { return (Wrong = WrongRows(Area)).empty(); });
        for (size_t I = 0; I < Wrong.size() && I < 5; ++I)
            ADD_FAILURE() << "screen pixel " << Wrong[I];
        EXPECT_EQ(Wrong.size(), 0u) << "in " << Text(Area);
    }
}

} // namespace
