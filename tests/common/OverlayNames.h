// The names a start shares with the running overlay, written out as RowVeil 1.0.0 has them, never
// taken from src/SecondStart.h: a start must switch off an overlay of another version, so a rename
// there must fail the tests that hold these.
#pragma once

// The mutex the running overlay holds.
constexpr const char* OverlayMutexName = "Local\\RowVeil-20E5242F-65A4-4A23-8DE3-B405FD0A9E09";
// The message a start broadcasts to switch the overlay off.
constexpr const char* SwitchOffMessageName = "RowVeil-20E5242F-65A4-4A23-8DE3-B405FD0A9E09-SwitchOff";
