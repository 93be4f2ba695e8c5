// A named object of the test's own, held for as long as the object lives: how a test stands in
// for another program, or another start, holding a name the program uses.
#pragma once

#include <windows.h>

#include <sddl.h>

enum class THeldAs {
    Mutex,
    // A mutex as an overlay started elevated holds it for an ordinary start: its security lets
    // others do no more than wait on it (SYNCHRONIZE, to everyone), so opening it for more, as a
    // start opens the overlay's, is refused, while opening it to wait on it is not.
    MutexOfOtherRights,
    // A mutex as an overlay of other rights may hold it, whose security lets others do nothing
    // with it, not even wait on it: it grants no one anything, and its owner is the system (as an
    // elevated overlay's is the administrators), since Wine grants an object's owner every
    // standard right and SYNCHRONIZE (Windows only READ_CONTROL and WRITE_DAC). Windows lets no
    // ordinary program name another owner: this one is held under Wine alone.
    MutexShutToOthers,
    // An object of another kind under the name.
    Event,
};

class THeldName {
public:
    THeldName(const char* Name, THeldAs As) {
        PSECURITY_DESCRIPTOR Descriptor = nullptr;
        const char* Security = As == THeldAs::MutexOfOtherRights  ? "D:(A;;0x00100000;;;WD)"
                               : As == THeldAs::MutexShutToOthers ? "O:SYD:"
                                                                  : nullptr;
        if (Security &&
            !ConvertStringSecurityDescriptorToSecurityDescriptorA(Security, SDDL_REVISION_1, &Descriptor, nullptr))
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

// The error code the call that gave Handle left (read first, before anything can change it): 0
// when it gave a handle, which this closes again.
inline DWORD ErrorOfHandleCall(HANDLE Handle) {
    const DWORD Error = GetLastError();
    if (!Handle)
        return Error;
    CloseHandle(Handle);
    return 0;
}

// What a start gets when it makes or opens the mutex Name as the program does, through Create
// (the system's, or a test's own that acts as another system): 0 when it got a handle of its own
// (made, or opened).
inline DWORD MutexOpenError(const char* Name, decltype(&::CreateMutexA) Create = &::CreateMutexA) {
    SetLastError(0);
    return ErrorOfHandleCall(Create(nullptr, FALSE, Name));
}

// What a start gets when it opens the mutex Name to wait on it, as the program asks once its
// CreateMutexA is refused: 0 when it got a handle.
inline DWORD MutexWaitError(const char* Name) {
    SetLastError(0);
    return ErrorOfHandleCall(OpenMutexA(SYNCHRONIZE, FALSE, Name));
}
