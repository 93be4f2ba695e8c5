/*
 * Turns a bitmap or a window's painting into a TPixels that tests can compare with COLORREF
 * values. A bitmap is copied out with GetDIBits, while a window is asked to paint into a DIB
 * section whose memory is then read directly. Both ways use the same 32-bit layout, one
 * COLORREF-sized value per pixel without row padding, and finish by swapping red and blue.
 */
#include "Pixels.h"

namespace {

BITMAPINFO TopDown32(int Width, int Height) {
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof Info.bmiHeader;
    Info.bmiHeader.biWidth = Width;
    // A negative height stores the top row first, the order TPixels::At counts in; a positive one
    // would turn the picture upside down.
    Info.bmiHeader.biHeight = -Height;
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    Info.bmiHeader.biCompression = BI_RGB;
    return Info;
}

// A 32-bit DIB keeps blue in the low byte; a COLORREF keeps red there.
void DibToColorRef(std::vector<COLORREF>& Colors) {
    for (COLORREF& C : Colors)
        C = RGB(GetBValue(C), GetGValue(C), GetRValue(C));
}

} // namespace

TPixels ReadBitmap(HBITMAP Bitmap) {
    BITMAP Size{};
    GetObjectA(Bitmap, sizeof Size, &Size);
    TPixels Pixels{Size.bmWidth, Size.bmHeight, {}};
    Pixels.Colors.resize(static_cast<size_t>(Size.bmWidth) * static_cast<size_t>(Size.bmHeight));
    BITMAPINFO Info = TopDown32(Size.bmWidth, Size.bmHeight);
    HDC Screen = GetDC(nullptr);
    GetDIBits(Screen, Bitmap, 0, static_cast<UINT>(Size.bmHeight), Pixels.Colors.data(), &Info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, Screen);
    DibToColorRef(Pixels.Colors);
    return Pixels;
}

TPixels PrintClient(HWND Wnd) {
    RECT Client;
    GetClientRect(Wnd, &Client);
    TPixels Pixels{Client.right, Client.bottom, {}};
    BITMAPINFO Info = TopDown32(Pixels.Width, Pixels.Height);
    void* Bits = nullptr;
    HBITMAP Section = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
    HDC DC = CreateCompatibleDC(nullptr);
    HGDIOBJ Previous = SelectObject(DC, Section);
    // A colour no paint should leave: where the window paints nothing, this shows through.
    PatBlt(DC, 0, 0, Pixels.Width, Pixels.Height, WHITENESS);
    SendMessageA(Wnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(DC), PRF_CLIENT);
    // GDI may still hold drawing calls in a batch; they must be carried out before Bits is read
    // directly.
    GdiFlush();
    const auto* First = static_cast<const COLORREF*>(Bits);
    Pixels.Colors.assign(First, First + static_cast<size_t>(Pixels.Width) * static_cast<size_t>(Pixels.Height));
    DibToColorRef(Pixels.Colors);
    // The section must be out of the DC before it can be deleted, and its memory goes with it, so
    // the pixels are copied first.
    SelectObject(DC, Previous);
    DeleteDC(DC);
    DeleteObject(Section);
    return Pixels;
}
