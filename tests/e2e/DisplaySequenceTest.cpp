// The overlay on a display changed as users change theirs, in any order: up to four monitors,
// modes from the driver's list, monitors moved left, right, above and below, switched off and on,
// the primary moved. After each change the real exe must cover exactly the monitor its home rule
// names (its home while home is there, else the one nearest to where home last lay), without ever
// taking the foreground. The generated sequence starts from a
// fresh seed each run (printed; ROWVEIL_SEED=N replays it) and takes ROWVEIL_DISPLAY_STEPS steps
// (30 by default; scripts/display-search runs longer ones). The changes users reported as going
// wrong are fixed rows beside it.
#include "Desk.h"
#include "DisplayLayout.h"
#include "FakeDwm.h"
#include "Overlay.h"
#include "WindowThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Each output has modes of its own, and a monitor switched on again comes back in the mode it had:
// where the system's names go by place (Wine), a monitor is known again by its size, so two
// monitors of one size that trade places in a single change, or a monitor back in another mode,
// cannot be told from others (the host tier checks monitors of equal sizes where that can be told).
const std::vector<std::pair<int, int>> OutputModes[] = {
    {{1920, 1080}, {1600, 900}, {1024, 768}, {2560, 1440}},
    {{1280, 1024}, {1680, 1050}, {1400, 1050}},
    {{1368, 768}, {1280, 800}, {1152, 864}},
    {{1280, 720}, {1920, 1200}, {800, 600}},
};
constexpr int Outputs = 4;

std::string OutputName(int Number) { return "DUMMY" + std::to_string(Number - 1); }

std::string Text(const TRect& R) {
    return std::to_string(R.Left) + "," + std::to_string(R.Top) + " - " + std::to_string(R.Right) + "," +
           std::to_string(R.Bottom);
}

// The xrandr arguments that set this layout, every output named (the unused ones off), placed so
// that the arrangement starts at the server's origin.
std::vector<std::string> XrandrArguments(const std::vector<TPhysical>& Monitors, int Primary) {
    int Left = 0, Top = 0;
    bool Any = false;
    for (const TPhysical& Monitor : Monitors)
        if (Monitor.On) {
            Left = Any ? std::min(Left, Monitor.X) : Monitor.X;
            Top = Any ? std::min(Top, Monitor.Y) : Monitor.Y;
            Any = true;
        }
    std::vector<std::string> Arguments;
    for (int Number = 1; Number <= Outputs; ++Number) {
        Arguments.insert(Arguments.end(), {"--output", OutputName(Number)});
        const auto Monitor = std::find_if(Monitors.begin(), Monitors.end(),
                                          [&](const TPhysical& M) { return M.Number == Number && M.On; });
        if (Monitor == Monitors.end()) {
            Arguments.push_back("--off");
            continue;
        }
        Arguments.insert(Arguments.end(),
                         {"--mode", std::to_string(Monitor->Width) + "x" + std::to_string(Monitor->Height), "--pos",
                          std::to_string(Monitor->X - Left) + "x" + std::to_string(Monitor->Y - Top)});
        if (Number == Primary)
            Arguments.push_back("--primary");
    }
    return Arguments;
}

BOOL CALLBACK AddReported(HMONITOR Handle, HDC, LPRECT, LPARAM Param) {
    MONITORINFO Info{};
    Info.cbSize = sizeof Info;
    GetMonitorInfoA(Handle, &Info);
    reinterpret_cast<std::vector<std::string>*>(Param)->push_back(
        Text({Info.rcMonitor.left, Info.rcMonitor.top, Info.rcMonitor.right, Info.rcMonitor.bottom}) +
        ((Info.dwFlags & MONITORINFOF_PRIMARY) ? " primary" : ""));
    return TRUE;
}

// The monitors as the system reports them now, and as a layout lists them: "l,t - r,b [primary]; ...",
// sorted, so that the order of the list does not matter.
std::string ReportedNow() {
    std::vector<std::string> Seen;
    EnumDisplayMonitors(nullptr, nullptr, AddReported, reinterpret_cast<LPARAM>(&Seen));
    std::sort(Seen.begin(), Seen.end());
    std::string Joined;
    for (const std::string& Monitor : Seen)
        Joined += Monitor + "; ";
    return Joined;
}

// The same, or "(no answer)" when the system holds the question (AskWithin): the layout is not
// reported, and the test goes on to wake Wine.
std::string Reported() { return AskWithin(ReportedNow, Scaled(3000)).value_or("(no answer) "); }

std::string Expected(const std::vector<TMonitor>& Listed) {
    std::vector<std::string> Seen;
    for (const TMonitor& Monitor : Listed)
        Seen.push_back(Text(Monitor.Bounds) + (Monitor.Primary ? " primary" : ""));
    std::sort(Seen.begin(), Seen.end());
    std::string Joined;
    for (const std::string& Monitor : Seen)
        Joined += Monitor + "; ";
    return Joined;
}

