#include "SecondStart.h"

#include "Main.h"

namespace {

// For a start whose CreateMutexA was refused (ERROR_ACCESS_DENIED): whether the running overlay
// holds the mutex, started with other rights (elevated, where this start is not). Windows gives
// that one answer for two starts: one that may not open the existing mutex for all that
// CreateMutexA asks of it (MUTEX_ALL_ACCESS), whether the object's security, its integrity level
// or a restricted token refuses; and one that may not create the name at all (a restricted token,
// a sandbox) while nothing holds it. Asking to open it for no more than a wait tells them apart.
bool HeldUnderOtherRights() {
    if (const HANDLE Held = OpenMutexA(SYNCHRONIZE, FALSE, RunningName)) {
        CloseHandle(Held); // a mutex is there, and this start may wait on it but not make it
        return true;
    }
    switch (GetLastError()) {
    case ERROR_ACCESS_DENIED:
        // Refused even a wait: an object is there that lets this start do nothing with it, as an
        // overlay's of other rights may. Where the refusal is the namespace's rather than an
        // object's, nothing says whether an overlay runs: this start ends all the same, for a
        // second overlay on top of one it cannot reach would be the worse outcome.
        return true;
    case ERROR_FILE_NOT_FOUND:
        // Nothing holds the name: this start may not make it, and runs without it. Holding no name,
        // it is not seen by the next start, which runs too rather than switch it off.
        return false;
    default:
        // An object of another kind under the name (ERROR_INVALID_HANDLE) is no overlay. The other
        // answers (a bad name, no room) show no object either, as for CreateMutexA: only a mutex
        // seen under the name, or one refused, counts as an overlay, else this start would end
        // silently where none runs.
        return false;
    }
}

} // namespace

bool SwitchOffRunningOverlay(TExportLookup Find, TCreateMutex Create) {
    // Held until the process ends, however it ends. Of starts at the same moment exactly one
    // creates it; each of the others asks that one to close, so they end with one overlay or none.
    HANDLE Running = Create(nullptr, FALSE, RunningName);
    const DWORD Error = GetLastError();
    // Without a handle, any answer but a refusal (an object of another kind under the name:
    // ERROR_INVALID_HANDLE; a bad name, no room) finds no overlay.
    const bool Another =
        Running ? Error == ERROR_ALREADY_EXISTS : Error == ERROR_ACCESS_DENIED && HeldUnderOtherRights();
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
    // Without the object (its name taken by an object of another kind, or this start may not make
    // it while nothing holds it) this start simply runs.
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
