// Which monitor the overlay covers, over layouts and changes made at random: any number of monitors
// up to four, any sizes, any arrangement, the primary anywhere, changed in any order. The seed is
// printed; ROWVEIL_SEED=N replays a run, and a failure names the step and the layout.
#include "Placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A monitor as it is on the desk: its own name, its mode and its place in the arrangement (the
// desktop's coordinates put the primary's top-left corner at the origin).
struct TPhysical {
    int Name = 0;
    int Width = 0, Height = 0;
    int X = 0, Y = 0;
    bool On = true;
    TRect Area() const { return {X, Y, X + Width, Y + Height}; }
};

bool Overlaps(const TRect& A, const TRect& B) {
    return std::max(A.Left, B.Left) < std::min(A.Right, B.Right) &&
           std::max(A.Top, B.Top) < std::min(A.Bottom, B.Bottom);
}

long long OverlapArea(const TRect& A, const TRect& B) {
    const long long X = std::min(A.Right, B.Right) - std::max(A.Left, B.Left);
    const long long Y = std::min(A.Bottom, B.Bottom) - std::max(A.Top, B.Top);
    return X > 0 && Y > 0 ? X * Y : 0;
}

std::string Text(const TRect& R) {
    std::ostringstream Out;
    Out << R.Left << "," << R.Top << "-" << R.Right << "," << R.Bottom;
    return Out.str();
}

unsigned Seed() {
    if (const char* Given = std::getenv("ROWVEIL_SEED"))
        return static_cast<unsigned>(std::strtoul(Given, nullptr, 10));
    return std::random_device{}();
}

// Desks changed one step at a time, at random.
class TDesk {
public:
    explicit TDesk(unsigned Seed, bool DistinctSizes) : FRandom(Seed), FDistinct(DistinctSizes) {
        const int Count = Pick(1, 4);
        for (int I = 0; I < Count; ++I)
            AddMonitor();
        FPrimary = FMonitors[static_cast<size_t>(Pick(0, Count - 1))].Name;
    }

    // One change: a mode, a monitor moved, switched off or on, the primary moved, a new monitor.
    // Returns what it did.
    std::string Change() {
        for (;;) {
            TPhysical& Some = FMonitors[static_cast<size_t>(Pick(0, static_cast<int>(FMonitors.size()) - 1))];
            switch (Pick(0, 5)) {
            case 0: { // a new mode, the top-left corner kept
                const TPhysical Was = Some;
                if (!Some.On)
                    break;
                NewSize(Some);
                if (Fits(Some))
                    return Describe("mode", Some);
                Some = Was;
                break;
            }
            case 1: // moved beside another
                if (Some.On && OnCount() > 1 && Attach(Some))
                    return Describe("moved", Some);
                break;
            case 2: // switched off; the primary passes to another
                if (Some.On && OnCount() > 1) {
                    Some.On = false;
                    if (FPrimary == Some.Name)
                        FPrimary = AnyOn();
                    return Describe("off", Some);
                }
                break;
            case 3: // switched on again, at the mode it had or (unless sizes stay apart) another
                if (!Some.On) {
                    if (!FDistinct && Pick(0, 2) == 0)
                        NewSize(Some);
                    Some.On = true;
                    if (Attach(Some))
                        return Describe("on", Some);
                    Some.On = false;
                }
                break;
            case 4: // the primary moved to it
                if (Some.On && Some.Name != FPrimary) {
                    FPrimary = Some.Name;
                    return Describe("primary", Some);
                }
                break;
            default:
                if (FMonitors.size() < 4) {
                    AddMonitor();
                    return Describe("added", FMonitors.back());
                }
            }
        }
    }

    // The monitors as the system lists them, in desktop coordinates, in an order of its own.
    std::vector<TMonitor> Listed(bool Shuffled) {
        const TPhysical& Primary = Find(FPrimary);
        std::vector<TMonitor> Listed;
        for (const TPhysical& Monitor : FMonitors) {
            if (!Monitor.On)
                continue;
            TMonitor Seen;
            Seen.Bounds = {Monitor.X - Primary.X, Monitor.Y - Primary.Y, Monitor.X + Monitor.Width - Primary.X,
                           Monitor.Y + Monitor.Height - Primary.Y};
            Seen.WorkArea = Seen.Bounds;
            Seen.WorkArea.Bottom -= 40; // a panel along the foot
            Seen.Primary = Monitor.Name == FPrimary;
            Seen.Id = "M" + std::to_string(Monitor.Name);
            Listed.push_back(Seen);
        }
        if (Shuffled)
            std::shuffle(Listed.begin(), Listed.end(), FRandom);
        return Listed;
    }