// A layout of the outputs: which are on, their modes and places, and the primary.
struct TLayout {
    std::vector<TPhysical> Monitors;
    int Primary;
    std::vector<TMonitor> Listed() const { return ListedOf(Monitors, Primary); }
    // As the system should report it (Reported).
    std::string Expected() const { return ::Expected(Listed()); }
};

TPhysical Output(int Number, int Width, int Height, int X, int Y, bool On = true) {
    TPhysical Monitor;
    Monitor.Number = Number;
    Monitor.Width = Width;
    Monitor.Height = Height;
    Monitor.X = X;
    Monitor.Y = Y;
    Monitor.On = On;
    return Monitor;
}

const TPhysical Primary = Output(1, 1920, 1080, 0, 0), OtherRight = Output(2, 1280, 1024, 1920, 0);
// The layout the display tier starts with, and each test leaves; and the other monitor left.
const TLayout StartingLayout{{Primary, OtherRight}, 1};
const TLayout OtherLeftLayout{{Output(1, 1920, 1080, 1280, 0), Output(2, 1280, 1024, 0, 0)}, 1};

class DisplaySequence : public testing::Test {
protected:
    TFakeDwm Dwm;
    std::optional<TTextBox> Box; // the user's program, in the foreground from the start
    std::optional<TOverlayProcess> Overlay;
    HWND Form = nullptr;
    TMonitorHome Rule; // the rule, over the monitors by their own names
    bool Changed = false;
    TLayout Last = StartingLayout; // the layout this test set last, or the one it found
    std::string Trail;
    // Every layout the system reported in turn since the last change was made, with the time since
    // then: what Wine shows partway through a change, printed with each step.
    std::string Reports, LastReport;
    LARGE_INTEGER ChangeMade{};
    // The X server refused the last layout Settle set: the display, not Wine, failed.
    bool Refused = false;

    // The layout reported now, noted in Reports when it is not the one noted last.
    std::string Note(const std::string& Now) {
        if (Now != LastReport) {
            char After[32];
            std::snprintf(After, sizeof After, "%.0f ms: ", Milliseconds(ChangeMade));
            Reports += std::string("\n    ") + After + Now;
        }
        LastReport = Now;
        return Now;
    }

    void SetUp() override {
        const std::string Why = WhyNoChangeableDisplay();
        if (!Why.empty())
            GTEST_SKIP() << Why;
    }

    // The layout this test found, also when it failed, reported by the system and taken by Wine's
    // desktop before the next test starts.
    void TearDown() override {
        Overlay.reset();
        if (Changed) {
            LARGE_INTEGER ReportedAt;
            EXPECT_TRUE(Settle(StartingLayout, ReportedAt)) << "the display was not set back";
        }
    }

    // Sets Layout and waits until the system reports it and Wine's desktop window answers; the
    // moment of the report in ReportedAt. The desktop's thread takes each change from the X server
    // and tells Wine's processes, and a window made while it is behind waits for it. Wine 8's
    // desktop thread can stop halfway through a change, or miss the wake-up for a message that
    // comes while it takes one, until the X server tells it of the next change. Measured: a WM_NULL
    // sent after each change of a generated sequence went unanswered for 60 s in 3 of 4 runs of 30
    // steps, its thread waiting for messages; a window made after such a sequence waited as long;
    // and after the primary moved back, the system went on reporting half of the change (both
    // monitors at 0,0). The next change woke it each time. So when either wait runs out, the display
    // goes back to the layout before, which the overlay and the rule have seen already, and again to
    // Layout.
    // In the emulated guest the desktop's thread was also seen to stay deaf in one layout through
    // five such wakes (12 s each), waiting for messages in its loop, with no overlay running, and to
    // answer at once in the next layout. What the tests check does not go through it: the overlay
    // learns of a change from the registry, which the system's report shows written. So once the
    // layout is reported, a desktop still deaf after two wakes is printed and the test goes on.
    testing::AssertionResult Settle(const TLayout& Layout, LARGE_INTEGER& ReportedAt) {
        Changed = true;
        const std::string Want = Layout.Expected();
        const TLayout Wake = Last.Expected() != Want             ? Last
                             : StartingLayout.Expected() != Want ? StartingLayout
                                                                 : OtherLeftLayout;
        Reports.clear();
        LastReport.clear();
        Refused = false;
        for (int Wakes = 0;; ++Wakes) {
            if (!ApplyLayout(XrandrArguments(Layout.Monitors, Layout.Primary))) {
                Refused = true;
                return testing::AssertionFailure() << "xrandr refused " << Want;
            }
            if (Wakes == 0)
                QueryPerformanceCounter(&ChangeMade);
            const bool Seen = WaitFor([&] { return Note(Reported()) == Want; }, 5000);
            QueryPerformanceCounter(&ReportedAt);
            DWORD_PTR Result = 0;
            const bool Answered =
                Seen && SendMessageTimeoutA(GetDesktopWindow(), WM_NULL, 0, 0, SMTO_NORMAL, Scaled(3000), &Result);
            if (Answered || (Seen && Wakes == 2)) {
                if (!Answered)
                    std::printf("Wine's desktop window still does not answer; the layout is reported, so on\n");
                Last = Layout;
                return testing::AssertionSuccess();
            }
            if (Wakes == 5)
                return testing::AssertionFailure()
                       << "the system reports " + Reported() + "not " + Want << ", woken " << Wakes << " times";
            std::printf("%s; the display goes back and again to wake it\n",
                        Seen ? "Wine's desktop window did not answer" : "the system did not report the layout");
            if (!ApplyLayout(XrandrArguments(Wake.Monitors, Wake.Primary)) ||
                !WaitFor([&] { return Reported() == Wake.Expected(); }, 5000))
                std::printf("the layout before was not reported either: %s\n", Reported().c_str());
        }
    }

