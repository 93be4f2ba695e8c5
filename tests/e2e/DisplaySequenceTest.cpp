// The overlay on a display changed as users change theirs, in any order: up to four monitors,
// modes from the driver's list, monitors moved left, right, above and below, switched off and on,
// the primary moved. After each change the real exe must cover exactly the monitor this test's own
// model of the desk names (its home while home is there, else the one nearest to where home last
// lay), within ten of its ticks of the system reporting the change, without ever taking the
// foreground. The generated sequence starts from a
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
#include <functional>
#include <optional>
#include <string>
#include <tuple>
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
    // The monitor of that number when it is on, else nullptr.
    const TPhysical* On(int Number) const {
        const auto Found = std::find_if(Monitors.begin(), Monitors.end(),
                                        [&](const TPhysical& M) { return M.Number == Number && M.On; });
        return Found == Monitors.end() ? nullptr : &*Found;
    }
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

long long Overlap(const TRect& A, const TRect& B) {
    const long long Width = std::min(A.Right, B.Right) - std::max(A.Left, B.Left);
    const long long Height = std::min(A.Bottom, B.Bottom) - std::max(A.Top, B.Top);
    return Width > 0 && Height > 0 ? Width * Height : 0;
}

// The square of the shortest distance between the two areas (0 where they touch or overlap).
long long DistanceSquared(const TRect& A, const TRect& B) {
    const long long X = std::max({0, A.Left - B.Right, B.Left - A.Right});
    const long long Y = std::max({0, A.Top - B.Bottom, B.Top - A.Bottom});
    return X * X + Y * Y;
}

// How long a side the two areas share where they touch: none when they lie apart or overlap.
int Border(const TRect& A, const TRect& B) {
    const int Along = std::min(A.Bottom, B.Bottom) - std::max(A.Top, B.Top);
    const int Across = std::min(A.Right, B.Right) - std::max(A.Left, B.Left);
    if ((A.Right == B.Left || B.Right == A.Left) && Along > 0)
        return Along;
    if ((A.Bottom == B.Top || B.Bottom == A.Top) && Across > 0)
        return Across;
    return 0;
}

// Where the overlay must be, from what this test knows of the desk, in its physical coordinates:
// the number of the monitor, or nothing where no monitor can be named. Home is the monitor the
// overlay opened on, Last the layout in which home was last on. While home is on, the overlay
// covers it. With home gone, Last is lined up with Now by the monitors on in both, which is sound
// only where those that stayed as they were (place and mode) outnumber those that did not; then
// the monitor nearest to home's last place: the one that overlaps it most, else the closest; of
// those as near, the primary, then the one sharing the longer side with it, then the one higher
// up, then further left.
std::optional<int> ExpectedMonitor(int Home, const TLayout& Last, const TLayout& Now) {
    if (Now.On(Home))
        return Home;
    int Kept = 0, Changed = 0;
    for (const TPhysical& Was : Last.Monitors) {
        const TPhysical* Still = Was.On ? Now.On(Was.Number) : nullptr;
        if (Still)
            ++(Still->X == Was.X && Still->Y == Was.Y && Still->Width == Was.Width && Still->Height == Was.Height
                   ? Kept
                   : Changed);
    }
    if (Kept <= Changed)
        return std::nullopt;
    const TRect WasAt = Last.On(Home)->Area();
    const auto Nearness = [&](const TPhysical& M) {
        const TRect Area = M.Area();
        return std::make_tuple(-Overlap(Area, WasAt), DistanceSquared(Area, WasAt), M.Number == Now.Primary ? 0 : 1,
                               -Border(Area, WasAt), Area.Top, Area.Left);
    };
    const TPhysical* Nearest = nullptr;
    for (const TPhysical& Monitor : Now.Monitors)
        if (Monitor.On && (!Nearest || Nearness(Monitor) < Nearness(*Nearest)))
            Nearest = &Monitor;
    return Nearest->Number;
}

// The overlay's rectangle as text, "hidden" added when it is not shown.
std::string Place(HWND Form) {
    RECT Window{};
    GetWindowRect(Form, &Window);
    return Text({Window.left, Window.top, Window.right, Window.bottom}) + (IsWindowVisible(Form) ? "" : " hidden");
}

// The tag of the last answer to come back from Wine's desktop window (AnswersWithin): an answer
// that comes after its wait ran out carries an older tag and counts for no later question.
ULONG_PTR DesktopAnswered = 0;

void CALLBACK NoteDesktopAnswer(HWND, UINT, ULONG_PTR Tag, LRESULT) { DesktopAnswered = Tag; }

