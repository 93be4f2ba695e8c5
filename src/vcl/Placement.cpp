#include "Placement.h"

#include <algorithm>
#include <limits>
#include <tuple>

TRect MaximizedBounds(const TRect& Monitor, const TRect& WorkArea, uint32_t Style, uint32_t ExStyle,
                      TFrameMeasure FrameOf) {
    const bool Captioned = (Style & WindowStyle::Caption) == WindowStyle::Caption;
    TRect Area = Captioned || !(Style & WindowStyle::Popup) ? WorkArea : Monitor;
    const TRect Frame = FrameOf(Captioned ? Style & ~WindowStyle::Border : Style, ExStyle);
    Area.Left += Frame.Left;
    Area.Top += Frame.Top;
    Area.Right += Frame.Right;
    Area.Bottom += Frame.Bottom;
    return Area;
}

namespace {

int64_t Width(const TRect& R) { return static_cast<int64_t>(R.Right) - R.Left; }
int64_t Height(const TRect& R) { return static_cast<int64_t>(R.Bottom) - R.Top; }

// How far the two rectangles' spans run together, across and down (negative: a gap between them).
struct TCommon {
    int64_t X, Y;
};

TCommon Common(const TRect& A, const TRect& B) {
    return {std::min<int64_t>(A.Right, B.Right) - std::max<int64_t>(A.Left, B.Left),
            std::min<int64_t>(A.Bottom, B.Bottom) - std::max<int64_t>(A.Top, B.Top)};
}

int64_t Overlap(const TRect& A, const TRect& B) {
    const TCommon Both = Common(A, B);
    return Both.X > 0 && Both.Y > 0 ? Both.X * Both.Y : 0;
}

// The square of the shortest distance between the two rectangles' areas (0 when they touch).
int64_t Distance(const TRect& A, const TRect& B) {
    const int64_t X =
        std::max<int64_t>({0, static_cast<int64_t>(A.Left) - B.Right, static_cast<int64_t>(B.Left) - A.Right});
    const int64_t Y =
        std::max<int64_t>({0, static_cast<int64_t>(A.Top) - B.Bottom, static_cast<int64_t>(B.Top) - A.Bottom});
    return X * X + Y * Y;
}

// The length of the border two rectangles share when they touch along a side (0 otherwise).
int64_t Contact(const TRect& A, const TRect& B) {
    const TCommon Both = Common(A, B);
    if (Both.X == 0 && Both.Y > 0)
        return Both.Y;
    if (Both.Y == 0 && Both.X > 0)
        return Both.X;
    return 0;
}

bool SameSize(const TRect& A, const TRect& B) { return Width(A) == Width(B) && Height(A) == Height(B); }

} // namespace

