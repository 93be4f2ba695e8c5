// Colours, pens, canvases and bitmaps over GDI.
#pragma once

#include "Colors.h"

#include <windows.h>

#include <string>

static_assert(clBtnFace == (clSystemColor | COLOR_BTNFACE) && clWindowText == (clSystemColor | COLOR_WINDOWTEXT),
              "system colour indexes");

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

enum TPenStyle { psSolid };
enum TPenMode { pmCopy };

// A pen as a canvas realises it: PS_SOLID of Width pixels, mixed with R2_COPYPEN, so every pixel
// a line covers takes the pen's colour exactly.
class TPen {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    int Width() const { return 1; }
    TPenStyle Style() const { return psSolid; }
    TPenMode Mode() const { return pmCopy; }

private:
    friend class TCanvas;
    TColor FColor = clBlack;
    unsigned FChanges = 0; // lets a canvas tell whether the pen it realised is still current
};

class TBitmap;

class TCanvas {
public:
    TCanvas() = default;
    virtual ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // The device context drawn on; a bitmap's canvas makes its memory DC on first request.
    HDC Handle();
    // Points the canvas at another device context (a form's paint DC, or none afterwards).
    void SetHandle(HDC DC);

    TPen* Pen() { return &FPen; }
    DWORD CopyMode = SRCCOPY;

    void MoveTo(int X, int Y);
    // Draws up to, not including, (X, Y).
    void LineTo(int X, int Y);
    // Copies the whole of Graphic 1:1 with its top-left corner at (X, Y); an empty or missing
    // bitmap draws nothing.
    void Draw(int X, int Y, TBitmap* Graphic);

protected:
    virtual void CreateHandle() {}

private:
    void RealizePen();
    HDC FHandle = nullptr;
    TPen FPen;
    HPEN FRealizedPen = nullptr;
    HGDIOBJ FOriginalPen = nullptr;
    unsigned FRealizedChanges = 0;
};

// A device-dependent bitmap compatible with the screen, made once both sizes are non-zero and
// filled white; empty (no device bitmap) until then.
class TBitmap {
public:
    TBitmap() = default;
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // A size whose device bitmap cannot be made raises EOutOfResources and is not taken.
    void SetWidth(int Value) { Resize(Value, FHeight); }
    void SetHeight(int Value) { Resize(FWidth, Value); }
    bool Empty() const { return FHandle == nullptr; }
    HBITMAP Handle() const { return FHandle; }
    TCanvas* Canvas();

    // Test seam, never touched by the program: how the device bitmap is made. A test swaps it to
    // make the failure of an exhausted system, which cannot be provoked for real.
    static HBITMAP(WINAPI* CreateDeviceBitmap)(HDC, int, int);

private:
    class TBitmapCanvas;
    void Resize(int NewWidth, int NewHeight);
    int FWidth = 0;
    int FHeight = 0;
    HBITMAP FHandle = nullptr;
    TBitmapCanvas* FCanvas = nullptr;
};
