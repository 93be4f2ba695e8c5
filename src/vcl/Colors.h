// Colours. A TColor is either an RGB COLORREF (0x00BBGGRR) or, with the high byte 0xFF, one of
// the system's colours by its COLOR_ index, resolved only when it is used. Portable, so the
// program's pure definitions (the line pattern's raster) can use the same names on any host.
#pragma once

#include <cstdint>

using TColor = int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000);
constexpr TColor clBtnFace = clSystemColor | 15;   // COLOR_BTNFACE
constexpr TColor clWindowText = clSystemColor | 8; // COLOR_WINDOWTEXT
