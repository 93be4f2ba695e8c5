// One overlay per user session: starting the program again switches the running overlay off.
#pragma once

// Run before the form is made. When an overlay of this session runs already, it is asked to close
// and this returns true: the start then ends without showing anything. Otherwise this start
// becomes the session's overlay, listening for the next start, and this returns false.
bool SwitchOffRunningOverlay();