    // A failure or a skip ends a sequence.
    static bool Stopped() { return HasFatalFailure() || IsSkipped(); }

    // Wine 10 does not report an output that is switched on and made the primary in one change:
    // in its place it lists its stand-in for a display without monitors ("WinDisc", 1024x768 at
    // 0,0) as the primary, however often woken; the same output switched on first and made the
    // primary in a second change is reported. Wine 8 reports both. What the overlay does there
    // cannot be checked, so under Wine 10 the sequence ends there, skipped, with the steps it
    // checked. A layout the X server refused is no such case: it fails.
    void Apply(const TLayout& Layout, LARGE_INTEGER& ReportedAt) {
        const testing::AssertionResult Settled = Settle(Layout, ReportedAt);
        if (!Settled && !Refused && WineMajorVersion() >= 10 && Reported() != Layout.Expected())
            GTEST_SKIP() << "Wine " << WineMajorVersion() << " does not report this layout: " << Settled.message()
                         << "\n"
                         << Trail;
        ASSERT_TRUE(Settled) << Trail;
    }

    // The first layout, then the overlay started on it: it covers the primary, where it opens.
    void Start(const TLayout& Layout) {
        LARGE_INTEGER ReportedAt;
        Trail = "start: " + Layout.Expected();
        Apply(Layout, ReportedAt);
        if (Stopped())
            return;
        Box.emplace();
        Overlay.emplace();
        Form = Overlay->WaitForWindow("TMainForm");
        ASSERT_NE(Form, nullptr);
        const std::vector<TMonitor> Listed = Layout.Listed();
        const TMonitor& Opened =
            *std::find_if(Listed.begin(), Listed.end(), [](const TMonitor& M) { return M.Primary; });
        Rule.Follow(Listed, Opened.Bounds);
        ExpectCovers(Opened, ReportedAt, "start");
    }

    // One change: the overlay covers the monitor the rule names, never taking the keyboard.
    void Step(const TLayout& Layout, const std::string& What) {
        Trail += "\n  " + What + " -> " + Layout.Expected();
        LARGE_INTEGER ReportedAt;
        Apply(Layout, ReportedAt);
        if (Stopped())
            return;
        const std::vector<TMonitor> Listed = Layout.Listed();
        ExpectCovers(Listed[Rule.Follow(Listed, {})], ReportedAt, What);
    }

