// Which monitor the overlay covers, over layouts and changes made at random: any number of monitors
// up to four, any sizes, any arrangement, the primary anywhere, changed in any order. The seed is
// printed; ROWVEIL_SEED=N replays a run, and a failure names the step and the layout.
#include "Desk.h"
#include "Placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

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

// Any mode from 640x480 to 7680x4320, half the time a common one, so that equal sizes meet. With
// Distinct, never a size the desk had before.
TDesk::TModes AnyModes(bool Distinct) {
    auto Used = std::make_shared<std::vector<std::pair<int, int>>>();
    return [Distinct, Used](int, TDesk::TRandom& Random) {
        static const int Common[][2] = {{640, 480},   {1024, 768},  {1280, 1024}, {1600, 900},
                                        {1920, 1080}, {2560, 1440}, {3840, 2160}, {7680, 4320}};
        const auto Pick = [&](int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Random); };
        for (;;) {
            std::pair<int, int> Mode;
            if (Pick(0, 1)) {
                const auto& Some = Common[Pick(0, 7)];
                Mode = {Some[0], Some[1]};
            } else {
                Mode = {Pick(640, 7680), Pick(480, 4320)};
            }
            if (Distinct && std::find(Used->begin(), Used->end(), Mode) != Used->end())
                continue;
            Used->push_back(Mode);
            return Mode;
        }
    };
}

// The desk's monitors in an order of their own, as a system may list them.
std::vector<TMonitor> Shuffled(TDesk& Desk) {
    std::vector<TMonitor> Listed = Desk.Listed();
    std::shuffle(Listed.begin(), Listed.end(), Desk.Random());
    return Listed;
}

// A window at the system's default place, on one of the monitors; Number is that monitor's.
TRect SomeWindowOn(TDesk& Desk, int& Number) {
    const std::vector<TMonitor> Now = Desk.Listed();
    const TMonitor& On = Now[static_cast<size_t>(Desk.Pick(0, static_cast<int>(Now.size()) - 1))];
    Number = std::stoi(On.Id.substr(1));
    const int Left = On.Bounds.Left + Desk.Pick(0, 100), Top = On.Bounds.Top + Desk.Pick(0, 100);
    return {Left, Top, Left + 320, Top + 200};
}

TRect NoFrame(uint32_t, uint32_t) { return {}; }

constexpr int Layouts = 2000, Steps = 12;

