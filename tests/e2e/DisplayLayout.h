// The display that can change (start_display changeable), changed from a Windows program: the
// layout script that start_display names runs on the host through Wine.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Why the display cannot be changed from here (not under Wine, or not on that display), or empty
// when it can.
std::string WhyNoChangeableDisplay();

// The major version of the Wine this runs under (8, 10...), or 0 when it is not Wine: where the
// Wines differ, a test says what each does.
int WineMajorVersion();

// Runs the layout script with Action (and its argument; see scripts/lib/display-layout): the X
// server shows the new layout when this returns true; Wine reports it a little later.
bool SetLayout(const std::string& Action, const std::string& Argument = "");
// Runs the layout script's "apply" with these xrandr arguments.
bool ApplyLayout(const std::vector<std::string>& XrandrArguments);

// The milliseconds since From, a QueryPerformanceCounter reading: how long a change took to be
// reported, and to be followed.
double Milliseconds(const LARGE_INTEGER& From);

// The primary monitor's rectangle as the system reports it now.
RECT PrimaryMonitor();

// Question's answer, asked on a thread of its own, or nothing when it has not come back within
// Timeout milliseconds. Wine 8 in the emulated guest was seen to hold a question
// about the monitors (EnumDisplayMonitors) for minutes, and a test with it, until the X server
// told of another change; asked this way, the test can go on and make that change. A question
// left behind holds what it needs itself and ends with its answer, which then goes nowhere.
std::optional<std::string> AskWithin(std::function<std::string()> Question, DWORD Timeout);
