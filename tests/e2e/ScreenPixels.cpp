#include "ScreenPixels.h"

#include "LinePattern.h"
#include "Underlay.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

std::vector<COLORREF> CaptureScreen(const RECT& Area) {
    const int Width = Area.right - Area.left, Height = Area.bottom - Area.top;
    HDC Screen = GetDC(nullptr);
    HDC Copy = CreateCompatibleDC(Screen);
    HBITMAP Bitmap = CreateCompatibleBitmap(Screen, Width, Height);
    HGDIOBJ Previous = SelectObject(Copy, Bitmap);
    BitBlt(Copy, 0, 0, Width, Height, Screen, Area.left, Area.top, SRCCOPY);
    std::vector<COLORREF> Pixels;
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            Pixels.push_back(GetPixel(Copy, X, Y));
    SelectObject(Copy, Previous);
    DeleteObject(Bitmap);
    DeleteDC(Copy);
    ReleaseDC(nullptr, Screen);
    return Pixels;
}

namespace {

// The screen pixels in Area that differ from what the running overlay puts there.
std::vector<std::string> WrongPixels(const RECT& Area) {
    const std::vector<COLORREF> Seen = CaptureScreen(Area);
    const COLORREF FormColor = GetSysColor(COLOR_BTNFACE);
    std::vector<std::string> Wrong;
    for (int Y = Area.top; Y < Area.bottom; ++Y)
        for (int X = Area.left; X < Area.right; ++X) {
            const bool InPattern = X < PatternSize && Y < PatternSize;
            const COLORREF Expected = !InPattern                       ? FormColor
                                      : PatternPixel(X, Y) == KeyColor ? TUnderlay::Color
                                                                       : RGB(0, 0, 0);
            const COLORREF Pixel = Seen[static_cast<size_t>((Y - Area.top) * (Area.right - Area.left) + X - Area.left)];
            if (Pixel != Expected) {
                std::ostringstream Text;
                Text << "(" << X << ", " << Y << ") is " << std::hex << Pixel << ", not " << Expected;
                Wrong.push_back(Text.str());
            }
        }
    return Wrong;
}

} // namespace

void ExpectScreenToShowTheOverlay(const RECT& Area) {
    // The first frames may still be on their way (painted, then cut by the colour key): the screen
    // must come to show the pattern.
    std::vector<std::string> Wrong;
    WaitFor([&] { return (Wrong = WrongPixels(Area)).empty(); });
    for (size_t I = 0; I < Wrong.size() && I < 5; ++I)
        ADD_FAILURE() << "screen pixel " << Wrong[I];
    EXPECT_EQ(Wrong.size(), 0u);
}
