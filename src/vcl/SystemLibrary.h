// DLLs loaded at run time come from the system folder: a copy planted beside the exe or in the
// current folder is never taken for a system library, nor for one of its dependencies. Newer
// system calls are looked up, never imported, so that the exe still starts where they are
// missing. Needs nothing else of the layer, so a bare program (the benchmarks' baseline) loads the
// same way.
#pragma once

#include <windows.h>

// Finds an export of a system DLL the process has loaded already (kernel32.dll, user32.dll): null
// where this system has no such call. The program always takes SystemExport; a test passes one
// of its own to act as an older system, or to watch a call being made.
using TExportLookup = FARPROC (*)(const char* Module, const char* Name);
FARPROC SystemExport(const char* Module, const char* Name);

// The export typed as the caller declares it, e.g. decltype(&::SetDefaultDllDirectories).
template <class TProc>
TProc FindExport(TExportLookup Find, const char* Module, const char* Name) {
    return reinterpret_cast<TProc>(reinterpret_cast<void (*)()>(Find(Module, Name)));
}

// From here on, DLLs that the process loads by name come from the system folder only, where the
// system can restrict the search (Windows 8, or 7 with its loader update). Elsewhere the current
// folder at least leaves the search; the application's folder stays in it, first. The
// application object does this as soon as it is made.
void RestrictDllSearch(TExportLookup Find = SystemExport);

// Loads the system folder's DLL of that name ("dwmapi.dll"), with its own dependencies looked for
// in the system folder first, never in the application's folder; null when it cannot be loaded,
// and for a name that is a path.
HMODULE LoadSystemLibrary(const char* Name, TExportLookup Find = SystemExport);