// The rule, over monitors whose names stay with them: the result is a monitor that is there; it is
// home whenever home is there; when home is gone, no monitor overlaps where home last lay more;
// the overlay placed there lies on that monitor.
TEST(HomeMonitor, HoldsOverGeneratedLayouts) {
    const unsigned First = GeneratedSeed();
    std::printf("seed %u (ROWVEIL_SEED=%u replays it)\n", First, First);
    for (unsigned Run = 0; Run < Layouts; ++Run) {
        const unsigned RunSeed = First + Run;
        TDesk Desk(RunSeed, AnyModes(false), {});
        int Home = 0;
        const TRect Window = SomeWindowOn(Desk, Home);
        TMonitorHome Rule;
        TRect HomeLast{};
        std::string Trail = "start: " + Desk.Layout();
        for (int Step = 0; Step <= Steps; ++Step) {
            if (Step > 0)
                Trail += "\n  step " + std::to_string(Step) + ": " + Desk.Change() + " -> " + Desk.Layout();
            const std::vector<TMonitor> Monitors = Shuffled(Desk);
            std::vector<TMonitor> Reversed(Monitors.rbegin(), Monitors.rend());
            TMonitorHome Twin = Rule;
            const size_t Chosen = Rule.Follow(Monitors, Window);
            const std::string Where = "seed " + std::to_string(RunSeed) + ", step " + std::to_string(Step) +
                                      ", home M" + std::to_string(Home) + "\n  " + Trail;
            ASSERT_LT(Chosen, Monitors.size()) << Where;
            // The system lists monitors in an order of its own, which the program cannot know.
            ASSERT_EQ(Reversed[Twin.Follow(Reversed, Window)].Id, Monitors[Chosen].Id)
                << "listed the other way round, another monitor; " << Where;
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

// Home gone, and monitors as near to where it last lay as each other: the tie is settled the same
// way in whatever order the system lists them (a generated run caught it, seed 899334687: two
// monitors touched home's last place and the overlay took the first listed).
struct TTie {
    const char* Name;
    std::vector<TMonitor> After; // home gone: no overlap with its last place, {0,0,1920,1080}
    std::string Expected;
};

void PrintTo(const TTie& Tie, std::ostream* Out) { *Out << Tie.Name; }

class HomeGoneTie : public testing::TestWithParam<TTie> {};

TEST_P(HomeGoneTie, GoesTheSameWayInAnyOrder) {
    const TRect Last{0, 0, 1920, 1080};
    std::vector<TMonitor> After = GetParam().After;
    std::sort(After.begin(), After.end(), [](const TMonitor& A, const TMonitor& B) { return A.Id < B.Id; });
    do {
        TMonitorHome Rule;
        ASSERT_EQ(Rule.Follow({{Last, Last, true, "home"}}, {100, 100, 420, 300}), 0u);
        std::string Order;
        for (const TMonitor& Monitor : After)
            Order += Monitor.Id + " ";
        EXPECT_EQ(After[Rule.Follow(After, {0, 0, 1920, 1080})].Id, GetParam().Expected) << "listed " << Order;
    } while (std::next_permutation(After.begin(), After.end(),
                                   [](const TMonitor& A, const TMonitor& B) { return A.Id < B.Id; }));
}

TMonitor Other(const char* Id, const TRect& Bounds, bool Primary = false) { return {Bounds, Bounds, Primary, Id}; }

INSTANTIATE_TEST_SUITE_P(Cases, HomeGoneTie,
                         testing::Values(
                             // Both touch home's last place: the one that shared the longer border with it.
                             TTie{"LongerBorder",
                                  {Other("far", {5000, 0, 6920, 1080}, true), Other("right", {1920, 0, 3200, 1024}),
                                   Other("below", {0, 1080, 1280, 2104})},
                                  "below"},
                             // Borders of one length: the one higher up.
                             TTie{"HigherUp",
                                  {Other("far", {5000, 0, 6920, 1080}, true), Other("right", {1920, 0, 3200, 1024}),
                                   Other("left", {-1280, 56, 0, 1080})},
                                  "right"},
                             // One length at one height: the one further left.
                             TTie{"FurtherLeft",
                                  {Other("far", {5000, 0, 6920, 1080}, true), Other("right", {1920, 0, 3200, 1024}),
                                   Other("left", {-1280, 0, 0, 1024})},
                                  "left"},
                             // The primary before a longer border.
                             TTie{"Primary",
                                  {Other("right", {1920, 0, 3840, 1080}, true), Other("below", {0, 1080, 1920, 2160}),
                                   Other("far", {-5000, 0, -3080, 1080})},
                                  "right"}),
                         [](const testing::TestParamInfo<TTie>& Info) { return std::string(Info.param.Name); });

// The names that stand in for the system's where it has none that last: over changes one at a
// time, with every mode on the desk a size of its own, each monitor keeps the name it got first.
TEST(MonitorNames, FollowTheMonitorsOverGeneratedChanges) {
    const unsigned First = GeneratedSeed();
    std::printf("seed %u (ROWVEIL_SEED=%u replays it)\n", First, First);
    for (unsigned Run = 0; Run < Layouts; ++Run) {
        const unsigned RunSeed = First + Run;
        TDesk::TLimits Limits;
        Limits.OnInAnotherMode = false;
        TDesk Desk(RunSeed, AnyModes(true), Limits);
        TMonitorNames Names;
        std::vector<std::pair<std::string, std::string>> Known; // physical name, given name
        std::string Trail = "start: " + Desk.Layout();
        for (int Step = 0; Step <= Steps; ++Step) {
            if (Step > 0)
                Trail += "\n  step " + std::to_string(Step) + ": " + Desk.Change() + " -> " + Desk.Layout();
            std::vector<TMonitor> Monitors = Shuffled(Desk);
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

// The display tier drives output N-1 for monitor N, so a desk must number its monitors 1 to
// MaxMonitors, each once, however many it adds and drops; and its primary is a monitor that is on.
// Checked within the display tier's limits, where a monitor that cannot be attached is dropped
// most often.
TEST(GeneratedDesk, NumbersItsMonitorsWithinTheOutputsAndKeepsItsPrimaryOn) {
    const unsigned First = GeneratedSeed();
    std::printf("seed %u (ROWVEIL_SEED=%u replays it)\n", First, First);
    TDesk::TLimits Limits;
    Limits.MaxWidth = 4096;
    Limits.MaxHeight = 2048;
    for (unsigned Run = 0; Run < Layouts; ++Run) {
        const unsigned RunSeed = First + Run;
        TDesk Desk(RunSeed, AnyModes(false), Limits);
        std::string Trail = "start: " + Desk.Layout();
        for (int Step = 0; Step <= 30; ++Step) {
            if (Step > 0)
                Trail += "\n  step " + std::to_string(Step) + ": " + Desk.Change() + " -> " + Desk.Layout();
            std::vector<int> Numbers;
            for (const TPhysical& Monitor : Desk.Monitors())
                Numbers.push_back(Monitor.Number);
            std::sort(Numbers.begin(), Numbers.end());
            const std::string Where =
                "seed " + std::to_string(RunSeed) + ", step " + std::to_string(Step) + "\n  " + Trail;
            for (size_t I = 0; I < Numbers.size(); ++I)
                ASSERT_EQ(Numbers[I], static_cast<int>(I) + 1) << Where;
            ASSERT_TRUE(Desk.Find(Desk.Primary()).On) << "the primary is off; " << Where;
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
        // Back in another mode, its own monitor is known by no name, size or place it had: the overlay
        // stays on the one nearest to where home last lay (seed 3784336346 of the display tier).
        TWineCase{
            "OwnMonitorBackInAnotherMode",
            {{{Full, OtherRight}, 0}, {{{0, 0, 1280, 1024}}, 0}, {{{0, 0, 1280, 1024}, {1280, 0, 2880, 900}}, 0}}},
        // The other monitor off and on: the overlay never leaves its own.
        TWineCase{"OtherOffThenOn", {{{Full, OtherRight}, 0}, {{Full}, 0}, {{Full, {-1280, 0, 0, 1024}}, 0}}}),
    [](const testing::TestParamInfo<TWineCase>& Info) { return std::string(Info.param.Name); });

} // namespace