    const TPhysical& Find(int Name) const {
        return *std::find_if(FMonitors.begin(), FMonitors.end(), [&](const TPhysical& M) { return M.Name == Name; });
    }

    // A window at the system's default place, somewhere on one monitor that is on.
    TRect SomeWindowOn(int& Name) {
        std::vector<TMonitor> Now = Listed(false);
        const TMonitor& On = Now[static_cast<size_t>(Pick(0, static_cast<int>(Now.size()) - 1))];
        Name = std::stoi(On.Id.substr(1));
        const int Left = On.Bounds.Left + Pick(0, 100), Top = On.Bounds.Top + Pick(0, 100);
        return {Left, Top, Left + 320, Top + 200};
    }

    std::string Layout() {
        std::string Text_;
        for (const TMonitor& Monitor : Listed(false))
            Text_ += Monitor.Id + " " + Text(Monitor.Bounds) + (Monitor.Primary ? " primary" : "") + "; ";
        return Text_;
    }

private:
    int Pick(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(FRandom); }

    void NewSize(TPhysical& Monitor) {
        // Half the time a common mode, so that equal sizes meet; else any from 640x480 to 7680x4320.
        static const int Common[][2] = {{640, 480},   {1024, 768},  {1280, 1024}, {1600, 900},
                                        {1920, 1080}, {2560, 1440}, {3840, 2160}, {7680, 4320}};
        for (;;) {
            if (Pick(0, 1)) {
                const auto& Mode = Common[Pick(0, 7)];
                Monitor.Width = Mode[0];
                Monitor.Height = Mode[1];
            } else {
                Monitor.Width = Pick(640, 7680);
                Monitor.Height = Pick(480, 4320);
            }
            if (!FDistinct ||
                std::find(FSizes.begin(), FSizes.end(), std::make_pair(Monitor.Width, Monitor.Height)) == FSizes.end())
                break;
        }
        FSizes.emplace_back(Monitor.Width, Monitor.Height);
    }

    void AddMonitor() {
        TPhysical Monitor;
        Monitor.Name = ++FNames;
        NewSize(Monitor);
        FMonitors.push_back(Monitor);
        if (OnCount() == 1 || !Attach(FMonitors.back()))
            FMonitors.back().On = OnCount() == 1;
    }

    // Puts Monitor beside another monitor that is on, touching it along a side, overlapping none.
    bool Attach(TPhysical& Monitor) {
        for (int Try = 0; Try < 50; ++Try) {
            const TPhysical& Other = FMonitors[static_cast<size_t>(Pick(0, static_cast<int>(FMonitors.size()) - 1))];
            if (!Other.On || Other.Name == Monitor.Name)
                continue;
            switch (Pick(0, 3)) {
            case 0:
                Monitor.X = Other.X - Monitor.Width;
                Monitor.Y = Other.Y + Pick(-Monitor.Height + 1, Other.Height - 1);
                break;
            case 1:
                Monitor.X = Other.X + Other.Width;
                Monitor.Y = Other.Y + Pick(-Monitor.Height + 1, Other.Height - 1);
                break;
            case 2:
                Monitor.Y = Other.Y - Monitor.Height;
                Monitor.X = Other.X + Pick(-Monitor.Width + 1, Other.Width - 1);
                break;
            default:
                Monitor.Y = Other.Y + Other.Height;
                Monitor.X = Other.X + Pick(-Monitor.Width + 1, Other.Width - 1);
            }
            if (Fits(Monitor))
                return true;
        }
        return false;
    }

    bool Fits(const TPhysical& Monitor) const {
        for (const TPhysical& Other : FMonitors)
            if (Other.On && Other.Name != Monitor.Name && Overlaps(Other.Area(), Monitor.Area()))
                return false;
        return true;
    }

    int OnCount() const {
        return static_cast<int>(
            std::count_if(FMonitors.begin(), FMonitors.end(), [](const TPhysical& M) { return M.On; }));
    }

    int AnyOn() const {
        return std::find_if(FMonitors.begin(), FMonitors.end(), [](const TPhysical& M) { return M.On; })->Name;
    }

    std::string Describe(const char* What, const TPhysical& Monitor) const {
        return std::string(What) + " M" + std::to_string(Monitor.Name) + " (" + std::to_string(Monitor.Width) + "x" +
               std::to_string(Monitor.Height) + ")";
    }

