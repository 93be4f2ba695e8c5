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

// The monitor a window belongs on, by its name, and where that monitor lay when last seen.
struct THome {
    std::string Id;
    TRect Last;
};

// Which of Monitors (never empty) a maximized window covers: its home whenever one of them carries
// home's name (not empty), whatever its size and place now and whichever monitor is primary;
// otherwise the monitor nearest to where home last lay: the largest overlap with Home.Last, else the
// shortest distance to it. A tie goes to the primary, then to the monitor sharing the longer border
// with Home.Last, then to the one higher up, then further left: never to the system's order.
size_t CoveredMonitor(const std::vector<TMonitor>& Monitors, const THome& Home);

// A window's home through every change of the display: the monitor it was first placed on.
class TMonitorHome {
public:
    // The index in Monitors (never empty) of the monitor to cover now. The first call makes home
    // the monitor nearest to Window, the window's rectangle as it lies; while home is there, each
    // call notes where it lies now, and while it is gone, home stays where it was last seen, so the
    // window goes back as soon as home returns.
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
// - then one at the same place, after the shift or where it was (its mode changed, its top-left
//   corner kept);
// - then one seen before the last layout, back at the size it had;
// among several, the nearest. Any other monitor gets a new name.
class TMonitorNames {
public:
    // Replaces the names in Monitors by names that follow the monitors from the layout of the last
    // call to this one.
    void Name(std::vector<TMonitor>& Monitors);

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