// Whether Wine's desktop window answers a message within Timeout milliseconds (stretched by the
// time scale), with Look called at every poll meanwhile: the test goes on watching the overlay
// while the desktop's thread is behind.
bool DesktopAnswersWithin(DWORD Timeout, const std::function<void()>& Look) {
    static ULONG_PTR Asked = 0;
    const ULONG_PTR Tag = ++Asked;
    if (!SendMessageCallbackA(GetDesktopWindow(), WM_NULL, 0, 0, NoteDesktopAnswer, Tag))
        return false;
    return WaitFor(
        [&] {
            MSG Msg;
            while (PeekMessageA(&Msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&Msg);
            Look();
            return DesktopAnswered == Tag;
        },
        Timeout);
}

// The overlay must cover its monitor within ten of its 50 ms ticks of the system first reporting
// the layout to the test.
const DWORD CoverDeadline = Scaled(500);

class DisplaySequence : public testing::Test {
protected:
    TFakeDwm Dwm;
    std::optional<TTextBox> Box; // the user's program, in the foreground from the start
    std::optional<TOverlayProcess> Overlay;
    HWND Form = nullptr;
    // The rule's own memory: the monitor the overlay opened on, and the layout in which it was last on.
    int Home = 0;
    TLayout HomeLast = StartingLayout;
    bool Changed = false;
    TLayout Last = StartingLayout; // the layout this test set last, or the one it found
    std::string Trail;
    // Every layout the system reported in turn since the last change was made, with the time since
    // then: what Wine shows partway through a change, printed with each step.
    std::string Reports, LastReport;
    LARGE_INTEGER ChangeMade{};
    // The X server refused the last layout Settle set: the display, not Wine, failed.
    bool Refused = false;

    // The overlay as watched through a change, from the moment it was made (Look): every place it
    // took, with the time since then; where it must be (Wanted, each rectangle that counts); when
    // the system first reported the layout to the test, and how long after that the overlay first
    // covered what it must.
    std::vector<RECT> Wanted;
    std::string Places, LastPlace;
    bool Judging = false; // the layout asked for is the one set, and reported
    LARGE_INTEGER ReportedAt{};
    // When the system last began to report it: after a wake, the display went back and again.
    LARGE_INTEGER LastReportedAt{};
    std::optional<double> CoveredAfter;
    bool NeverActive = true;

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

    bool Covers() const {
        RECT Window;
        if (!Form || !GetWindowRect(Form, &Window) || !IsWindowVisible(Form))
            return false;
        return std::any_of(Wanted.begin(), Wanted.end(), [&](const RECT& Want) { return EqualRect(&Window, &Want); });
    }

    // One look at the overlay, at every poll from the moment a change is made.
    void Look() {
        if (!Form)
            return;
        const std::string Now = Place(Form);
        if (Now != LastPlace) {
            char After[32];
            std::snprintf(After, sizeof After, "%.0f ms: ", Milliseconds(ChangeMade));
            Places += std::string("\n    ") + After + Now;
            LastPlace = Now;
        }
        // Never activated: at no look is the foreground a window of the overlay's.
        DWORD Owner = 0;
        if (HWND Foreground = GetForegroundWindow())
            GetWindowThreadProcessId(Foreground, &Owner);
        NeverActive = NeverActive && Owner != Overlay->Id();
        if (Judging && !CoveredAfter && Covers())
            CoveredAfter = Milliseconds(ReportedAt);
    }

    void SetUp() override {
        const std::string Why = WhyNoChangeableDisplay();
        if (!Why.empty())
            GTEST_SKIP() << Why;
    }

    // The layout this test found, also when it failed, reported by the system and taken by Wine's
    // desktop before the next test starts.
    // The cursor is then put on the primary. Wine 8's server keeps the cursor where the last mouse
    // event from X put it, and the X server moves the pointer partway through a change, which Wine
    // reads by the layout before: after the overlay's monitor moved below the primary it held
    // (-1,899), outside the screen once the display was set back. It puts a cursor outside the
    // screen back when the foreground thread's input goes, and crashed doing so when that thread
    // ended by itself, at the test's exit or at wineserver -k, with no request being served.
    void TearDown() override {
        Overlay.reset();
        Form = nullptr;
        if (Changed) {
            EXPECT_TRUE(Settle(StartingLayout)) << "the display was not set back";
            SetCursorPos(Primary.Width / 2, Primary.Height / 2);
        }
    }

    // Sets Layout and waits until the system reports it and Wine's desktop window answers, looking
    // at the overlay all the while; the moment the report was first seen in ReportedAt. The
    // desktop's thread takes each change from the X server and tells Wine's processes, and a
    // window made while it is behind waits for it. Wine 8's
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
    // finds a change for itself, which the system's report shows. So once the layout is reported,
    // a desktop still deaf after two wakes is printed and the test goes on.
    testing::AssertionResult Settle(const TLayout& Layout) {
        Changed = true;
        const std::string Want = Layout.Expected();
        const TLayout Wake = Last.Expected() != Want             ? Last
                             : StartingLayout.Expected() != Want ? StartingLayout
                                                                 : OtherLeftLayout;
        Reports.clear();
        LastReport.clear();
        Places.clear();
        LastPlace.clear();
        CoveredAfter.reset();
        NeverActive = true;
        Judging = false;
        bool Seen = false;
        Refused = false;
        for (int Wakes = 0;; ++Wakes) {
            if (Wakes == 0 && Form)
                Places = "\n    before the change: " + (LastPlace = Place(Form));
            if (!ApplyLayout(XrandrArguments(Layout.Monitors, Layout.Primary))) {
                Refused = true;
                return testing::AssertionFailure() << "xrandr refused " << Want;
            }
            if (Wakes == 0)
                QueryPerformanceCounter(&ChangeMade);
            bool SeenThisTime = false;
            const bool Arrived = WaitFor(
                [&] {
                    const bool Now = Note(Reported()) == Want;
                    if (Now && !Seen)
                        QueryPerformanceCounter(&ReportedAt);
                    if (Now && !SeenThisTime)
                        QueryPerformanceCounter(&LastReportedAt);
                    Seen = Seen || Now;
                    SeenThisTime = SeenThisTime || Now;
                    Judging = Now;
                    Look();
                    return Now;
                },
                5000);
            const bool Answered = Arrived && DesktopAnswersWithin(3000, [this] { Look(); });
            if (Answered || (Arrived && Wakes == 2)) {
                if (!Answered)
                    std::printf("Wine's desktop window still does not answer; the layout is reported, so on\n");
                Last = Layout;
                return testing::AssertionSuccess();
            }
            if (Wakes == 5)
                return testing::AssertionFailure()
                       << "the system reports " + Reported() + "not " + Want << ", woken " << Wakes << " times";
            std::printf("%s; the display goes back and again to wake it\n",
                        Arrived ? "Wine's desktop window did not answer" : "the system did not report the layout");
            Judging = false;
            if (!ApplyLayout(XrandrArguments(Wake.Monitors, Wake.Primary)) || !WaitFor(
                                                                                  [&] {
                                                                                      Look();
                                                                                      return Reported() ==
                                                                                             Wake.Expected();
                                                                                  },
                                                                                  5000))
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
    // checked. Any other layout that is not reported fails, as does one the X server refused.
    void Apply(const TLayout& Layout) {
        const bool PrimarySwitchedOn = !Last.On(Layout.Primary);
        const testing::AssertionResult Settled = Settle(Layout);
        if (!Settled && !Refused && PrimarySwitchedOn && WineMajorVersion() >= 10 && Reported() != Layout.Expected())
            GTEST_SKIP() << "Wine " << WineMajorVersion() << " does not report this layout: " << Settled.message()
                         << "\n"
                         << Trail;
        ASSERT_TRUE(Settled) << Trail << Reports;
    }

    // The first layout, then the overlay started on it: it covers the primary, where it opens,
    // which is its home from then on.
    void Start(const TLayout& Layout) {
        Trail = "start: " + Layout.Expected();
        Apply(Layout);
        if (Stopped())
            return;
        Box.emplace();
        Overlay.emplace();
        Form = Overlay->WaitForWindow("TMainForm");
        ASSERT_NE(Form, nullptr);
        Home = Layout.Primary;
        HomeLast = Layout;
        const std::vector<TMonitor> Listed = Layout.Listed();
        const TMonitor& Opened =
            *std::find_if(Listed.begin(), Listed.end(), [](const TMonitor& M) { return M.Primary; });
        Wanted = {RectOf(Opened)};
        QueryPerformanceCounter(&ChangeMade);
        Places.clear();
        LastPlace.clear();
        NeverActive = true;
        const bool Covered = WaitFor([&] {
            Look();
            return Covers();
        });
        ASSERT_TRUE(Covered) << "started, the overlay lies at " << Place(Form) << ", not on the primary "
                             << Text(Opened.Bounds) << "; " << Trail << Places;
        ASSERT_TRUE(NeverActive) << "started, the overlay took the foreground; " << Trail;
        std::printf("start: covers %s (%s)\n", OutputName(Home).c_str(), Text(Opened.Bounds).c_str());
    }

    // One change: the overlay covers the monitor the rule names within the deadline, never taking
    // the keyboard. Stated, where given, is the monitor the case's author worked out (0: none can be
    // named), which the rule must name too.
    void Step(const TLayout& Layout, const std::string& What, std::optional<int> Stated = std::nullopt) {
        Trail += "\n  " + What + " -> " + Layout.Expected();
        const std::optional<int> Ruled = ExpectedMonitor(Home, HomeLast, Layout);
        if (Stated) {
            ASSERT_EQ(Ruled.value_or(0), *Stated) << "the rule and the row's own answer differ at " << What;
        }
        const std::vector<TMonitor> Listed = Layout.Listed();
        Wanted.clear();
        std::string Named;
        for (const TMonitor& Monitor : Listed)
            if (!Ruled || Monitor.Id == "M" + std::to_string(*Ruled)) {
                Wanted.push_back(RectOf(Monitor));
                Named = OutputName(std::stoi(Monitor.Id.substr(1))) + " " + Text(Monitor.Bounds);
            }
        if (!Ruled)
            Named =
                "any one of the monitors (undefined: home is off, and the monitors on both then and now that stayed as "
                "they were do not outnumber those that moved or changed their mode)";
        if (Layout.On(Home))
            HomeLast = Layout;
        Apply(Layout);
        if (Stopped())
            return;
        ExpectCovers(Named, What);
    }

    static RECT RectOf(const TMonitor& Monitor) {
        return {Monitor.Bounds.Left, Monitor.Bounds.Top, Monitor.Bounds.Right, Monitor.Bounds.Bottom};
    }

    void ExpectCovers(const std::string& Named, const std::string& What) {
        // Past the deadline the test goes on watching, to tell a late overlay from one that stays away.
        if (!CoveredAfter)
            WaitFor([&] {
                Look();
                return CoveredAfter.has_value();
            });
        const std::string Seen = "; it lay" + Places + "\n  after the system first reported the layout at " +
                                 FormatMs(ReportedSince()) + "; " + Trail + Reports;
        if (!CoveredAfter) {
            Note(Reported()); // the report may have moved on since the change settled
            const std::string Before = Place(Form);
            // Which side lost the change: Windows tells every window of each change of the display
            // (WM_DISPLAYCHANGE), Wine of none made outside it, so the overlay looks for itself.
            // Told now, it places itself again from what it sees.
            PostMessageA(Form, WM_DISPLAYCHANGE, 32, 0);
            const bool Told = WaitFor([&] { return Covers(); }, 3000);
            ASSERT_FALSE(Told) << "after " << What << " the overlay lay at " << Before << ", not on " << Named
                               << ", until told of the change (WM_DISPLAYCHANGE): it had stopped looking" << Seen;
            ASSERT_TRUE(Told) << "after " << What << " the overlay lay at " << Before << ", not on " << Named
                              << ", and told of the change (WM_DISPLAYCHANGE) it lies at " << Place(Form)
                              << ": what it sees of the display differs from what the system reports here, or "
                              << "its rule does" << Seen;
        }
        ASSERT_LE(*CoveredAfter, CoverDeadline)
            << "after " << What << " the overlay covered " << Named << " " << FormatMs(*CoveredAfter)
            << " after the system reported the layout, later than the " << CoverDeadline << " ms it has" << Seen;
        // After a wake the overlay followed the display back and again, and has its ten ticks from
        // the last report to cover again; without one, that time has passed already.
        while (!Covers() && Milliseconds(LastReportedAt) <= CoverDeadline) {
            Sleep(10);
            Look();
        }
        Note(Reported()); // a layout reported since, which the overlay may be following, shows here
        ASSERT_TRUE(Covers()) << "after " << What << " the overlay covered " << Named << " and left it: it lies at "
                              << Place(Form) << Seen;
        ASSERT_TRUE(NeverActive) << "after " << What << " the overlay took the foreground; " << Trail;
        std::printf("%s: covers %s at %s, first %.0f ms after the system reported the layout; since the change was "
                    "made, it reported%s\n",
                    What.c_str(), Named.c_str(), Place(Form).c_str(), *CoveredAfter, Reports.c_str());
    }

    // When the system first reported the layout, in ms since the change was made.
    double ReportedSince() const {
        LARGE_INTEGER Frequency;
        QueryPerformanceFrequency(&Frequency);
        return 1000.0 * static_cast<double>(ReportedAt.QuadPart - ChangeMade.QuadPart) /
               static_cast<double>(Frequency.QuadPart);
    }

    static std::string FormatMs(double Ms) {
        char Out[32];
        std::snprintf(Out, sizeof Out, "%.0f ms", Ms);
        return Out;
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
    // Within the screen the display tier's X server is configured for (write_dummy_config's Virtual).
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
// 1920x1080 with a 1280x1024 monitor right of it. Each step is a layout in the desk's own
// coordinates (which no change of the primary moves; a new mode keeps the sides facing the
// primary), with the monitor the overlay must then cover, worked out by hand.
struct TFixedStep {
    TLayout Layout;
    int Covers; // the monitor's number (output DUMMY<number - 1>); 0 where no monitor can be named
};

struct TFixedCase {
    const char* Name;
    std::vector<TFixedStep> Steps; // the first is where the overlay starts
};

void PrintTo(const TFixedCase& Case, std::ostream* Out) { *Out << Case.Name; }

class DisplayFixed : public DisplaySequence, public testing::WithParamInterface<TFixedCase> {};

TEST_P(DisplayFixed, CoversTheMonitorTheRuleNames) {
    const std::vector<TFixedStep>& Steps = GetParam().Steps;
    ASSERT_EQ(Steps.front().Covers, Steps.front().Layout.Primary) << "the overlay opens on the primary";
    Start(Steps.front().Layout);
    for (size_t Number = 1; Number < Steps.size() && !Stopped(); ++Number)
        Step(Steps[Number].Layout, "step " + std::to_string(Number), Steps[Number].Covers);
}

const TPhysical Big = Output(1, 2560, 1440, -640, 0); // the primary's monitor at 2560x1440, left of the other's
const TPhysical Small = Output(1, 1600, 900, 320, 0); // at 1600x900, left of the other's

INSTANTIATE_TEST_SUITE_P(
    Display, DisplayFixed,
    testing::Values(
        // Shrunk this much, its old place overlaps the other monitor more than its own.
        TFixedCase{
            "PrimaryShrinksALot",
            {{{{Primary, OtherRight}, 1}, 1}, {{{Output(1, 1024, 768, 0, 0), Output(2, 1280, 1024, 1024, 0)}, 1}, 1}}},
        // The origin moves to the new primary: the overlay stays on its own monitor.
        TFixedCase{"OtherMadePrimary", {{{{Primary, OtherRight}, 1}, 1}, {{{Primary, OtherRight}, 2}, 1}}},
        // Its own monitor off, then on again beside the other, which stays the primary.
        TFixedCase{"OwnMonitorOffThenOnBeside",
                   {{{{Primary, OtherRight}, 1}, 1},
                    {{{Output(1, 1920, 1080, 0, 0, false), OtherRight}, 2}, 2},
                    {{{Output(1, 1920, 1080, 3200, 0), OtherRight}, 2}, 1}}},
        // Home, no longer the primary, grows; made the primary again, a small monitor is added left
        // of it in the same change as home moves right on the X screen by as much: home stays
        // (0,0)-(2560,1440), the new monitor is (-1024,672)-(0,1440).
        TFixedCase{"MonitorAddedLeftOfGrownHome",
                   {{{{Primary, OtherRight}, 1}, 1},
                    {{{Primary, OtherRight}, 2}, 1},
                    {{{Big, OtherRight}, 2}, 1},
                    {{{Big, OtherRight}, 1}, 1},
                    {{{Big, OtherRight, Output(3, 1024, 768, -1664, 672)}, 1}, 1}}},
        // Home, not the primary, shrinks, then moves below the primary: (0,1024)-(1600,1924).
        TFixedCase{"HomeMovedBelowThePrimary",
                   {{{{Primary, OtherRight}, 1}, 1},
                    {{{Primary, OtherRight}, 2}, 1},
                    {{{Small, OtherRight}, 2}, 1},
                    {{{Output(1, 1600, 900, 1920, 1024), OtherRight}, 2}, 1}}},
        // A third monitor right of the other; then home off and the third made the primary in one
        // change: the other touched home's place, the third lies 1280 px from it, so the other,
        // (-1280,0)-(0,1024).
        TFixedCase{"HomeOffAndAnotherMadePrimary",
                   {{{{Primary, OtherRight}, 1}, 1},
                    {{{Primary, OtherRight, Output(3, 1368, 768, 3200, 0)}, 1}, 1},
                    {{{Output(1, 1920, 1080, 0, 0, false), OtherRight, Output(3, 1368, 768, 3200, 0)}, 3}, 2}}}),
    [](const testing::TestParamInfo<TFixedCase>& Info) { return std::string(Info.param.Name); });

} // namespace