    std::mt19937 FRandom;
    bool FDistinct;
    std::vector<TPhysical> FMonitors;
    std::vector<std::pair<int, int>> FSizes;
    int FPrimary = 0;
    int FNames = 0;
};

TRect NoFrame(uint32_t, uint32_t) { return {}; }

constexpr int Layouts = 2000, Steps = 12;

// The rule, over monitors whose names stay with them: the result is a monitor that is there; it is
// home whenever home is there; when home is gone, no monitor overlaps where home last lay more;
// the overlay placed there lies on that monitor.
TEST(HomeMonitor, HoldsOverGeneratedLayouts) {
    const unsigned First = Seed();
    std::printf("seed %u (ROWVEIL_SEED=%u replays it)\n", First, First);
    for (unsigned Run = 0; Run < Layouts; ++Run) {
        const unsigned RunSeed = First + Run;
        TDesk Desk(RunSeed, false);
        int Home = 0;
        const TRect Window = Desk.SomeWindowOn(Home);
        TMonitorHome Rule;
        TRect HomeLast{};
        std::string Trail = "start: " + Desk.Layout();
        for (int Step = 0; Step <= Steps; ++Step) {
            if (Step > 0)
                Trail += "\n  step " + std::to_string(Step) + ": " + Desk.Change() + " -> " + Desk.Layout();
            const std::vector<TMonitor> Monitors = Desk.Listed(true);
            const size_t Chosen = Rule.Follow(Monitors, Window);
            const std::string Where = "seed " + std::to_string(RunSeed) + ", step " + std::to_string(Step) +
                                      ", home M" + std::to_string(Home) + "\n  " + Trail;
            ASSERT_LT(Chosen, Monitors.size()) << Where;
            const TMonitor& Covered = Monitors[Chosen];
            const bool HomeOn = Desk.Find(Home).On;
            if (HomeOn) {
                ASSERT_EQ(Covered.Id, "M" + std::to_string(Home)) << Where;
                HomeLast = Covered.Bounds;
            } else {
                for (const TMonitor& Other : Monitors)
                    ASSERT_LE(OverlapArea(Other.Bounds, HomeLast), OverlapArea(Covered.Bounds, HomeLast))
                        << Other.Id << " overlaps home's last place " << Text(HomeLast) << " more than " << Covered.Id
                        << "; " << Where;
            }
            const TRect Placed = MaximizedBounds(Covered.Bounds, Covered.WorkArea, WindowStyle::Popup, 0, NoFrame);
            ASSERT_TRUE(Placed.Left >= Covered.Bounds.Left && Placed.Top >= Covered.Bounds.Top &&
                        Placed.Right <= Covered.Bounds.Right && Placed.Bottom <= Covered.Bounds.Bottom &&
                        Placed.Left < Placed.Right && Placed.Top < Placed.Bottom)
                << Text(Placed) << " is not on " << Text(Covered.Bounds) << "; " << Where;
        }
    }
}

// The names that stand in for the system's where it has none that last: over changes one at a
// time, with every mode on the desk a size of its own, each monitor keeps the name it got first.
TEST(MonitorNames, FollowTheMonitorsOverGeneratedChanges) {
    const unsigned First = Seed();
    std::printf("seed %u (ROWVEIL_SEED=%u replays it)\n", First, First);
    for (unsigned Run = 0; Run < Layouts; ++Run) {
        const unsigned RunSeed = First + Run;
        TDesk Desk(RunSeed, true);
        TMonitorNames Names;
        std::vector<std::pair<std::string, std::string>> Known; // physical name, given name
        std::string Trail = "start: " + Desk.Layout();
        for (int Step = 0; Step <= Steps; ++Step) {
            if (Step > 0)
                Trail += "\n  step " + std::to_string(Step) + ": " + Desk.Change() + " -> " + Desk.Layout();
            std::vector<TMonitor> Monitors = Desk.Listed(true);
            std::vector<std::string> Physical;
            for (TMonitor& Monitor : Monitors) {
                Physical.push_back(Monitor.Id);
                Monitor.Id = "\\\\.\\DISPLAY" + std::to_string(Physical.size()); // a name by place, as Wine's
            }
            Names.Name(Monitors);
            for (size_t I = 0; I < Monitors.size(); ++I) {
                auto Entry =
                    std::find_if(Known.begin(), Known.end(), [&](const auto& E) { return E.first == Physical[I]; });
                if (Entry == Known.end()) {
                    for (const auto& E : Known)
                        ASSERT_NE(E.second, Monitors[I].Id)
                            << Physical[I] << " got the name of " << E.first << "; seed " << RunSeed << ", step "
                            << Step << "\n  " << Trail;
                    Known.emplace_back(Physical[I], Monitors[I].Id);
                } else {
                    ASSERT_EQ(Monitors[I].Id, Entry->second)
                        << Physical[I] << " was renamed; seed " << RunSeed << ", step " << Step << "\n  " << Trail;
                }
            }
        }
    }
}

} // namespace

