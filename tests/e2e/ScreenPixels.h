// What the screen shows, read the one way that works across processes under Wine: from the
// screen's own DC (a window's DC and PrintWindow give nothing useful).
#pragma once

#include <windows.h>

#include <vector>

// The screen's pixels in Area, row by row, as COLORREF values.
std::vector<COLORREF> CaptureScreen(const RECT& Area);

// Waits until the screen in Area shows what the running overlay puts there over the underlay (a
// TUnderlay) on a display without a compositor: the black rows black, the key rows cut out, the
// form colour beyond the pattern. Reports the first wrong pixels as test failures if it never does.
void ExpectScreenToShowTheOverlay(const RECT& Area);
