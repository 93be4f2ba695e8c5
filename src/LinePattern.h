// The line pattern: a fixed raster of PatternSize x PatternSize pixels whose even rows are
// KeyColor (left out of the layered window entirely) and whose odd rows are black.
#pragma once

#include "Colors.h"

// 4095, not 4096: the width and height of the raster and the end point of every line.
constexpr int PatternSize = 4095;
constexpr TColor KeyColor = clFuchsia;

// The raster itself, pixel by pixel (0 <= X, Y < PatternSize): it depends on the row alone.
constexpr TColor PatternPixel(int /*X*/, int Y) { return Y % 2 == 0 ? KeyColor : clBlack; }

class TBitmap;

// Renders the raster into a new screen-compatible bitmap with one-pixel lines. The bitmap is
// stored into Target before it is sized, so when the device bitmap cannot be made, Target holds
// the empty bitmap and the failure propagates.
void BuildPattern(TBitmap*& Target);
