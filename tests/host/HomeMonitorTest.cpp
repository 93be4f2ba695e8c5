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

// The frame a sizing border puts around a captioned window's client area, 6 pixels all round: a
// captioned window, unlike the overlay, fills its monitor's work area with its frame outside it.
TRect SizingFrame(uint32_t, uint32_t) { return {-6, -6, 6, 6}; }
constexpr uint32_t Captioned = WindowStyle::Caption | 0x00040000u; // and a sizing frame

long long Distance2(const TRect& A, const TRect& B) {
    const long long X =
        std::max({0LL, static_cast<long long>(A.Left) - B.Right, static_cast<long long>(B.Left) - A.Right});
    const long long Y =
        std::max({0LL, static_cast<long long>(A.Top) - B.Bottom, static_cast<long long>(B.Top) - A.Bottom});
    return X * X + Y * Y;
}

long long Border(const TRect& A, const TRect& B) {
    const long long X = std::min(A.Right, B.Right) - std::max(A.Left, B.Left);
    const long long Y = std::min(A.Bottom, B.Bottom) - std::max(A.Top, B.Top);
    return X == 0 && Y > 0 ? Y : Y == 0 && X > 0 ? X : 0;
}

// Where the overlay belongs, worked out from the desk's own model of where each monitor stands,
// which no change of the primary moves and where switching a monitor off moves no other: home while
// it is on; while it is gone, the monitor nearest to where home stood when last on (most overlap,
// then least distance, then the primary, the longer shared border, higher up, further left). The
// overlay sees only the system's coordinates, which move with the primary; it can line them up with
// the layout it last saw home in only by the monitors in both, so the answer is the model's only
// when most of those still stand where they stood, in the same mode.
class TWhereHomeIs {
public:
    TWhereHomeIs(const TDesk& Desk, int Home) : FHome(Home), FSeen(Desk.Monitors()) {}

    // The number of the monitor to cover, or 0 when the desk's changes leave it open.
    int Expected(const TDesk& Desk) {
        if (Desk.Find(FHome).On) {
            FSeen = Desk.Monitors();
            return FHome;
        }
        int Still = 0, Others = 0;
        for (const TPhysical& Then : FSeen)
            for (const TPhysical& Now : Desk.Monitors())
                if (Then.On && Now.On && Then.Number == Now.Number)
                    ++(Then.Area() == Now.Area() ? Still : Others);
        if (Still <= Others)
            return 0;
        const TRect Last =
            std::find_if(FSeen.begin(), FSeen.end(), [&](const TPhysical& M) { return M.Number == FHome; })->Area();
        const auto Rank = [&](const TPhysical& M) {
            return std::make_tuple(OverlapArea(M.Area(), Last), -Distance2(M.Area(), Last), M.Number == Desk.Primary(),
                                   Border(M.Area(), Last), -M.Y, -M.X);
        };
        const TPhysical* Best = nullptr;
        for (const TPhysical& M : Desk.Monitors())
            if (M.On && (!Best || Rank(M) > Rank(*Best)))
                Best = &M;
        return Best->Number;
    }

    // What the model saw last of home and the others, for a failure's message.
    std::string Seen() const {
        std::string Text;
        for (const TPhysical& M : FSeen)
            if (M.On)
                Text += "M" + std::to_string(M.Number) + " " + ::Text(M.Area()) + "; ";
        return Text;
    }

private:
    int FHome;
    std::vector<TPhysical> FSeen;
};

// The desk's next change, and the layout after it, for the trail a failure prints.
std::string Changed(TDesk& Desk, int Step) {
    const std::string What = Desk.Change();
    return "\n  step " + std::to_string(Step) + ": " + What + " -> " + Desk.Layout();
}

constexpr int Layouts = 2000, Steps = 12;

