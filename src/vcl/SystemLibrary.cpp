#include "SystemLibrary.h"

bool DllSearchFlagsHidden = false;

namespace {

// Looked up rather than imported: the exe must still start on systems without them.
template <class TProc>
TProc Kernel32Export(const char* Name) {
    return reinterpret_cast<TProc>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("kernel32.dll"), Name)));
}

// The same export tells whether LoadLibraryEx understands the LOAD_LIBRARY_SEARCH_ flags.
using TSetDefaultDllDirectories = BOOL(WINAPI*)(DWORD);

TSetDefaultDllDirectories SetDefaultDllDirectoriesProc() {
    static const auto Proc = Kernel32Export<TSetDefaultDllDirectories>("SetDefaultDllDirectories");
    return DllSearchFlagsHidden ? nullptr : Proc;
}

} // namespace

void RestrictDllSearch() {
    if (const auto Restrict = SetDefaultDllDirectoriesProc()) {
        Restrict(LOAD_LIBRARY_SEARCH_SYSTEM32);
        return;
    }
    // A DLL folder takes the place of the current folder in the search. Windows lets an empty
    // one just take the current folder out; Wine takes an empty one for none, so it is the
    // system folder, which the search holds anyway. Windows XP before its first service pack has
    // no such call either.
    using TSetDllDirectoryA = BOOL(WINAPI*)(LPCSTR);
    const auto SetDllDirectory = Kernel32Export<TSetDllDirectoryA>("SetDllDirectoryA");
    if (!SetDllDirectory)
        return;
    char System[MAX_PATH];
    const UINT Length = GetSystemDirectoryA(System, MAX_PATH);
    SetDllDirectory(Length > 0 && Length < MAX_PATH ? System : "");
}

HMODULE LoadSystemLibrary(const std::string& Path) {
    if (Path.empty())
        return nullptr;
    // A full path keeps the DLL itself from being searched for. Its dependencies are searched
    // for: in the system folder alone with the flag, else in the DLL's own folder first (the
    // altered order), the system folder again, instead of the application's folder.
    if (SetDefaultDllDirectoriesProc())
        return LoadLibraryExA(Path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return LoadLibraryExA(Path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
