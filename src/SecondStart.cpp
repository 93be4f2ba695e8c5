#include "SecondStart.h"

#include "Main.h"

namespace {

// For a start that could neither make nor open the mutex: whether the running overlay holds it,
// started with other rights (elevated, where this start is not), so that this start may not open
// it. Windows gives that one answer for every refusal, whether the object's security, its integrity
// level or a restricted token refuses. An object of another kind under the name answers
// ERROR_INVALID_HANDLE and is no overlay; the other answers (a bad name, no room) find no object.
bool HeldUnderOtherRights(DWORD Error) { return Error == ERROR_ACCESS_DENIED; }

} // namespace

bool SwitchOffRunningOverlay(TExportLookup Find) {
    // Held until the process ends, however it ends. Of starts at the same moment exactly one
    // creates it; each of the others asks that one to close, so they end with one overlay or none.
    HANDLE Running = CreateMutexA(nullptr, FALSE, RunningName);
    const DWORD Error = GetLastError();
    const bool Another = Running ? Error == ERROR_ALREADY_EXISTS : HeldUnderOtherRights(Error);
    const UINT SwitchOff = RegisterWindowMessageA(SwitchOffName);
    if (Another) {
        // Posted, never sent: a running overlay that is hung cannot hold this start, and none of
        // it depends on which program has the foreground. Only the running overlay's
        // application window knows the message. Nothing says whether it arrived (an overlay of
        // other rights may not let it in): this start ends all the same, for a second overlay
        // on top of one it cannot reach would be the worse outcome, and the user can end that
        // one from outside.
        if (SwitchOff)
            PostMessageA(HWND_BROADCAST, SwitchOff, 0, 0);
        return true;
    }
    // Without the object (its name taken by an object of another kind) this start simply runs.
    if (SwitchOff) {
        Application->HookMainWindow([SwitchOff](TMessage& Message) {
            if (Message.Msg != SwitchOff)
                return false;
            if (MainForm)
                MainForm->Close(); // the ordinary way: the loop ends, and WinMain returns 0
            return true;
        });
        // A start of lower rights than this overlay's must still reach it: when this one was
        // started elevated, the next ordinary start is such a start.
        Application->AllowMessageFromLowerRights(SwitchOff, Find);
    }
    return false;
}
