// Which monitor a maximized window covers as the display changes, and where on it the system puts
// the window, worked out from the monitors as data and the window's styles alone. No system call is
// made here, so the rules are checked natively, against monitors and changes that no test display
// has (a panel along an edge, monitors above and left of the primary, any layout at random).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

inline bool operator==(const TRect& A, const TRect& B) {
    return A.Left == B.Left && A.Top == B.Top && A.Right == B.Right && A.Bottom == B.Bottom;
}

// The style bits the rule reads, with the system's values (Forms.cpp holds them to its headers).
namespace WindowStyle {
constexpr uint32_t Popup = 0x80000000u;
constexpr uint32_t Border = 0x00800000u;
constexpr uint32_t Caption = 0x00C00000u; // a border and a dialog frame together
} // namespace WindowStyle

// The frame the system draws around a client area for these styles, as the offsets of the window's
// edges from the client's (left and top zero or less).
using TFrameMeasure = TRect (*)(uint32_t Style, uint32_t ExStyle);

// A captioned or overlapped window fills its monitor's work area, anything else (a borderless
// popup such as the overlay) the whole monitor; a frame lies just outside that area, the caption's
// own border not counted.
TRect MaximizedBounds(const TRect& Monitor, const TRect& WorkArea, uint32_t Style, uint32_t ExStyle,
                      TFrameMeasure FrameOf);

// A monitor as the system reports it: its rectangle and work area in desktop coordinates, whether
// it is the primary, and a name that stays with the physical monitor across changes of the display
// (empty when there is none).
struct TMonitor {
    TRect Bounds, WorkArea;
    bool Primary = false;
    std::string Id;
};

// The monitor a window belongs on, by its name, where that monitor lay when last seen, and every
// monitor as it lay then: the frame that place is in. The system's coordinates put the primary's
// top-left corner at the origin, so they move whenever the primary changes or a monitor comes in
// left of or above it; the monitors seen with home tell how far.
struct THome {
    std::string Id;
    TRect Last;
    std::vector<TMonitor> Seen;
};

// Which of Monitors (never empty) a maximized window covers: its home whenever one of them carries
// home's name (not empty), whatever its size and place now and whichever monitor is primary;
// otherwise the monitor nearest to where home last lay, lined up with Monitors: the largest overlap
// with that place, else the shortest distance to it. A tie goes to the primary, then to the monitor
// sharing the longer border with that place, then to the one higher up, then further left: never to
// the system's order.
// Lining up: each monitor of Home.Seen that is among Monitors by name tells a shift, from where it
// lay to where it lies: the one that keeps its corners, or, for one whose mode changed, one for each
// corner it may have kept; the shift that most of them tell is the layout's. When no shift is told by
// more monitors than every other (none is in both, or they disagree as many against as many), home's
// last place is taken where it lay, in the system's coordinates as they are now.
size_t CoveredMonitor(const std::vector<TMonitor>& Monitors, const THome& Home);

// A window's home through every change of the display: the monitor it was first placed on.
class TMonitorHome {
public:
    // The index in Monitors (never empty) of the monitor to cover now. The first call makes home
    // the monitor nearest to Window, the window's rectangle as it lies; while home is there, each
    // call notes where it and the others lie now, and while it is gone, home stays where it was last
    // seen, so the window goes back as soon as home returns.
    size_t Follow(const std::vector<TMonitor>& Monitors, const TRect& Window);
    bool Known() const { return FKnown; }
    const THome& Home() const { return FHome; }

private:
    bool FKnown = false;
    THome FHome;
};

// Names that follow the physical monitors where the system's own do not. Wine names a monitor by
// its place in its list, the primary first (its device names, device interface paths and display
// configuration's targets alike), so there a name passes to another monitor when the primary
// changes or a monitor goes. One change of the display (a mode, the primary, a monitor moved,
// switched off or on) keeps most of what tells monitors apart, and each monitor of a new layout takes
// the name of one of the last layout:
// - the layout as a whole may have moved (a new primary moves the coordinates' origin, and every
//   monitor with it): by the shift that lines up the most monitors with one of the same size, none
//   when that ties; those lined up keep their names;
// - then a monitor of the same size (it moved, or the layout around it changed);
// - then one that kept a corner, after the shift or where it was: its mode changed, and the system
//   kept the sides facing the primary (the primary itself keeps its top-left corner, a monitor left
//   of it its right side, one above it its bottom side);
// - then one seen before the last layout, back at the size it had;
// among several, the nearest. Any other monitor gets a new name.
class TMonitorNames {
public:
    // Replaces the names in Monitors by names that follow the monitors from the layout of the last
    // call to this one. The record of a monitor that went is kept for a while, so that it is known
    // again when it comes back; Keep's is never the first forgotten. Returns how many of Monitors
    // were not known by their size (lined up, of the same size, or back at a size they had): the
    // fewer, the likelier the names are right.
    size_t Name(std::vector<TMonitor>& Monitors, const std::string& Keep = {});

private:
    static constexpr size_t MaxGone = 8;
    struct TSeen {
        std::string Id;
        TRect Bounds;
        bool Present = false;
    };
    std::vector<TSeen> FSeen;
    unsigned FNext = 0;
};

// Which monitor a maximized window covers as the system lists the monitors, through a layout the
// system reports only while it settles. Wine 8 was seen to report, for 32 to 95 ms after the primary
// was switched to another monitor, the new primary at the old one's size: named from that, home's
// name would pass to the wrong monitor for good. So a layout is covered at once, and what it teaches
// is kept apart until the caller has seen it hold (Settle). A layout is named from the last that
// settled and from each covered since, and the names that know the most monitors by their sizes are
// taken, the latest of those that know as many: a passing layout explains the one after it worse
// than the layouts before it do (the new primary seems to change its mode), while a user's quick
// changes leave the latest names at least as sure. A layout with monitors on top of each other is
// never named from, and settles nothing: Wine 8 was seen to list, while the primary was switched off
// and another made the primary, the old primary still at the origin with the new one there too, for
// about 160 ms, and for over a second in an emulated machine, past any wait that would not delay
// every other change as long. Windows lists no such layout (monitors that show the same picture
// are one monitor to it). The first layout that is not one counts at once: nothing before it could
// tell better.
class TMonitorFollow {
public:
    // NamesByPlace: the system names monitors by their place (Wine), and TMonitorNames names them
    // instead; otherwise the system's names follow the monitors themselves.
    explicit TMonitorFollow(bool NamesByPlace) : FNamesByPlace(NamesByPlace) {}
    // The index in Monitors (never empty) of the monitor to cover; where the system's names go by
    // place, Monitors' names are replaced by names that follow the monitors.
    size_t Cover(std::vector<TMonitor>& Monitors, const TRect& Window);
    // The layout of the last Cover has held: its names and where home lay count from now on, and
    // the layouts before it are of no more account; unless its monitors lie on top of each other.
    void Settle();

private:
    struct TState {
        TMonitorNames Names;
        TMonitorHome Home;
    };
    // Layouts covered since the last that settled, kept to name from: a few changes in a row.
    static constexpr size_t MaxUnsettled = 4;

    bool FNamesByPlace;
    // What the last layout that settled taught, then what each covered since did, oldest first.
    std::vector<TState> FStates;
    // The monitors of the last layout covered lie on top of each other.
    bool FOnTop = false;
};
