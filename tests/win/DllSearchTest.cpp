// Where the layer's DLL loads look, in a process of their own that nothing has restricted yet: a
// copy of the DWMAPI.DLL double's own dependency is planted in the application's folder, or a
// DLL found nowhere else in the current folder, and must never be loaded. Each protection is
// tested alone, on the newer system calls and on the fallback for systems without them, so that
// losing any one of them fails here even where another would have covered for it. The fallback
// runs where the newer calls exist: the layer is handed a lookup that finds none of them.
#include "FakeDwm.h"
#include "SystemLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ExeFolder() {
    char Path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, Path, MAX_PATH);
    const std::string Exe = Path;
    return Exe.substr(0, Exe.find_last_of('\\') + 1);
}

std::string SystemFolder() {
    char Folder[MAX_PATH] = "";
    GetSystemDirectoryA(Folder, MAX_PATH);
    return std::string(Folder) + "\\";
}

// The planted double of dwmdep.dll (it counts its loads) copied to Path for as long as the
// object lives.
class TPlanted {
public:
    explicit TPlanted(std::string Path) : FPath(std::move(Path)) {
        FCopied = CopyFileA((ExeFolder() + "planted-dwm\\dwmdep.dll").c_str(), FPath.c_str(), FALSE) != 0;
    }
    ~TPlanted() { DeleteFileA(FPath.c_str()); }
    TPlanted(const TPlanted&) = delete;
    TPlanted& operator=(const TPlanted&) = delete;
    bool Copied() const { return FCopied; }

private:
    std::string FPath;
    bool FCopied;
};

// A folder of its own made the current folder, for as long as the object lives.
class TCurrentFolder {
public:
    TCurrentFolder() {
        char Temp[MAX_PATH] = "", Before[MAX_PATH] = "";
        GetTempPathA(MAX_PATH, Temp);
        GetCurrentDirectoryA(MAX_PATH, Before);
        FBefore = Before;
        FPath = std::string(Temp) + "rowveil-dllsearch-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(FPath.c_str(), nullptr);
        SetCurrentDirectoryA(FPath.c_str());
    }
    ~TCurrentFolder() {
        SetCurrentDirectoryA(FBefore.c_str());
        RemoveDirectoryA(FPath.c_str());
    }
    TCurrentFolder(const TCurrentFolder&) = delete;
    TCurrentFolder& operator=(const TCurrentFolder&) = delete;
    std::string Path() const { return FPath + "\\"; }

private:
    std::string FBefore, FPath;
};

enum TPlace { ExeFolderPlace, CurrentFolderPlace };

// As a system before Windows 8 (or 7 without its loader update) answers: no
// SetDefaultDllDirectories, and so no LOAD_LIBRARY_SEARCH_ flags either.
FARPROC WithoutSearchFlags(const char* Module, const char* Name) {
    return std::string(Name) == "SetDefaultDllDirectories" ? nullptr : SystemExport(Module, Name);
}

struct TSearchCase {
    const char* Name;
    bool Fallback; // as on a system without the newer calls
    bool Restrict; // RestrictDllSearch first, as the application object does
    HMODULE (*Load)(TExportLookup Find);
    const char* PlantedName;
    TPlace PlantedIn;
    bool Loads; // the planted copy loads: the cases that show a plant is seen at all
};

void PrintTo(const TSearchCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The system's DWMAPI.DLL, which imports dwmdep.dll: what the program loads.
HMODULE SystemDwm(TExportLookup Find) { return LoadSystemLibrary("dwmapi.dll", Find); }
HMODULE SystemDwmUnprotected(TExportLookup) { return LoadLibraryA((SystemFolder() + "dwmapi.dll").c_str()); }
// Loads by name, as system libraries load others on the program's behalf.
HMODULE DependencyByName(TExportLookup) { return LoadLibraryA("dwmdep.dll"); }
HMODULE ForeignByName(TExportLookup) { return LoadLibraryA("rowveilplanted.dll"); }

class DllSearch : public testing::TestWithParam<TSearchCase> {};

TEST_P(DllSearch, NeverLoadsAPlantedCopy) {
    const TSearchCase& Case = GetParam();
    TFakeDwm Dwm;
    TCurrentFolder Current;
    TPlanted Plant((Case.PlantedIn == ExeFolderPlace ? ExeFolder() : Current.Path()) + Case.PlantedName);
    ASSERT_TRUE(Plant.Copied());
    const TExportLookup Find = Case.Fallback ? WithoutSearchFlags : SystemExport;
    if (Case.Restrict)
        RestrictDllSearch(Find);

    const HMODULE Loaded = Case.Load(Find);
    EXPECT_EQ(Dwm.PlantedCalls(), Case.Loads ? 1 : 0) << "loads of the planted copy";
    if (!Case.Loads && Loaded) {
        char Path[MAX_PATH] = "";
        GetModuleFileNameA(Loaded, Path, MAX_PATH);
        EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, Path, static_cast<int>(SystemFolder().size()),
                                 SystemFolder().c_str(), -1),
                  CSTR_EQUAL)
            << Path << " is not in the system folder";
    }
    // Unloaded before the plant goes, which Windows would refuse to delete while it is mapped.
    if (Loaded)
        FreeLibrary(Loaded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DllSearch,
    testing::Values(
        // What a plant beside the exe and one in the current folder do without any protection.
        TSearchCase{"Unprotected_ExeFolder", true, false, SystemDwmUnprotected, "dwmdep.dll", ExeFolderPlace, true},
        TSearchCase{"Unprotected_CurrentFolder", true, false, ForeignByName, "rowveilplanted.dll", CurrentFolderPlace,
                    true},
        // The load's own flag, with nothing restricted for the process.
        TSearchCase{"SystemLibrary_Flags", false, false, SystemDwm, "dwmdep.dll", ExeFolderPlace, false},
        TSearchCase{"SystemLibrary_Fallback", true, false, SystemDwm, "dwmdep.dll", ExeFolderPlace, false},
        // The process-wide restriction, with loads by name. The fallback cannot keep the
        // application's folder out of such a load, only the current folder.
        TSearchCase{"Restricted_Flags_ExeFolder", false, true, DependencyByName, "dwmdep.dll", ExeFolderPlace, false},
        TSearchCase{"Restricted_Flags_CurrentFolder", false, true, ForeignByName, "rowveilplanted.dll",
                    CurrentFolderPlace, false},
        TSearchCase{"Restricted_Fallback_CurrentFolder", true, true, ForeignByName, "rowveilplanted.dll",
                    CurrentFolderPlace, false}),
    [](const testing::TestParamInfo<TSearchCase>& Info) { return std::string(Info.param.Name); });

// Only a name: a path loads nothing, neither a full one (the planted copy beside the exe) nor one
// that climbs out of the system folder, even back into it.
TEST(SystemLibrary, LoadsANameNeverAPath) {
    const std::string Planted = ExeFolder() + "planted-dwm\\dwmapi.dll";
    ASSERT_NE(GetFileAttributesA(Planted.c_str()), INVALID_FILE_ATTRIBUTES) << Planted;
    for (const std::string& Name : {Planted, std::string("..\\system32\\dwmapi.dll"), std::string("")}) {
        const HMODULE Loaded = LoadSystemLibrary(Name.c_str());
        EXPECT_EQ(Loaded, nullptr) << "\"" << Name << "\"";
        if (Loaded)
            FreeLibrary(Loaded);
    }
}

} // namespace
