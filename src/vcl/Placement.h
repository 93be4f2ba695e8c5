// Where the system puts a maximized window, worked out from its monitor's rectangles and its
// styles alone. No system call is made here, so the rule is checked natively, against monitors
// that no test display has (a panel along an edge, a second monitor to the left).
#pragma once

#include <cstdint>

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
