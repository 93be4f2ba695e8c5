// Where a maximized window goes, for monitors the test displays cannot show: a panel along an
// edge (so the work area is smaller than the monitor), and a monitor left of the primary.
#include "Placement.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

constexpr uint32_t DialogFrame = 0x00400000u, ThickFrame = 0x00040000u, ClientEdge = 0x00000200u;

// A stand-in for the system's frame measure, each kind of edge a width of its own, so that a rule
// measuring the wrong styles lands somewhere else: a border 1, a dialog frame 2, a sizing frame 4,
// a client edge 8, a caption bar 16 more on top.
TRect FakeFrame(uint32_t Style, uint32_t ExStyle) {
    int Edge = 0;
    if (Style & WindowStyle::Border)
        Edge += 1;
    if (Style & DialogFrame)
        Edge += 2;
    if (Style & ThickFrame)
        Edge += 4;
    if (ExStyle & ClientEdge)
        Edge += 8;
    const int Bar = (Style & WindowStyle::Caption) == WindowStyle::Caption ? 16 : 0;
    return {-Edge, -Edge - Bar, Edge, Edge};
}

struct TPlacementCase {
    const char* Name;
    TRect Monitor, WorkArea;
    uint32_t Style, ExStyle;
    TRect Expected;
};

void PrintTo(const TPlacementCase& Case, std::ostream* Out) { *Out << Case.Name; }

class MaximizedPlacement : public testing::TestWithParam<TPlacementCase> {};

TEST_P(MaximizedPlacement, LiesWhereTheSystemPutsIt) {
    const TPlacementCase& Case = GetParam();
    const TRect Seen = MaximizedBounds(Case.Monitor, Case.WorkArea, Case.Style, Case.ExStyle, FakeFrame);
    EXPECT_TRUE(Seen == Case.Expected) << Seen.Left << "," << Seen.Top << " - " << Seen.Right << "," << Seen.Bottom;
}

// The primary with a 40-pixel panel at its foot, and a monitor to its left with one on its right.
constexpr TRect Primary{0, 0, 1920, 1080}, PrimaryWork{0, 0, 1920, 1040};
constexpr TRect Left{-1280, 0, 0, 1024}, LeftWork{-1280, 0, -60, 1024};
constexpr uint32_t Sizeable = WindowStyle::Caption | ThickFrame;

INSTANTIATE_TEST_SUITE_P(
    Cases, MaximizedPlacement,
    testing::Values(
        // The overlay: the whole monitor, the panel included, wherever the monitor lies.
        TPlacementCase{"BorderlessPopup", Primary, PrimaryWork, WindowStyle::Popup, 0, Primary},
        TPlacementCase{"BorderlessPopupOnTheLeft", Left, LeftWork, WindowStyle::Popup, 0, Left},
        // A popup's frame lies outside the monitor, its border counted, as are extended edges.
        TPlacementCase{"PopupWithBorderAndEdge",
                       Primary,
                       PrimaryWork,
                       WindowStyle::Popup | WindowStyle::Border,
                       ClientEdge,
                       {-9, -9, 1929, 1089}},
        // A captioned window: the work area, the frame outside it but not the caption's border,
        // so its caption bar is not measured either.
        TPlacementCase{"CaptionedSizeable", Primary, PrimaryWork, Sizeable, 0, {-6, -6, 1926, 1046}},
        TPlacementCase{
            "CaptionedPopup", Left, LeftWork, WindowStyle::Popup | WindowStyle::Caption, 0, {-1282, -2, -58, 1026}},
        // An overlapped window without a caption: still the work area.
        TPlacementCase{"OverlappedWithoutCaption", Primary, PrimaryWork, ThickFrame, 0, {-4, -4, 1924, 1044}}),
    [](const testing::TestParamInfo<TPlacementCase>& Info) { return std::string(Info.param.Name); });

} // namespace
