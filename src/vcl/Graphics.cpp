/*
 * Draws lines and bitmaps through GDI and turns stored colour values and identifiers into usable
 * ones. A canvas gets its device context either from SetHandle or, for a bitmap's canvas, from
 * CreateHandle the first time Handle is called. Pen changes only raise a counter; the GDI pen is
 * made when a line is drawn. A bitmap owns both its device bitmap and the canvas that has it
 * selected, so the canvas is always destroyed first.
 */
#include "Graphics.h"

#include "Controls.h"

namespace {

struct TColorIdent {
    const char* Name;
    TColor Color;
};

constexpr TColorIdent ColorIdents[] = {
    {"clBlack", clBlack},     {"clWhite", clWhite},           {"clFuchsia", clFuchsia},
    {"clBtnFace", clBtnFace}, {"clWindowText", clWindowText},
};

} // namespace

COLORREF ColorToRGB(TColor Color) {
    // A system colour carries its index in the low byte: clBtnFace gives COLOR_BTNFACE, 15, to
    // look up. Any other value is already a COLORREF.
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

// ---------------------------------------------------------------------------------------------
// TPen, TCanvas

void TPen::SetColor(TColor Value) {
    if (FColor != Value) {
        FColor = Value;
        ++FChanges;
    }
}

TCanvas::~TCanvas() { SetHandle(nullptr); }

HDC TCanvas::Handle() {
    if (!FHandle)
        CreateHandle();
    return FHandle;
}

void TCanvas::SetHandle(HDC DC) {
    if (DC == FHandle)
        return;
    if (FHandle && FOriginalPen)
        SelectObject(FHandle, FOriginalPen); // the pen must leave the DC before it can be deleted
    if (FRealizedPen)
        DeleteObject(FRealizedPen);
    FRealizedPen = nullptr;
    FOriginalPen = nullptr;
    FHandle = DC;
}

void TCanvas::RealizePen() {
    // The pen is remade only when its change count differs from the one noted at the last
    // realisation, or after SetHandle has dropped it.
    if (FRealizedPen && FRealizedChanges == FPen.FChanges)
        return;
    LOGPEN Logical{PS_SOLID, {FPen.Width(), 0}, ColorToRGB(FPen.Color())};
    HPEN Pen = CreatePenIndirect(&Logical);
    HGDIOBJ Previous = SelectObject(Handle(), Pen);
    // Only the first selection returns the context's own pen; later ones return the pen realised
    // before, which is deleted below once the new one has replaced it.
    if (!FOriginalPen)
        FOriginalPen = Previous;
    if (FRealizedPen)
        DeleteObject(FRealizedPen);
    FRealizedPen = Pen;
    FRealizedChanges = FPen.FChanges;
    SetROP2(FHandle, R2_COPYPEN);
}

void TCanvas::MoveTo(int X, int Y) { MoveToEx(Handle(), X, Y, nullptr); }

void TCanvas::LineTo(int X, int Y) {
    RealizePen();
    ::LineTo(FHandle, X, Y);
}

void TCanvas::Draw(int X, int Y, TBitmap* Graphic) {
    if (!Graphic || Graphic->Empty())
        return;
    const int W = Graphic->Width(), H = Graphic->Height();
    StretchBlt(Handle(), X, Y, W, H, Graphic->Canvas()->Handle(), 0, 0, W, H, CopyMode);
}

// ---------------------------------------------------------------------------------------------
// TBitmap

class TBitmap::TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(HBITMAP Bitmap) : FBitmap(Bitmap) {}
    ~TBitmapCanvas() override {
        if (HDC DC = FMemoryDC) {
            // Done while the memory DC still exists, so that the pen can be taken out of it; the
            // base destructor then finds no handle and does nothing.
            SetHandle(nullptr);
            SelectObject(DC, FOriginalBitmap);
            DeleteDC(DC);
        }
    }

protected:
    void CreateHandle() override {
        FMemoryDC = CreateCompatibleDC(nullptr);
        if (!FMemoryDC)
            RaiseOutOfResources();
        if (FBitmap)
            FOriginalBitmap = SelectObject(FMemoryDC, FBitmap);
        SetHandle(FMemoryDC);
    }

private:
    HBITMAP FBitmap;
    HDC FMemoryDC = nullptr;
    HGDIOBJ FOriginalBitmap = nullptr;
};

HBITMAP(WINAPI* TBitmap::CreateDeviceBitmap)(HDC, int, int) = CreateCompatibleBitmap;

TBitmap::~TBitmap() {
    delete FCanvas;
    if (FHandle)
        DeleteObject(FHandle);
}

TCanvas* TBitmap::Canvas() {
    // The canvas keeps the bitmap handle of this moment, so a change of size deletes it and
    // pointers obtained earlier no longer hold.
    if (!FCanvas)
        FCanvas = new TBitmapCanvas(FHandle);
    return FCanvas;
}

void TBitmap::Resize(int NewWidth, int NewHeight) {
    if (NewWidth == FWidth && NewHeight == FHeight)
        return;
    HBITMAP Made = nullptr;
    // With either size zero there is no bitmap, but the sizes are still stored: from empty,
    // SetWidth(10) records 10 by 0, and SetHeight(20) then makes 10 by 20. Old pixels are not
    // carried over.
    if (NewWidth > 0 && NewHeight > 0) {
        HDC Screen = GetDC(nullptr);
        Made = CreateDeviceBitmap(Screen, NewWidth, NewHeight);
        // Saved at once, since the calls that follow may overwrite the thread's last error.
        const DWORD Error = GetLastError();
        if (Made) {
            HDC Fill = CreateCompatibleDC(Screen);
            HGDIOBJ Previous = SelectObject(Fill, Made);
            PatBlt(Fill, 0, 0, NewWidth, NewHeight, WHITENESS);
            SelectObject(Fill, Previous);
            DeleteDC(Fill);
        }
        ReleaseDC(nullptr, Screen);
        // Raised before any member changes, so the old bitmap, its size and its canvas stay as
        // they were.
        if (!Made) {
            SetLastError(Error);
            RaiseOutOfResources();
        }
    }
    // The canvas holds the old bitmap selected: it goes first, and is made again on request.
    delete FCanvas;
    FCanvas = nullptr;
    if (FHandle)
        DeleteObject(FHandle);
    FHandle = Made;
    FWidth = NewWidth;
    FHeight = NewHeight;
}
