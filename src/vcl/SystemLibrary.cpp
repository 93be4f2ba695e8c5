#include "SystemLibrary.h"

#include <cstring>
#include <string>

namespace {

// Empty when the system cannot say.
std::string SystemFolder() {
    char Folder[MAX_PATH];
    const UINT Length = GetSystemDirectoryA(Folder, MAX_PATH);
    if (Length == 0 || Length >= MAX_PATH)
        return {};
    return std::string(Folder, Length);
}

// The same export tells whether LoadLibraryEx understands the LOAD_LIBRARY_SEARCH_ flags.
bool SearchFlagsKnown(TExportLookup Find) { return Find("kernel32.dll", "SetDefaultDllDirectories") != nullptr; }

} // namespace

FARPROC SystemExport(const char* Module, const char* Name) {
    const HMODULE Loaded = GetModuleHandleA(Module);
    return Loaded ? GetProcAddress(Loaded, Name) : nullptr;
}

void RestrictDllSearch(TExportLookup Find) {
    if (const auto Restrict =
            FindExport<decltype(&::SetDefaultDllDirectories)>(Find, "kernel32.dll", "SetDefaultDllDirectories")) {
        Restrict(LOAD_LIBRARY_SEARCH_SYSTEM32);
        return;
    }
    // A DLL folder takes the place of the current folder in the search. Windows lets an empty
    // one just take the current folder out; Wine takes an empty one for none, so it is the
    // system folder, which the search holds anyway. Windows XP before its first service pack has
    // no such call either.
    const auto SetDllDirectory = FindExport<decltype(&::SetDllDirectoryA)>(Find, "kernel32.dll", "SetDllDirectoryA");
    if (SetDllDirectory)
        SetDllDirectory(SystemFolder().c_str());
}

HMODULE LoadSystemLibrary(const char* Name, TExportLookup Find) {
    // A name that is a path could lead out of the system folder.
    if (!*Name || std::strpbrk(Name, "\\/:"))
        return nullptr;
    const std::string Folder = SystemFolder();
    if (Folder.empty())
        return nullptr;
    const std::string Path = Folder + "\\" + Name;
    // A full path keeps the DLL itself from being searched for. Its dependencies are searched
    // for: in the system folder alone with the flag, else in the DLL's own folder first (the
    // altered order), the system folder again, instead of the application's folder.
    if (SearchFlagsKnown(Find))
        return LoadLibraryExA(Path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return LoadLibraryExA(Path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
