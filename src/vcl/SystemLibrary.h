// DLLs loaded at run time come from the system folder: a copy planted beside the exe or in the
// current folder is never taken for a system library, nor for one of its dependencies. Needs
// nothing else of the layer, so a bare program (the benchmarks' baseline) loads the same way.
#pragma once

#include <windows.h>

#include <string>

// From here on, DLLs that the process loads by name come from the system folder only, where the
// system can restrict the search (Windows 8, or 7 with its loader update). Elsewhere the current
// folder at least leaves the search; the application's folder stays in it, first. The
// application object does this as soon as it is made.
void RestrictDllSearch();

// Loads the DLL at Path (a full path into the system folder) with its own dependencies looked
// for in the system folder first, never in the application's folder; null when it cannot be
// loaded.
HMODULE LoadSystemLibrary(const std::string& Path);

// Test seam, never touched by the program: true makes both of the above act as on a system
// without SetDefaultDllDirectories and the LOAD_LIBRARY_SEARCH_ flags, so the tests can run the
// fallback where the newer way exists.
extern bool DllSearchFlagsHidden;