namespace {

struct TShift {
    int64_t X = 0, Y = 0;
};

bool operator==(const TShift& A, const TShift& B) { return A.X == B.X && A.Y == B.Y; }

TShift ShiftBetween(const TRect& From, const TRect& To) {
    return {static_cast<int64_t>(To.Left) - From.Left, static_cast<int64_t>(To.Top) - From.Top};
}

int64_t Length(const TShift& Shift) { return Shift.X * Shift.X + Shift.Y * Shift.Y; }

// The shifts that keep one of the rectangle's corners where it was: one for a rectangle of the
// same size, up to four for one whose size changed.
std::vector<TShift> CornerShifts(const TRect& Was, const TRect& Is) {
    const int64_t Left = static_cast<int64_t>(Is.Left) - Was.Left, Right = static_cast<int64_t>(Is.Right) - Was.Right;
    const int64_t Top = static_cast<int64_t>(Is.Top) - Was.Top, Bottom = static_cast<int64_t>(Is.Bottom) - Was.Bottom;
    std::vector<TShift> Shifts;
    for (const TShift& Shift : {TShift{Left, Top}, TShift{Right, Top}, TShift{Left, Bottom}, TShift{Right, Bottom}})
        if (std::find(Shifts.begin(), Shifts.end(), Shift) == Shifts.end())
            Shifts.push_back(Shift);
    return Shifts;
}

bool KeepsACorner(const TRect& Was, const TRect& Is, const TShift& Shift) {
    const std::vector<TShift> Shifts = CornerShifts(Was, Is);
    return std::find(Shifts.begin(), Shifts.end(), Shift) != Shifts.end();
}

// How far the layout moved since Seen: the shift that the most monitors in both tell, or none when
// no shift is told by more of them than every other.
TShift LayoutShift(const std::vector<TMonitor>& Seen, const std::vector<TMonitor>& Monitors) {
    std::vector<std::pair<TShift, size_t>> Told;
    for (const TMonitor& Monitor : Monitors) {
        if (Monitor.Id.empty())
            continue;
        const auto Was =
            std::find_if(Seen.begin(), Seen.end(), [&](const TMonitor& Then) { return Then.Id == Monitor.Id; });
        if (Was == Seen.end())
            continue;
        for (const TShift& Shift : CornerShifts(Was->Bounds, Monitor.Bounds)) {
            const auto Entry = std::find_if(Told.begin(), Told.end(), [&](const auto& E) { return E.first == Shift; });
            if (Entry == Told.end())
                Told.emplace_back(Shift, 1);
            else
                ++Entry->second;
        }
    }
    TShift Best;
    size_t BestCount = 0;
    bool Tied = false;
    for (const auto& Entry : Told) {
        if (Entry.second > BestCount) {
            Best = Entry.first;
            BestCount = Entry.second;
            Tied = false;
        } else if (Entry.second == BestCount)
            Tied = true;
    }
    return Tied ? TShift{} : Best;
}

// Shifted, kept within int: a shift is a difference of two coordinates.
TRect Shifted(const TRect& R, const TShift& Shift) {
    const auto Move = [](int Coordinate, int64_t By) {
        return static_cast<int>(
            std::clamp<int64_t>(Coordinate + By, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    return {Move(R.Left, Shift.X), Move(R.Top, Shift.Y), Move(R.Right, Shift.X), Move(R.Bottom, Shift.Y)};
}

} // namespace

size_t CoveredMonitor(const std::vector<TMonitor>& Monitors, const THome& Home) {
    if (!Home.Id.empty())
        for (size_t I = 0; I < Monitors.size(); ++I)
            if (Monitors[I].Id == Home.Id)
                return I;
    const TRect Last = Shifted(Home.Last, LayoutShift(Home.Seen, Monitors));
    // Nearest: more overlap wins, then less distance, then being the primary, then the longer
    // border shared with home, then the place higher up, then further left. Only monitors that share
    // their top-left corner (a change halfway through) could tie on all of that, so the answer never
    // depends on the order the system lists them in otherwise.
    const auto Rank = [&](const TMonitor& Monitor) {
        return std::make_tuple(Overlap(Monitor.Bounds, Last), -Distance(Monitor.Bounds, Last), Monitor.Primary,
                               Contact(Monitor.Bounds, Last), -int64_t{Monitor.Bounds.Top},
                               -int64_t{Monitor.Bounds.Left});
    };
    size_t Best = 0;
    for (size_t I = 1; I < Monitors.size(); ++I)
        if (Rank(Monitors[I]) > Rank(Monitors[Best]))
            Best = I;
    return Best;
}

size_t TMonitorHome::Follow(const std::vector<TMonitor>& Monitors, const TRect& Window) {
    if (!FKnown) {
        const size_t First = CoveredMonitor(Monitors, THome{"", Window, {}});
        FHome = {Monitors[First].Id, Monitors[First].Bounds, Monitors};
        FKnown = true;
        return First;
    }
    const size_t Covered = CoveredMonitor(Monitors, FHome);
    if (!FHome.Id.empty() && Monitors[Covered].Id == FHome.Id) {
        FHome.Last = Monitors[Covered].Bounds;
        FHome.Seen = Monitors;
    }
    return Covered;
}

size_t TMonitorNames::Name(std::vector<TMonitor>& Monitors, const std::string& Keep) {
    constexpr size_t None = static_cast<size_t>(-1);
    // Taken[N]: the index in FSeen whose name monitor N takes; Claimed[S]: FSeen[S] is taken.
    std::vector<size_t> Taken(Monitors.size(), None);
    std::vector<bool> Claimed(FSeen.size(), false);

    // The shift of the whole layout: none, or the one that lines up the most monitors of the last
    // layout with monitors of the same size in this one (a new primary moves every monitor alike).
    // A tie keeps no shift, then the shorter.
    const auto LinedUp = [&](const TShift& Shift) {
        size_t Count = 0;
        for (const TSeen& Seen : FSeen)
            for (const TMonitor& Monitor : Monitors)
                if (Seen.Present && SameSize(Seen.Bounds, Monitor.Bounds) &&
                    ShiftBetween(Seen.Bounds, Monitor.Bounds) == Shift)
                    ++Count;
        return Count;
    };
    TShift Moved;
    size_t MovedCount = LinedUp(Moved);
    for (const TSeen& Seen : FSeen)
        for (const TMonitor& Monitor : Monitors) {
            const TShift Shift = ShiftBetween(Seen.Bounds, Monitor.Bounds);
            if (!Seen.Present || !SameSize(Seen.Bounds, Monitor.Bounds) || Shift == Moved)
                continue;
            const size_t Count = LinedUp(Shift);
            if (Count > MovedCount || (Count == MovedCount && !(Moved == TShift{}) && Length(Shift) < Length(Moved))) {
                Moved = Shift;
                MovedCount = Count;
            }
        }

    // Pairs what is left by Fits, the pairs nearest each other (after the layout's shift) first.
    const auto Pair = [&](bool Present, auto Fits) {
        for (;;) {
            size_t BestSeen = None, BestNew = None;
            int64_t BestApart = 0;
            for (size_t S = 0; S < FSeen.size(); ++S) {
                if (Claimed[S] || FSeen[S].Present != Present)
                    continue;
                for (size_t N = 0; N < Monitors.size(); ++N) {
                    if (Taken[N] != None || !Fits(FSeen[S].Bounds, Monitors[N].Bounds))
                        continue;
                    const TShift Off = ShiftBetween(FSeen[S].Bounds, Monitors[N].Bounds);
                    const int64_t Apart = Length(TShift{Off.X - Moved.X, Off.Y - Moved.Y});
                    if (BestSeen == None || Apart < BestApart) {
                        BestSeen = S;
                        BestNew = N;
                        BestApart = Apart;
                    }
                }
            }
            if (BestSeen == None)
                return;
            Claimed[BestSeen] = true;
            Taken[BestNew] = BestSeen;
        }
    };
    // The monitors of the last layout: lined up by the shift; then of the same size (one moved, or
    // the layout around it changed); then one that kept a corner, after the shift or where it was
    // (its mode changed).
    Pair(true, [&](const TRect& Was, const TRect& Is) { return SameSize(Was, Is) && ShiftBetween(Was, Is) == Moved; });
    Pair(true, [&](const TRect& Was, const TRect& Is) { return SameSize(Was, Is); });
    const auto Named = [&] {
        return static_cast<size_t>(std::count_if(Taken.begin(), Taken.end(), [&](size_t T) { return T != None; }));
    };
    const size_t BySize = Named();
    Pair(true, [&](const TRect& Was, const TRect& Is) { return KeepsACorner(Was, Is, Moved); });
    Pair(true, [&](const TRect& Was, const TRect& Is) { return KeepsACorner(Was, Is, TShift{}); });
    const size_t ByCorner = Named() - BySize;
    // Monitors seen before that: back at a size they had.
    Pair(false, [&](const TRect& Was, const TRect& Is) { return SameSize(Was, Is); });
    const size_t Unsure = Monitors.size() - (Named() - ByCorner);

    for (TSeen& Seen : FSeen)
        Seen.Present = false;
    for (size_t N = 0; N < Monitors.size(); ++N) {
        if (Taken[N] == None) {
            FSeen.push_back({"#" + std::to_string(++FNext), {}, false});
            Taken[N] = FSeen.size() - 1;
        }
        TSeen& Seen = FSeen[Taken[N]];
        Seen.Bounds = Monitors[N].Bounds;
        Seen.Present = true;
        Monitors[N].Id = Seen.Id;
    }
    // Remembered, the monitors that went are few: the oldest is forgotten first, home's never
    // before the others.
    size_t Gone = 0;
    for (const TSeen& Seen : FSeen)
        Gone += Seen.Present ? 0 : 1;
    for (size_t S = 0; S < FSeen.size() && Gone > MaxGone;)
        if (!FSeen[S].Present && FSeen[S].Id != Keep) {
            FSeen.erase(FSeen.begin() + static_cast<std::ptrdiff_t>(S));
            --Gone;
        } else
            ++S;
    return Unsure;
}

size_t TMonitorFollow::Cover(std::vector<TMonitor>& Monitors, const TRect& Window) {
    if (FStates.empty())
        FStates.emplace_back();
    const bool First = !FStates.front().Home.Known();
    // Named from each layout it may follow: whichever knows the most monitors by their sizes, the
    // latest of those that know as many.
    std::vector<TMonitor> Named;
    TState Learnt;
    size_t LeastUnsure = 0;
    for (size_t I = 0; I < FStates.size(); ++I) {
        std::vector<TMonitor> Candidate = Monitors;
        TState State = FStates[I];
        const size_t Unsure = FNamesByPlace ? State.Names.Name(Candidate, State.Home.Home().Id) : 0;
        if (I == 0 || Unsure <= LeastUnsure) {
            Named = std::move(Candidate);
            Learnt = std::move(State);
            LeastUnsure = Unsure;
        }
    }
    Monitors = std::move(Named);
    const size_t Covered = Learnt.Home.Follow(Monitors, Window);
    // Monitors on top of each other are a change halfway through: covered for the moment, and
    // never named from, however long they are listed.
    bool Apart = true;
    for (size_t I = 0; I < Monitors.size(); ++I)
        for (size_t J = I + 1; J < Monitors.size(); ++J)
            Apart = Apart && Overlap(Monitors[I].Bounds, Monitors[J].Bounds) == 0;
    FOnTop = !Apart;
    if (FOnTop)
        return Covered;
    FStates.push_back(std::move(Learnt));
    if (FStates.size() > 1 + MaxUnsettled)
        FStates.erase(FStates.begin() + 1);
    if (First)
        Settle();
    return Covered;
}

void TMonitorFollow::Settle() {
    if (!FOnTop && FStates.size() > 1)
        FStates.erase(FStates.begin(), FStates.end() - 1);
}
