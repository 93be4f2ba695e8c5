// The real RowVeil.exe as a separate process, as a user starts it, and what can be seen of it
// from outside.
#pragma once

#include "WaitFor.h"

#include <windows.h>

#include <string>

// Every timeout here, as in WaitFor, is for native speed and stretched by the tier's time scale.

// The build's folder (with its trailing backslash) and the exe under test in it, beside the probe.
std::string BuiltFolder();
std::string BuiltExe();

// A copy of the exe in a folder of its own, named Name (its title comes from the name), with its
// stored form replaced by Form, or gone when Form is empty. Removed again when the object goes,
// so declare it before the process that runs it.
class TExeCopy {
public:
    explicit TExeCopy(const std::string& Form, const std::string& Name = "RowVeil.exe");
    ~TExeCopy();
    TExeCopy(const TExeCopy&) = delete;
    TExeCopy& operator=(const TExeCopy&) = delete;
    const std::string& Path() const { return FPath; }

private:
    std::string FFolder, FPath;
};

// The stored form the built exe carries.
std::string ShippedStoredForm();

class TOverlayProcess {
public:
    // Held: the process is made but its thread does not run until Resume. Arguments follow the
    // exe's path on the command line.
    explicit TOverlayProcess(const std::string& Exe = BuiltExe(), WORD ShowCommand = SW_SHOWNORMAL, bool Held = false,
                             const std::string& Arguments = "");
    ~TOverlayProcess(); // ends the process if a test left it running
    TOverlayProcess(const TOverlayProcess&) = delete;
    TOverlayProcess& operator=(const TOverlayProcess&) = delete;

    DWORD Id() const { return FInfo.dwProcessId; }
    // Holds and releases the program's one thread: what it would do meanwhile waits, at any speed.
    void Suspend() const { SuspendThread(FInfo.hThread); }
    void Resume() const { ResumeThread(FInfo.hThread); }
    // The process's top-level window of that class, once it exists (nullptr after Timeout).
    HWND WaitForWindow(const char* ClassName, DWORD Timeout = 10000) const;
    HWND FindWindowOfClass(const char* ClassName) const;
    // The exit code once the process has ended, or STILL_ACTIVE after Timeout.
    DWORD WaitForExit(DWORD Timeout = 10000) const;

private:
    PROCESS_INFORMATION FInfo{};
};
