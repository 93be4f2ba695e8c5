#include "Overlay.h"

#include "ProcessWindows.h"
#include "TimeScale.h"

#include <cstdio>
#include <stdexcept>

namespace {

// ctest kills a test that runs out of time: what it printed up to then, gtest's failures included,
// must be on the pipe already, not in a buffer that dies with it.
struct TUnbufferedOutput {
    TUnbufferedOutput() { std::setvbuf(stdout, nullptr, _IONBF, 0); }
} UnbufferedOutput;

void Check(bool Ok, const char* What) {
    if (!Ok)
        throw std::runtime_error(std::string(What) + " failed, error " + std::to_string(GetLastError()));
}

const WORD NeutralLanguage = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);

} // namespace

std::string BuiltFolder() {
    char Path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, Path, MAX_PATH);
    std::string Folder = Path;
    return Folder.substr(0, Folder.find_last_of('\\') + 1);
}

std::string BuiltExe() { return BuiltFolder() + "RowVeil.exe"; }

std::string ShippedStoredForm() {
    HMODULE Exe = LoadLibraryExA(BuiltExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    Check(Exe != nullptr, "LoadLibraryEx");
    HRSRC Resource = FindResourceA(Exe, "TMAINFORM", MAKEINTRESOURCEA(10));
    Check(Resource != nullptr, "FindResource");
    const char* Data = static_cast<const char*>(LockResource(LoadResource(Exe, Resource)));
    std::string Form(Data, SizeofResource(Exe, Resource));
    FreeLibrary(Exe);
    return Form;
}

namespace {

// Wine's UpdateResource does not delete a resource, so a missing stored form is made by renaming
// it in the copy's resource directory, where its name is kept in UTF-16.
void RenameStoredForm(const std::string& Exe) {
    HANDLE File = CreateFileA(Exe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    Check(File != INVALID_HANDLE_VALUE, "CreateFile");
    std::string Bytes(GetFileSize(File, nullptr), '\0');
    DWORD Done = 0;
    ReadFile(File, &Bytes[0], static_cast<DWORD>(Bytes.size()), &Done, nullptr);
    const std::string Name("T\0M\0A\0I\0N\0F\0O\0R\0M\0", 18);
    const size_t At = Bytes.find(Name);
    Check(At != std::string::npos && Bytes.find(Name, At + 1) == std::string::npos, "finding the stored form's name");
    SetFilePointer(File, static_cast<LONG>(At), nullptr, FILE_BEGIN);
    WriteFile(File, "X", 1, &Done, nullptr);
    CloseHandle(File);
}

} // namespace

TExeCopy::TExeCopy(const std::string& Form, const std::string& Name) {
    static int Copies = 0;
    char Temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, Temp);
    FFolder =
        std::string(Temp) + "rowveil-e2e-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++Copies);
    CreateDirectoryA(FFolder.c_str(), nullptr);
    FPath = FFolder + "\\" + Name;
    Check(CopyFileA(BuiltExe().c_str(), FPath.c_str(), FALSE) != 0, "CopyFile");
    if (Form.empty()) {
        RenameStoredForm(FPath);
        return;
    }
    HANDLE Update = BeginUpdateResourceA(FPath.c_str(), FALSE);
    Check(Update != nullptr, "BeginUpdateResource");
    Check(UpdateResourceA(Update, MAKEINTRESOURCEA(10), "TMAINFORM", NeutralLanguage, const_cast<char*>(Form.data()),
                          static_cast<DWORD>(Form.size())) != 0,
          "UpdateResource");
    Check(EndUpdateResourceA(Update, FALSE) != 0, "EndUpdateResource");
}

TExeCopy::~TExeCopy() {
    DeleteFileA(FPath.c_str());
    RemoveDirectoryA(FFolder.c_str());
}

TOverlayProcess::TOverlayProcess(const std::string& Exe, WORD ShowCommand, bool Held, const std::string& Arguments) {
    STARTUPINFOA Startup{};
    Startup.cb = sizeof Startup;
    Startup.dwFlags = STARTF_USESHOWWINDOW;
    Startup.wShowWindow = ShowCommand;
    std::string CommandLine = "\"" + Exe + "\"" + (Arguments.empty() ? "" : " " + Arguments);
    Check(CreateProcessA(Exe.c_str(), &CommandLine[0], nullptr, nullptr, FALSE, Held ? CREATE_SUSPENDED : 0, nullptr,
                         nullptr, &Startup, &FInfo) != 0,
          "CreateProcess");
    if (!Held)
        WaitForInputIdle(FInfo.hProcess, Scaled(5000));
}

TOverlayProcess::~TOverlayProcess() {
    if (WaitForSingleObject(FInfo.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(FInfo.hProcess, 1);
        WaitForSingleObject(FInfo.hProcess, Scaled(5000));
    }
    CloseHandle(FInfo.hThread);
    CloseHandle(FInfo.hProcess);
}

HWND TOverlayProcess::FindWindowOfClass(const char* ClassName) const {
    const std::vector<HWND> Found = ProcessWindows(FInfo.dwProcessId, ClassName);
    return Found.empty() ? nullptr : Found.front();
}

HWND TOverlayProcess::WaitForWindow(const char* ClassName, DWORD Timeout) const {
    WaitFor([&] { return FindWindowOfClass(ClassName) != nullptr; }, Timeout);
    return FindWindowOfClass(ClassName);
}

DWORD TOverlayProcess::WaitForExit(DWORD Timeout) const {
    WaitForSingleObject(FInfo.hProcess, Scaled(Timeout));
    DWORD Code = STILL_ACTIVE;
    GetExitCodeProcess(FInfo.hProcess, &Code);
    return Code;
}
