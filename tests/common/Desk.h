// Monitors on a desk, changed one step at a time at random, as users change them: a mode, a
// monitor moved, switched off or on, the primary moved, a monitor added. Portable: the host tier
// checks the monitor rules over it, and the display tier drives a real display with it.
#pragma once

#include "Placement.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

// A monitor as it stands on the desk: its own number (1 to the most monitors the desk may have, each
// taken once), its mode and its place in the arrangement, in the desk's own coordinates, which no
// change of the primary moves (the desktop's coordinates put the primary's top-left corner at the
// origin). A monitor keeps its place there until it is moved, switched on again, or moved along by
// a new mode of a monitor beside it.
struct TPhysical {
    int Number = 0;
    int Width = 0, Height = 0;
    int X = 0, Y = 0;
    bool On = true;
    TRect Area() const { return {X, Y, X + Width, Y + Height}; }
};

// The monitors that are on, in desktop coordinates, named "M<number>", in the order given.
inline std::vector<TMonitor> ListedOf(const std::vector<TPhysical>& Monitors, int PrimaryNumber) {
    const TPhysical& Primary =
        *std::find_if(Monitors.begin(), Monitors.end(), [&](const TPhysical& M) { return M.Number == PrimaryNumber; });
    std::vector<TMonitor> Listed;
    for (const TPhysical& Monitor : Monitors) {
        if (!Monitor.On)
            continue;
        TMonitor Seen;
        Seen.Bounds = {Monitor.X - Primary.X, Monitor.Y - Primary.Y, Monitor.X + Monitor.Width - Primary.X,
                       Monitor.Y + Monitor.Height - Primary.Y};
        Seen.WorkArea = Seen.Bounds;
        Seen.WorkArea.Bottom -= 40; // a panel along the foot
        Seen.Primary = Monitor.Number == PrimaryNumber;
        Seen.Id = "M" + std::to_string(Monitor.Number);
        Listed.push_back(Seen);
    }
    return Listed;
}

// The seed a run of generated cases starts from: ROWVEIL_SEED when set (a replay), else a fresh one.
inline unsigned GeneratedSeed() {
    if (const char* Given = std::getenv("ROWVEIL_SEED"); Given && *Given)
        return static_cast<unsigned>(std::strtoul(Given, nullptr, 10));
    return std::random_device{}();
}

class TDesk {
public:
    using TRandom = std::mt19937;
    // A new mode for the monitor of that number (it may stay the same).
    using TModes = std::function<std::pair<int, int>(int Number, TRandom& Random)>;

    struct TLimits {
        int MaxMonitors = 4;
        // The arrangement's extent, both ways (0: none).
        int MaxWidth = 0, MaxHeight = 0;
        // A monitor switched on again may come back in another mode.
        bool OnInAnotherMode = true;
    };

    TDesk(unsigned Seed, TModes Modes, TLimits Limits) : FRandom(Seed), FModes(std::move(Modes)), FLimits(Limits) {
        const int Count = Pick(1, FLimits.MaxMonitors);
        for (int I = 0; I < Count; ++I)
            AddMonitor();
        // Any monitor that is on: one that could not be attached beside the others starts off.
        do
            FPrimary = FMonitors[static_cast<size_t>(Pick(0, static_cast<int>(FMonitors.size()) - 1))].Number;
        while (!Find(FPrimary).On);
    }

    // One change, and what it was.
    std::string Change() {
        for (;;) {
            TPhysical& Some = FMonitors[static_cast<size_t>(Pick(0, static_cast<int>(FMonitors.size()) - 1))];
            const TPhysical Was = Some;
            switch (Pick(0, 5)) {
            case 0: { // a new mode; the monitors beyond it move along
                const std::vector<TPhysical> Before = FMonitors;
                if (Some.On && NewModeMovingAlong(Some))
                    return Describe("mode", Some);
                FMonitors = Before;
                break;
            }
            case 1: // moved beside another
                if (Some.On && OnCount() > 1 && Attach(Some))
                    return Describe("moved", Some);
                Some = Was;
                break;
            case 2: // switched off; the primary passes to another
                if (Some.On && OnCount() > 1) {
                    Some.On = false;
                    if (FPrimary == Some.Number)
                        FPrimary = AnyOn();
                    return Describe("off", Some);
                }
                break;
            case 3: // switched on again, beside another
                if (!Some.On) {
                    if (FLimits.OnInAnotherMode && Pick(0, 2) == 0)
                        NewMode(Some);
                    Some.On = true;
                    if (Attach(Some))
                        return Describe("on", Some);
                    Some = Was;
                }
                break;
            case 4: // made the primary
                if (Some.On && Some.Number != FPrimary) {
                    FPrimary = Some.Number;
                    return Describe("primary", Some);
                }
                break;
            default:
                if (static_cast<int>(FMonitors.size()) < FLimits.MaxMonitors) {
                    AddMonitor();
                    if (FMonitors.back().On)
                        return Describe("added", FMonitors.back());
                    FMonitors.pop_back(); // with its number, which the next monitor added takes
                    --FNumbers;
                }
            }
        }
    }

    const std::vector<TPhysical>& Monitors() const { return FMonitors; }
    int Primary() const { return FPrimary; }
    const TPhysical& Find(int Number) const {
        return *std::find_if(FMonitors.begin(), FMonitors.end(),
                             [&](const TPhysical& M) { return M.Number == Number; });
    }