    void ExpectCovers(const TMonitor& Monitor, const LARGE_INTEGER& ReportedAt, const std::string& What) {
        const RECT Want{Monitor.Bounds.Left, Monitor.Bounds.Top, Monitor.Bounds.Right, Monitor.Bounds.Bottom};
        const auto Covers = [&] {
            RECT Window;
            return GetWindowRect(Form, &Window) && EqualRect(&Window, &Want) && IsWindowVisible(Form);
        };
        // Never activated: at no poll is the foreground a window of the overlay's.
        const auto NotActive = [&] {
            DWORD Owner = 0;
            if (HWND Foreground = GetForegroundWindow())
                GetWindowThreadProcessId(Foreground, &Owner);
            return Owner != Overlay->Id();
        };
        const bool NeverActive = HoldsWhileWaiting(NotActive, Covers);
        const double After = Milliseconds(ReportedAt);
        // Where the overlay lies when asked: told of the change, it may move again.
        const auto Where = [&] {
            RECT Window{};
            GetWindowRect(Form, &Window);
            return "after " + What + " the overlay lies at " +
                   Text({Window.left, Window.top, Window.right, Window.bottom}) + ", not on " + Monitor.Id + " " +
                   Text(Monitor.Bounds);
        };
        if (!Covers()) {
            Note(Reported()); // the report may have moved on since the change settled
            // Which side lost the change: Windows tells every window of each change of the display
            // (WM_DISPLAYCHANGE), Wine of none made outside it, so the overlay looks for itself when
            // the list of display devices changes. Told now, it places itself again from what it sees.
            PostMessageA(Form, WM_DISPLAYCHANGE, 32, 0);
            const bool Told = WaitFor(Covers, 3000);
            ASSERT_FALSE(Told) << Where() << " until told of the change (WM_DISPLAYCHANGE): it had stopped looking; "
                               << Trail << Reports;
        }
        ASSERT_TRUE(Covers()) << Where() << ", and places itself there again when told of the change "
                              << "(WM_DISPLAYCHANGE): what it sees of the display differs from what the system "
                              << "reports here, or its rule does; " << Trail << Reports;
        ASSERT_TRUE(NeverActive) << "after " << What << " the overlay took the foreground; " << Trail;
        std::printf("%s: covers %s %.0f ms after the system reported it; since the change was made, it reported%s\n",
                    What.c_str(), Monitor.Id.c_str(), After, Reports.c_str());
    }
};

TDesk::TModes ModesOfTheOutputs() {
    return [](int Number, TDesk::TRandom& Random) {
        const auto& Modes = OutputModes[Number - 1];
        return Modes[std::uniform_int_distribution<size_t>(0, Modes.size() - 1)(Random)];
    };
}

TEST_F(DisplaySequence, Generated) {
    const unsigned Seed = GeneratedSeed();
    const char* StepsText = std::getenv("ROWVEIL_DISPLAY_STEPS");
    const int Steps = StepsText && *StepsText ? std::atoi(StepsText) : 30;
    std::printf("seed %u, %d steps (ROWVEIL_SEED=%u replays it)\n", Seed, Steps, Seed);
    TDesk::TLimits Limits;
    Limits.MaxMonitors = Outputs;
    // The screen the display tier's X server is configured for (write_dummy_config's Virtual).
    Limits.MaxWidth = 4096;
    Limits.MaxHeight = 2048;
    Limits.OnInAnotherMode = false;
    TDesk Desk(Seed, ModesOfTheOutputs(), Limits);
    Start({Desk.Monitors(), Desk.Primary()});
    Trail = "seed " + std::to_string(Seed) + ", " + Trail;
    for (int Number = 1; Number <= Steps && !Stopped(); ++Number) {
        const std::string What = "step " + std::to_string(Number) + ": " + Desk.Change();
        Step({Desk.Monitors(), Desk.Primary()}, What);
    }
}

// The changes users found going wrong, from the display the tier starts with: the primary
// 1920x1080 with a 1280x1024 monitor right of it.
struct TFixedCase {
    const char* Name;
    std::vector<TLayout> Steps;
};

void PrintTo(const TFixedCase& Case, std::ostream* Out) { *Out << Case.Name; }

class DisplayFixed : public DisplaySequence, public testing::WithParamInterface<TFixedCase> {};

TEST_P(DisplayFixed, CoversTheMonitorTheRuleNames) {
    const std::vector<TLayout>& Steps = GetParam().Steps;
    Start(Steps.front());
    for (size_t Number = 1; Number < Steps.size() && !Stopped(); ++Number)
        Step(Steps[Number], "step " + std::to_string(Number));
}

INSTANTIATE_TEST_SUITE_P(Display, DisplayFixed,
                         testing::Values(
                             // Shrunk this much, its old place overlaps the other monitor more than its own.
                             TFixedCase{"PrimaryShrinksALot",
                                        {{{Primary, OtherRight}, 1},
                                         {{Output(1, 1024, 768, 0, 0), Output(2, 1280, 1024, 1024, 0)}, 1}}},
                             // The origin moves to the new primary: the overlay stays on its own monitor.
                             TFixedCase{"OtherMadePrimary", {{{Primary, OtherRight}, 1}, {{Primary, OtherRight}, 2}}},
                             // Its own monitor off, then on again beside the other, which stays the primary.
                             TFixedCase{"OwnMonitorOffThenOnBeside",
                                        {{{Primary, OtherRight}, 1},
                                         {{Output(1, 1920, 1080, 0, 0, false), Output(2, 1280, 1024, 0, 0)}, 2},
                                         {{Output(1, 1920, 1080, 1280, 0), Output(2, 1280, 1024, 0, 0)}, 2}}}),
                         [](const testing::TestParamInfo<TFixedCase>& Info) { return std::string(Info.param.Name); });

} // namespace
