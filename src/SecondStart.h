// One overlay per user session: starting the program again switches the running overlay off.
#pragma once

#include "SystemLibrary.h"

// The names every start shares with the running overlay, whichever version each is. They name
// no other program's objects (a class name such as TMainForm is shared by every program built
// like this one). "Local\" keeps the object to this user's session: an overlay of another
// session is another user's.
constexpr const char* RunningName = "Local\\RowVeil-20E5242F-65A4-4A23-8DE3-B405FD0A9E09";
constexpr const char* SwitchOffName = "RowVeil-20E5242F-65A4-4A23-8DE3-B405FD0A9E09-SwitchOff";

// The system's CreateMutexA, as this start makes the overlay's mutex with it. The program always
// takes the system's; a test hands in one of its own to act as a system whose answer Wine cannot
// give (a start that may not create the name while nothing holds it).
using TCreateMutex = decltype(&::CreateMutexA);

// Run before the form is made, once the application window exists. When an overlay of this
// session runs already, also one started with other rights, it is asked to close and this returns
// true: the start then ends without showing anything. Otherwise (also when this start may not make
// the name, and nothing holds it) this start becomes the session's overlay, listening for the next
// start (also one of lower rights), and this returns false. Find looks up the system's newer calls.
bool SwitchOffRunningOverlay(TExportLookup Find = SystemExport, TCreateMutex Create = &::CreateMutexA);