    // The monitors that are on, in desktop coordinates, named "M<number>", in the desk's order.
    std::vector<TMonitor> Listed() const { return ListedOf(FMonitors, FPrimary); }

    std::string Layout() const {
        std::string Text;
        for (const TMonitor& Monitor : Listed())
            Text += Monitor.Id + " " + std::to_string(Monitor.Bounds.Left) + "," + std::to_string(Monitor.Bounds.Top) +
                    "-" + std::to_string(Monitor.Bounds.Right) + "," + std::to_string(Monitor.Bounds.Bottom) +
                    (Monitor.Primary ? " primary" : "") + "; ";
        return Text;
    }

    int Pick(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(FRandom); }
    TRandom& Random() { return FRandom; }

private:
    bool NewMode(TPhysical& Monitor) {
        const std::pair<int, int> Mode = FModes(Monitor.Number, FRandom);
        const bool Changed = Mode.first != Monitor.Width || Mode.second != Monitor.Height;
        Monitor.Width = Mode.first;
        Monitor.Height = Mode.second;
        return Changed;
    }

    // A new mode for Monitor, much as Windows arranges it: the monitor keeps its sides that face
    // the primary (the primary its top and left sides), so that the primary stays where it is, and
    // every monitor that lies wholly beyond the side that moves moves with it by as much (those
    // beside it stay beside it; one beyond it elsewhere moves too, which Windows might not do). False when the mode
    // stays the same, or when the arrangement no longer fits (monitors on top of each other, or past the limits).
    bool NewModeMovingAlong(TPhysical& Monitor) {
        const TPhysical Was = Monitor;
        if (!NewMode(Monitor))
            return false;
        const int GrownX = Monitor.Width - Was.Width, GrownY = Monitor.Height - Was.Height;
        const TPhysical Primary = Find(FPrimary);
        const bool Leftward = Monitor.Number != FPrimary && Was.X + Was.Width <= Primary.X;
        const bool Upward = Monitor.Number != FPrimary && Was.Y + Was.Height <= Primary.Y;
        if (Leftward)
            Monitor.X -= GrownX;
        if (Upward)
            Monitor.Y -= GrownY;
        for (TPhysical& Other : FMonitors) {
            if (!Other.On || Other.Number == Monitor.Number)
                continue;
            if (Leftward ? Other.X + Other.Width <= Was.X : Other.X >= Was.X + Was.Width)
                Other.X += Leftward ? -GrownX : GrownX;
            if (Upward ? Other.Y + Other.Height <= Was.Y : Other.Y >= Was.Y + Was.Height)
                Other.Y += Upward ? -GrownY : GrownY;
        }
        for (const TPhysical& Other : FMonitors)
            if (Other.On && !Fits(Other))
                return false;
        return true;
    }

    void AddMonitor() {
        TPhysical Monitor;
        Monitor.Number = ++FNumbers;
        NewMode(Monitor);
        FMonitors.push_back(Monitor);
        if (OnCount() > 1 && !Attach(FMonitors.back()))
            FMonitors.back().On = false;
    }

    // Puts Monitor beside another monitor that is on, touching it along a side, overlapping none,
    // within the limits.
    bool Attach(TPhysical& Monitor) {
        for (int Try = 0; Try < 100; ++Try) {
            const TPhysical& Other = FMonitors[static_cast<size_t>(Pick(0, static_cast<int>(FMonitors.size()) - 1))];
            if (!Other.On || Other.Number == Monitor.Number)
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
        int Left = Monitor.X, Top = Monitor.Y, Right = Monitor.X + Monitor.Width, Bottom = Monitor.Y + Monitor.Height;
        for (const TPhysical& Other : FMonitors) {
            if (!Other.On || Other.Number == Monitor.Number)
                continue;
            const TRect A = Other.Area(), B = Monitor.Area();
            if (std::max(A.Left, B.Left) < std::min(A.Right, B.Right) &&
                std::max(A.Top, B.Top) < std::min(A.Bottom, B.Bottom))
                return false;
            Left = std::min(Left, A.Left);
            Top = std::min(Top, A.Top);
            Right = std::max(Right, A.Right);
            Bottom = std::max(Bottom, A.Bottom);
        }
        return (!FLimits.MaxWidth || Right - Left <= FLimits.MaxWidth) &&
               (!FLimits.MaxHeight || Bottom - Top <= FLimits.MaxHeight);
    }

    int OnCount() const {
        return static_cast<int>(
            std::count_if(FMonitors.begin(), FMonitors.end(), [](const TPhysical& M) { return M.On; }));
    }

    int AnyOn() const {
        return std::find_if(FMonitors.begin(), FMonitors.end(), [](const TPhysical& M) { return M.On; })->Number;
    }

    static std::string Describe(const char* What, const TPhysical& Monitor) {
        return std::string(What) + " M" + std::to_string(Monitor.Number) + " (" + std::to_string(Monitor.Width) + "x" +
               std::to_string(Monitor.Height) + ")";
    }

    TRandom FRandom;
    TModes FModes;
    TLimits FLimits;
    std::vector<TPhysical> FMonitors;
    int FPrimary = 0;
    int FNumbers = 0;
};
