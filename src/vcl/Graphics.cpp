#include "Graphics.h"

namespace {

struct TColorIdent {
    const char* Name;
    TColor Color;
};

constexpr TColorIdent ColorIdents[] = {
    {"clBlack", clBlack},     {"clWhite", clWhite}, {"clFuchsia", clFuchsia},
    {"clBtnFace", clBtnFace}, {"clWindowText", clWindowText},
};

} // namespace

COLORREF ColorToRGB(TColor Color) {
    if ((Color & clSystemColor) == clSystemColor)
        return GetSysColor(Color & 0xFF);
    return static_cast<COLORREF>(Color);
}

bool IdentToColor(const std::string& Ident, TColor& Color) {
    for (const TColorIdent& Entry : ColorIdents)
        if (Ident == Entry.Name) {
            Color = Entry.Color;
            return true;
        }
    return false;
}
