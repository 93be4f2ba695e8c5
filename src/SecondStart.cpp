#include "SecondStart.h"

#include "Main.h"

namespace {

// Names no other program shares (a class name such as TMainForm is shared by every program
// built like this one). "Local\" keeps the object to this user's session: an overlay of another
// session is another user's.
constexpr const char* RunningName = "Local\\RowVeil-20E5242F-65A4-4A23-8DE3-B405FD0A9E09";
constexpr const char* SwitchOffName = "RowVeil-20E5242F-65A4-4A23-8DE3-B405FD0A9E09-SwitchOff";

} // namespace

bool SwitchOffRunningOverlay() {
    // Held until the process ends, however it ends. Of starts at the same moment exactly one
    // creates it; each of the others asks that one to close, so they end with one overlay or none.
    HANDLE Running = CreateMutexA(nullptr, FALSE, RunningName);
    const bool Another = Running && GetLastError() == ERROR_ALREADY_EXISTS;
    const UINT SwitchOff = RegisterWindowMessageA(SwitchOffName);
    if (Another) {
        // Posted, never sent: a running overlay that is hung cannot hold this start, and none of
        // it depends on which program has the foreground. Only the running overlay's
        // application window knows the message.
        if (SwitchOff)
            PostMessageA(HWND_BROADCAST, SwitchOff, 0, 0);
        return true;
    }
    // Without the object (its name taken by an object of another kind) this start simply runs.
    if (SwitchOff)
        Application->HookMainWindow([SwitchOff](TMessage& Message) {
            if (Message.Msg != SwitchOff)
                return false;
            if (MainForm)
                MainForm->Close(); // the ordinary way: the loop ends, and WinMain returns 0
            return true;
        });
    return false;
}
