#include "LinePattern.h"

#include "Graphics.h"

void BuildPattern(TBitmap*& Target) {
    Target = new TBitmap;
    Target->SetWidth(PatternSize);
    Target->SetHeight(PatternSize); // now white, and the only step that can fail
    TCanvas* Canvas = Target->Canvas();
    // Two rows a pass. Lines end at x = PatternSize, which LineTo leaves out, so each covers the
    // full width and no more; the last pass's black line falls on row 4095, outside the bitmap,
    // and is clipped.
    for (int Y = 0; Y < PatternSize;) {
        Canvas->Pen()->SetColor(KeyColor);
        Canvas->MoveTo(0, Y);
        Canvas->LineTo(PatternSize, Y);
        ++Y;
        Canvas->Pen()->SetColor(clBlack);
        Canvas->MoveTo(0, Y);
        Canvas->LineTo(PatternSize, Y);
        ++Y;
    }
}
