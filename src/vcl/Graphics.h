// Colours. A TColor is either an RGB COLORREF (0x00BBGGRR) or, with the high byte 0xFF, one of
// the system's colours by its COLOR_ index, resolved only when it is used.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

using TColor = int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000);
constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE;
constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;

COLORREF ColorToRGB(TColor Color);

// The colour a stored identifier such as clBtnFace names; false when it names none.
bool IdentToColor(const std::string& Ident, TColor& Color);

// A font as the stored form describes it. The program draws no text, so nothing realises it.
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };

struct TFont {
    int Charset = DEFAULT_CHARSET;
    TColor Color = clWindowText;
    int Height = -11;
    std::string Name = "Tahoma";
    unsigned Style = 0; // bits 1 << TFontStyle
};