// The rule, over monitors whose names stay with them (as Windows' do): the overlay covers home
// whenever home is on, and otherwise the monitor the desk's own model names; in any order the
// system lists them; placed on it as a captioned window would be, in its work area. The model
// leaves some steps open (see TWhereHomeIs): there the overlay must still cover a monitor that is
// there, the same in any order.
TEST(HomeMonitor, HoldsOverGeneratedLayouts) {
    const unsigned First = GeneratedSeed();
    std::printf("seed %u (ROWVEIL_SEED=%u replays it)\n", First, First);
    int Judged = 0, GoneJudged = 0, Open = 0;
    for (unsigned Run = 0; Run < Layouts; ++Run) {
        const unsigned RunSeed = First + Run;
        TDesk Desk(RunSeed, AnyModes(false), {});
        int Home = 0;
        const TRect Window = SomeWindowOn(Desk, Home);
        TWhereHomeIs Model(Desk, Home);
        TMonitorHome Rule;
        std::string Trail = "start: " + Desk.Layout();
        for (int Step = 0; Step <= Steps; ++Step) {
            if (Step > 0)
                Trail += Changed(Desk, Step);
            const std::vector<TMonitor> Monitors = Shuffled(Desk);
            std::vector<TMonitor> Reversed(Monitors.rbegin(), Monitors.rend());
            TMonitorHome Twin = Rule;
            const TMonitor& Covered = Monitors.at(Rule.Follow(Monitors, Window));
            const int Expected = Model.Expected(Desk);
            const std::string Where = "seed " + std::to_string(RunSeed) + ", step " + std::to_string(Step) +
                                      ", home M" + std::to_string(Home) + "\n  " + Trail +
                                      "\n  home last seen with: " + Model.Seen();
            // The system lists monitors in an order of its own, which the program cannot know.
            ASSERT_EQ(Reversed.at(Twin.Follow(Reversed, Window)).Id, Covered.Id)
                << "listed the other way round, another monitor; " << Where;
            if (Expected == 0) {
                ++Open;
                continue;
            }
            ++Judged;
            GoneJudged += Expected == Home ? 0 : 1;
            ASSERT_EQ(Covered.Id, "M" + std::to_string(Expected)) << Where;
            const TRect Work = Desk.Find(Expected).Area();
            const TRect Placed = MaximizedBounds(Covered.Bounds, Covered.WorkArea, Captioned, 0, SizingFrame);
            const TMonitor& Want = *std::find_if(Monitors.begin(), Monitors.end(), [&](const TMonitor& M) {
                return M.Id == "M" + std::to_string(Expected);
            });
            const TRect Fits{Want.Bounds.Left - 6, Want.Bounds.Top - 6, Want.Bounds.Right + 6,
                             Want.Bounds.Bottom - 40 + 6};
            ASSERT_TRUE(Placed == Fits) << Text(Placed) << " is not " << Text(Fits) << ", the work area of M"
                                        << Expected << " (" << Text(Work) << " on the desk) and its frame; " << Where;
        }
    }
    std::printf("%d steps judged by the model (%d with home gone), %d left open by it\n", Judged, GoneJudged, Open);
    EXPECT_GT(GoneJudged, Layouts) << "the model judged too few steps with home gone to say much";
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

// Home gone, and the layout's shift since home was last seen not told by the monitors: the rule takes
// home's last place where it lay, in the system's coordinates as they are now (whose origin is the
// primary's top-left corner), and covers the monitor nearest to it there.
struct TFrameCase {
    const char* Name;
    std::vector<TMonitor> Before; // home, "H", among them
    std::vector<TMonitor> After;  // home gone
    std::string Expected;
};

void PrintTo(const TFrameCase& Case, std::ostream* Out) { *Out << Case.Name; }

class HomeGoneUnalignedFrame : public testing::TestWithParam<TFrameCase> {};

TEST_P(HomeGoneUnalignedFrame, TakesHomesPlaceInTheSystemsCoordinates) {
    TMonitorHome Rule;
    const std::vector<TMonitor>& Before = GetParam().Before;
    ASSERT_EQ(Before[Rule.Follow(Before, {100, 100, 420, 300})].Id, "H");
    const std::vector<TMonitor>& After = GetParam().After;
    EXPECT_EQ(After[Rule.Follow(After, {})].Id, GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HomeGoneUnalignedFrame,
    testing::Values(
        // A, made the primary, tells a shift of -1920,0; B, moved from below home to left of A,
        // another: one against one. Lined up by A, home's place would be B's; as it lay, A overlaps it.
        TFrameCase{"MonitorsDisagree",
                   {Other("H", {0, 0, 1920, 1080}, true), Other("A", {1920, 0, 3200, 1024}),
                    Other("B", {0, 1080, 1920, 2160})},
                   {Other("A", {0, 0, 1280, 1024}, true), Other("B", {-1920, 0, 0, 1080})},
                   "A"},
        // Every monitor new (another dock): Z overlaps home's place more than the primary does.
        TFrameCase{"NoMonitorInBoth",
                   {Other("H", {0, 0, 1920, 1080}, true), Other("X", {1920, 0, 3200, 1024})},
                   {Other("Y", {0, 0, 800, 600}, true), Other("Z", {800, 0, 2720, 1080})},
                   "Z"}),
    [](const testing::TestParamInfo<TFrameCase>& Info) { return std::string(Info.param.Name); });

// Under names by place, a monitor that went is known again by its size while its record lasts. Many
// other monitors coming and going while home is gone must not wear home's record out first.
TEST(MonitorNames, KeepHomesRecordPastManyOthersGone) {
    TMonitorFollow Follow(true);
    const TRect Window{100, 100, 420, 300};
    const auto Cover = [&](std::vector<TRect> Layout) {
        std::vector<TMonitor> Monitors;
        for (const TRect& Bounds : Layout)
            Monitors.push_back(
                {Bounds, Bounds, Monitors.empty(), "\\\\.\\DISPLAY" + std::to_string(Monitors.size() + 1)});
        const size_t Covered = Follow.Cover(Monitors, Window);
        Follow.Settle();
        return Covered;
    };
    const TRect Alone{0, 0, 1280, 1024};
    ASSERT_EQ(Cover({{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}}), 0u);
    ASSERT_EQ(Cover({Alone}), 0u);
    for (int Guest = 0; Guest < 12; ++Guest) {
        Cover({Alone, {1280, 0, 1280 + 800 + 16 * Guest, 600}});
        Cover({Alone});
    }
    EXPECT_EQ(Cover({Alone, {1280, 0, 3200, 1080}}), 1u) << "home came back at its size, and was not known again";
}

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
                Trail += Changed(Desk, Step);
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

// Listed as Wine lists them: the primary first, each named by its place in the list alone; Physical
// gets each one's own name ("M<number>"), in the same order.
std::vector<TMonitor> ListedByPlace(TDesk& Desk, std::vector<std::string>& Physical) {
    std::vector<TMonitor> Monitors = Shuffled(Desk);
    std::stable_partition(Monitors.begin(), Monitors.end(), [](const TMonitor& M) { return M.Primary; });
    Physical.clear();
    for (TMonitor& Monitor : Monitors) {
        Physical.push_back(Monitor.Id);
        Monitor.Id = "\\\\.\\DISPLAY" + std::to_string(Physical.size());
    }
    return Monitors;
}

// The whole way the program goes where the system's names go by place, over generated changes: names
// that follow the monitors, the home rule over them, and names that settle only once a layout has
// held. After half of the changes of the primary, the system first reports a layout in passing, as
// Wine 8 was seen to: the new primary at the old one's size at the origin, or, when the primary was
// switched off, the old one still there beside the new layout; the program covers it, and the layout
// after it must be judged as if it had never come. A third of the changes come before the layout
// before them has held. Every mode on the desk is a size of its
// own, and a monitor comes back in the mode it had, so the names can follow the monitors.
TEST(HomeMonitor, HoldsUnderNamesByPlaceThroughLayoutsReportedInPassing) {
    const unsigned First = GeneratedSeed();
    std::printf("seed %u (ROWVEIL_SEED=%u replays it)\n", First, First);
    int Passing = 0;
    for (unsigned Run = 0; Run < Layouts; ++Run) {
        const unsigned RunSeed = First + Run;
        TDesk::TLimits Limits;
        Limits.OnInAnotherMode = false;
        TDesk Desk(RunSeed, AnyModes(true), Limits);
        int Home = 0;
        const TRect Window = SomeWindowOn(Desk, Home);
        TWhereHomeIs Model(Desk, Home);
        TMonitorFollow Follow(true);
        std::vector<std::string> Physical;
        std::string Trail = "start: " + Desk.Layout();
        for (int Step = 0; Step <= Steps; ++Step) {
            if (Step > 0) {
                const TPhysical Before = Desk.Find(Desk.Primary());
                Trail += Changed(Desk, Step);
                if (Desk.Primary() != Before.Number && Desk.Pick(0, 1)) {
                    std::vector<TMonitor> InPassing = ListedByPlace(Desk, Physical);
                    const bool Halfway = !Desk.Find(Before.Number).On && Desk.Pick(0, 1);
                    if (Halfway) {
                        // Halfway: the old primary, switched off, still listed at the origin.
                        InPassing.front().Primary = false;
                        InPassing.insert(InPassing.begin(), TMonitor{{0, 0, Before.Width, Before.Height},
                                                                     {0, 0, Before.Width, Before.Height},
                                                                     true,
                                                                     "\\\\.\\DISPLAY0"});
                        Trail += " (first in passing: the old primary still at " + Text(InPassing.front().Bounds) + ")";
                    } else {
                        InPassing.front().Bounds = InPassing.front().WorkArea = {0, 0, Before.Width, Before.Height};
                        Trail += " (first in passing: the primary " + Text(InPassing.front().Bounds) + ")";
                    }
                    Follow.Cover(InPassing, Window);
                    ++Passing;
                    // A halfway layout may hold long enough to settle (in the emulated guest, over a
                    // second): it must teach nothing all the same.
                    if (Halfway && Desk.Pick(0, 1)) {
                        Trail += " (and held)";
                        Follow.Settle();
                    }
                }
            }
            std::vector<TMonitor> Monitors = ListedByPlace(Desk, Physical);
            const size_t Covered = Follow.Cover(Monitors, Window);
            // A third of the changes come before the layout has held: the next is judged unsettled.
            if (Desk.Pick(0, 2) == 0)
                Trail += " (the next change comes before this layout settles)";
            else
                Follow.Settle();
            const int Expected = Model.Expected(Desk);
            if (Expected == 0)
                continue;
            ASSERT_EQ(Physical.at(Covered), "M" + std::to_string(Expected))
                << "seed " << RunSeed << ", step " << Step << ", home M" << Home << "\n  " << Trail
                << "\n  home last seen with: " << Model.Seen();
        }
    }
    EXPECT_GT(Passing, Layouts / 4) << "too few layouts reported in passing to say much";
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
                Trail += Changed(Desk, Step);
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
    // A layout the system reports only while it settles, gone before the program's names settle.
    bool Passing = false;
};

struct TWineCase {
    const char* Name;
    std::vector<TListed> Steps; // the first: the overlay is first placed, on the first listed
};

void PrintTo(const TWineCase& Case, std::ostream* Out) { *Out << Case.Name; }

class HomeUnderPlaceNames : public testing::TestWithParam<TWineCase> {};

// The program's way where the system's names go by place: names that follow the monitors, then the
// rule; each layout settles before the next comes, but for one the system reports only in passing.
TEST_P(HomeUnderPlaceNames, CoversItsOwnMonitor) {
    TMonitorFollow Follow(true);
    for (size_t Step = 0; Step < GetParam().Steps.size(); ++Step) {
        const TListed& Listed = GetParam().Steps[Step];
        std::vector<TMonitor> Monitors;
        for (const TRect& Bounds : Listed.Monitors)
            Monitors.push_back(
                {Bounds, Bounds, Monitors.empty(), "\\\\.\\DISPLAY" + std::to_string(Monitors.size() + 1)});
        const TRect Window{100, 100, 420, 300};
        const size_t Covered = Follow.Cover(Monitors, Window);
        if (Listed.Passing)
            continue; // what it covers meanwhile is of no account: the right one comes within a tick
        EXPECT_EQ(Covered, Listed.Expected) << "step " << Step;
        Follow.Settle();
    }
}

constexpr TRect Full{0, 0, 1920, 1080}, OtherRight{1920, 0, 3200, 1024}, OtherLeft{-1920, 0, 0, 1080};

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
        TWineCase{"OtherOffThenOn", {{{Full, OtherRight}, 0}, {{Full}, 0}, {{Full, {-1280, 0, 0, 1024}}, 0}}},
        // Its own monitor, left of the primary, in a new mode: it keeps its right side against the
        // primary, not its top-left corner. Then it is made the primary again, and a third monitor
        // comes in left of it, which moves the coordinates' origin (as the display tier drives
        // DUMMY0..2: the lines stayed on DUMMY2 from then on).
        TWineCase{"SequenceA",
                  {{{Full, OtherRight}, 0},
                   {{{0, 0, 1280, 1024}, OtherLeft}, 1},
                   {{{0, 0, 1280, 1024}, {-2560, 0, 0, 1440}}, 1},
                   {{{0, 0, 2560, 1440}, {2560, 0, 3840, 1024}}, 0},
                   {{{0, 0, 2560, 1440}, {2560, 0, 3840, 1024}, {-1024, 672, 0, 1440}}, 0}}},
        // The same new mode, then its monitor moved below the primary (the lines went to the primary).
        TWineCase{"SequenceB",
                  {{{Full, OtherRight}, 0},
                   {{{0, 0, 1280, 1024}, OtherLeft}, 1},
                   {{{0, 0, 1280, 1024}, {-1600, 0, 0, 900}}, 1},
                   {{{0, 0, 1280, 1024}, {0, 1024, 1600, 1924}}, 1}}},
        // The other made primary, reported first with the old primary's size at the origin (Wine 8,
        // in 3 of 8 runs, for 32 to 95 ms): its own monitor stays its own.
        TWineCase{"PrimaryMovedReportedInPassing",
                  {{{Full, OtherRight}, 0},
                   {{Full, OtherLeft}, 0, true},
                   {{{0, 0, 1280, 1024}, OtherLeft}, 1},
                   {{{0, 0, 1280, 1024}, {-1600, 0, 0, 900}}, 1}}},
        // Its monitor, the primary, switched off, listed for a moment still at the origin with the new
        // primary there too (Wine 8, seed 2986829219 of the display tier, step 30): the lines go to
        // the monitor nearest to where it was, not to the one that overlapped it halfway.
        TWineCase{"OwnPrimaryOffListedHalfway",
                  {{{{0, 0, 1280, 800}, {-400, 811, 1280, 1861}, {1280, 607, 2080, 1207}}, 0},
                   {{{0, 0, 1280, 800}, {0, 0, 1680, 1050}, {1680, -204, 2480, 396}}, 0, true},
                   {{{0, 0, 1680, 1050}, {1680, -204, 2480, 396}}, 1}}},
        // The same halfway layout, held long enough to settle (in the emulated guest it was listed
        // for 1,169 ms, from 282 ms into the change of the display row HomeOffAndAnotherMadePrimary):
        // it still teaches nothing, and the lines go to the monitor that touched theirs, not to the
        // new primary that lay on top of it halfway.
        TWineCase{"OwnPrimaryOffListedHalfwayThatHolds",
                  {{{Full, OtherRight}, 0},
                   {{Full, OtherRight, {3200, 0, 4568, 768}}, 0},
                   {{Full, {0, 0, 1368, 768}, OtherRight}, 0},
                   {{{0, 0, 1368, 768}, {-1280, 0, 0, 1024}}, 1}}},
        // Its monitor, the primary, switched off, and the one furthest right made the primary (a
        // laptop leaving its dock): the lines go to the monitor that touched it, not to the new
        // primary 1,280 px away.
        TWineCase{"OwnPrimaryOffFurthestMadePrimary",
                  {{{Full, OtherRight, {3200, 0, 4568, 768}}, 0}, {{{0, 0, 1368, 768}, {-1280, 0, 0, 1024}}, 1}}}),
    [](const testing::TestParamInfo<TWineCase>& Info) { return std::string(Info.param.Name); });

} // namespace
