// The tests' time bounds are set for a native machine. A tier that runs under full-system
// emulation is built with a larger factor (ROWVEIL_TEST_TIME_SCALE), and every bound that only
// guards against a hang, or that counts on a number of ticks passing, is stretched by it.
#pragma once

#include <windows.h>

// A file built without the factor would run unstretched on a slow machine and fail there only:
// every target that includes this gets it from test_support, or states it itself.
#ifndef ROWVEIL_TEST_TIME_SCALE
#error "ROWVEIL_TEST_TIME_SCALE is not defined: link test_support, or define it as the preset's factor"
#endif

constexpr DWORD Scaled(DWORD Milliseconds) { return Milliseconds * ROWVEIL_TEST_TIME_SCALE; }
