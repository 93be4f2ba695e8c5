// What the screen shows, read the one way that works across processes under Wine: from the
// screen's own DC (a window's DC and PrintWindow give nothing useful).
#pragma once

#include <windows.h>

#include <vector>

// The screen's pixels in Area, row by row, as COLORREF values.
std::vector<COLORREF> CaptureScreen(const RECT& Area);
