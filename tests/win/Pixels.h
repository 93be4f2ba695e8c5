// Reading pixels back as COLORREF values (0x00BBGGRR), to compare with the program's colours.
#pragma once

#include "Forms.h"

#include <windows.h>

#include <functional>
#include <vector>

struct TPixels {
    int Width = 0, Height = 0;
    std::vector<COLORREF> Colors; // row by row, top row first
    COLORREF At(int X, int Y) const {
        return Colors[static_cast<size_t>(Y) * static_cast<size_t>(Width) + static_cast<size_t>(X)];
    }
};

// A device bitmap's pixels, through GetDIBits at 32 bits per pixel.
TPixels ReadBitmap(HBITMAP Bitmap);

// Shows Watch the device context of each of Form's paints, as the paint leaves it, for as long as
// it lives; then the form paints as before.
class TPaintWatch {
public:
    TPaintWatch(TForm& Form, std::function<void(HDC DC)> Watch) : FForm(Form), FPaint(Form.OnPaint) {
        Form.OnPaint = [this, Watch](TObject* Sender) {
            FPaint(Sender);
            Watch(FForm.Canvas()->Handle());
        };
    }
    ~TPaintWatch() { FForm.OnPaint = FPaint; }
    TPaintWatch(const TPaintWatch&) = delete;
    TPaintWatch& operator=(const TPaintWatch&) = delete;

private:
    TForm& FForm;
    const TNotifyEvent FPaint;
};

// What a window paints when asked to print its client area (WM_PRINTCLIENT) into a fresh
// 32-bit bitmap of the client's size.
TPixels PrintClient(HWND Wnd);
