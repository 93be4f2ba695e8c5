// A named object of the test's own, held for as long as the object lives: how a test stands in
// for another program, or another start, holding a name the program uses.
#pragma once

#include <windows.h>

#include <sddl.h>

enum class THeldAs {
    Mutex,
    // A mutex as an overlay started elevated holds it for an ordinary start: its security lets
    // others do no more than wait on it (SYNCHRONIZE, to everyone), so opening it for more, as a
    // start opens the overlay's, is refused.
    MutexOfOtherRights,
    // An object of another kind under the name.
    Event,
};

class THeldName {
public:
    THeldName(const char* Name, THeldAs As) {
        PSECURITY_DESCRIPTOR Descriptor = nullptr;
        if (As == THeldAs::MutexOfOtherRights && !ConvertStringSecurityDescriptorToSecurityDescriptorA(
                                                     "D:(A;;0x00100000;;;WD)", SDDL_REVISION_1, &Descriptor, nullptr))
            return;
        SECURITY_ATTRIBUTES Attributes{sizeof Attributes, Descriptor, FALSE};
        FHandle = As == THeldAs::Event ? CreateEventA(nullptr, TRUE, FALSE, Name)
                                       : CreateMutexA(Descriptor ? &Attributes : nullptr, FALSE, Name);
        FMade = FHandle && GetLastError() != ERROR_ALREADY_EXISTS;
        if (Descriptor)
            LocalFree(Descriptor);
    }
    ~THeldName() {
        if (FHandle)
            CloseHandle(FHandle);
    }
    THeldName(const THeldName&) = delete;
    THeldName& operator=(const THeldName&) = delete;
    // Made here, so nothing held the name before.
    bool Made() const { return FMade; }

private:
    HANDLE FHandle = nullptr;
    bool FMade = false;
};

// What a start gets when it makes or opens the mutex Name as the program does: the system's
// error code, 0 when it got a handle of its own (made, or opened), which it closes again.
inline DWORD MutexOpenError(const char* Name) {
    SetLastError(0);
    const HANDLE Handle = CreateMutexA(nullptr, FALSE, Name);
    const DWORD Error = GetLastError();
    if (!Handle)
        return Error;
    CloseHandle(Handle);
    return 0;
}
