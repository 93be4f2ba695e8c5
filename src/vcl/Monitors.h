// The monitors as the system lists them, and names for them that stay with each one where the
// system has such names.
#pragma once

#include "Placement.h"

#include <windows.h>

#include <vector>

// Every monitor's rectangle, in the system's order. One question to the system, whatever the
// number of monitors: under Wine each question costs about as much as a round trip to its server,
// so this is what a look at every tick asks.
std::vector<RECT> MonitorLayout();

// Every monitor the system reports, in its order, with its work area, whether it is the primary,
// and its name: the device interface path of the monitor on its connector, which Windows keeps
// with the monitor, or where the system names monitors by their place (MonitorNamesGoByPlace),
// the display device's name, for TMonitorNames to replace. Layout gets every monitor's rectangle,
// as MonitorLayout would have answered in the same moment.
std::vector<TMonitor> ListMonitors(std::vector<RECT>& Layout);

// Wine names monitors by their place in its list, the primary first: measured on Wine 8 and 10, a
// monitor's device name, device interface path and display-configuration target pass to another
// monitor when one goes, and on Wine 8 also when the primary changes.
bool MonitorNamesGoByPlace();
