// Reading pixels back as COLORREF values (0x00BBGGRR), to compare with the program's colours.
#pragma once

#include <windows.h>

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

// What a window paints when asked to print its client area (WM_PRINTCLIENT) into a fresh
// 32-bit bitmap of the client's size.
TPixels PrintClient(HWND Wnd);
