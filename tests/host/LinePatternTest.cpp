// The pattern's raster as a definition: the facts the rest of the program relies on.
#include "LinePattern.h"

#include <gtest/gtest.h>

namespace {

// The probed columns are both ends of a row and two near its middle, enough to show a row that
// changes colour partway.
TEST(PatternRaster, HasTheAgreedSizeRowsAndCounts) {
    EXPECT_EQ(PatternSize, 4095) << "4095, not 4096";
    EXPECT_EQ(KeyColor, 0x00FF00FF);
    const struct {
        int Row;
        TColor Expected;
    } Rows[] = {{0, KeyColor}, {1, clBlack}, {2, KeyColor}, {4093, clBlack}, {4094, KeyColor}};
    for (const auto& Row : Rows)
        for (int X : {0, 1, 2047, 4094})
            EXPECT_EQ(PatternPixel(X, Row.Row), Row.Expected) << "at (" << X << ", " << Row.Row << ")";

    long long Key = 0, Black = 0;
    for (int Y = 0; Y < PatternSize; ++Y)
        for (int X = 0; X < PatternSize; ++X) {
            Key += PatternPixel(X, Y) == KeyColor;
            Black += PatternPixel(X, Y) == clBlack;
        }
    // Whole rows give these totals: 2048 * 4095 = 8386560 key pixels and 2047 * 4095 = 8382465
    // black ones, with one key row more because rows 0 and 4094 are both key.
    EXPECT_EQ(Key, 8386560);
    EXPECT_EQ(Black, 8382465);
    EXPECT_EQ(Key + Black, 4095LL * 4095LL) << "no pixel of any other colour";
}

} // namespace
