#include "ScreenPixels.h"

std::vector<COLORREF> CaptureScreen(const RECT& Area) {
    const int Width = Area.right - Area.left, Height = Area.bottom - Area.top;
    HDC Screen = GetDC(nullptr);
    HDC Copy = CreateCompatibleDC(Screen);
    HBITMAP Bitmap = CreateCompatibleBitmap(Screen, Width, Height);
    HGDIOBJ Previous = SelectObject(Copy, Bitmap);
    BitBlt(Copy, 0, 0, Width, Height, Screen, Area.left, Area.top, SRCCOPY);
    std::vector<COLORREF> Pixels;
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            Pixels.push_back(GetPixel(Copy, X, Y));
    SelectObject(Copy, Previous);
    DeleteObject(Bitmap);
    DeleteDC(Copy);
    ReleaseDC(nullptr, Screen);
    return Pixels;
}
