// The tests' time bounds are set for a native machine. A tier that runs under full-system
// emulation is built with a larger factor (ROWVEIL_TEST_TIME_SCALE), and every bound that only
// guards against a hang, or that counts on a number of ticks passing, is stretched by it.
#pragma once

#include <windows.h>

#ifndef ROWVEIL_TEST_TIME_SCALE
#define ROWVEIL_TEST_TIME_SCALE 1
#endif

constexpr DWORD Scaled(DWORD Milliseconds) { return Milliseconds * ROWVEIL_TEST_TIME_SCALE; }