namespace {

// Layouts as Wine lists them: by place, the primary first, named by that place alone.
struct TListed {
    std::vector<TRect> Monitors; // the first is the primary
    size_t Expected;             // the one that is home, or nearest to it
};

struct TWineCase {
    const char* Name;
    std::vector<TListed> Steps; // the first: the overlay is first placed, on the first listed
};

void PrintTo(const TWineCase& Case, std::ostream* Out) { *Out << Case.Name; }

class HomeUnderPlaceNames : public testing::TestWithParam<TWineCase> {};

// The program's way where the system's names go by place: names that follow the monitors, then the
// rule.
TEST_P(HomeUnderPlaceNames, CoversItsOwnMonitor) {
    TMonitorNames Names;
    TMonitorHome Home;
    for (size_t Step = 0; Step < GetParam().Steps.size(); ++Step) {
        const TListed& Listed = GetParam().Steps[Step];
        std::vector<TMonitor> Monitors;
        for (const TRect& Bounds : Listed.Monitors)
            Monitors.push_back(
                {Bounds, Bounds, Monitors.empty(), "\\\\.\\DISPLAY" + std::to_string(Monitors.size() + 1)});
        Names.Name(Monitors);
        const TRect Window{100, 100, 420, 300};
        EXPECT_EQ(Home.Follow(Monitors, Window), Listed.Expected) << "step " << Step;
    }
}

constexpr TRect Full{0, 0, 1920, 1080}, OtherRight{1920, 0, 3200, 1024};

INSTANTIATE_TEST_SUITE_P(
    Cases, HomeUnderPlaceNames,
    testing::Values(
        // The primary set from 1920x1080 to 1024x768: its old place overlaps the other more.
        TWineCase{"PrimaryShrinks", {{{Full, OtherRight}, 0}, {{{0, 0, 1024, 768}, {1024, 0, 2304, 1024}}, 0}}},
        TWineCase{"PrimaryShrinksOtherStays", {{{Full, OtherRight}, 0}, {{{0, 0, 1024, 768}, OtherRight}, 0}}},
        // A program sets the primary to the other's mode: two monitors of one size.
        TWineCase{"PrimaryTakesTheOthersMode",
                  {{{Full, OtherRight}, 0}, {{{0, 0, 1280, 1024}, {1280, 0, 2560, 1024}}, 0}}},
        // The other made primary: the origin moves to it, and Wine lists it first.
        TWineCase{"OtherMadePrimary", {{{Full, OtherRight}, 0}, {{{0, 0, 1280, 1024}, {-1920, 0, 0, 1080}}, 1}}},
        TWineCase{"OtherOfTheSameModeMadePrimary",
                  {{{Full, {1920, 0, 3840, 1080}}, 0}, {{{0, 0, 1920, 1080}, {-1920, 0, 0, 1080}}, 1}}},
        // Its own monitor off, then on again beside the other, not as the primary.
        TWineCase{
            "OwnMonitorOffThenOnBeside",
            {{{Full, OtherRight}, 0}, {{{0, 0, 1280, 1024}}, 0}, {{{0, 0, 1280, 1024}, {1280, 0, 3200, 1080}}, 1}}},
        TWineCase{"OwnMonitorOffThenOnLeft",
                  {{{Full, OtherRight}, 0}, {{{0, 0, 1280, 1024}}, 0}, {{{0, 0, 1280, 1024}, {-1920, 0, 0, 1080}}, 1}}},
        // The other monitor off and on: the overlay never leaves its own.
        TWineCase{"OtherOffThenOn", {{{Full, OtherRight}, 0}, {{Full}, 0}, {{Full, {-1280, 0, 0, 1024}}, 0}}}),
    [](const testing::TestParamInfo<TWineCase>& Info) { return std::string(Info.param.Name); });

} // namespace
