// The second start's rule in-process: which holder of the overlay's name counts as a running
// overlay, and what the overlay lets through privilege isolation for the start after it.
#include "SecondStart.h"
#include "HeldName.h"
#include "Main.h"
#include "OverlayNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Who holds the name, and what the start may do with it. The names are the test's own
// (OverlayNames.h), as an overlay of another version holds them.

// A start that may not create the name at all (a restricted token, a sandbox): its CreateMutexA
// is refused whatever holds the name. Wine lets every start create it, so the test's own call
// acts that system; opening the name to wait on it stays the system's.
HANDLE WINAPI RefusedCreation(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
}

struct THolderCase {
    const char* Name;
    std::optional<THeldAs> Held; // none: the name is free
    TCreateMutex Create;         // the start's CreateMutexA: the system's, or RefusedCreation
    DWORD StartGets;             // what that answers a start (0: a handle)
    DWORD WaitGets;              // what the system answers opening it to wait on (0: a handle)
    bool SwitchesOff;
};

void PrintTo(const THolderCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Whether this start listens for the next one: a switch-off sent to the application window is
// taken by a hook of the start's own, before a hook the test adds after it sees it.
bool ListensForTheSwitchOff() {
    const UINT SwitchOff = RegisterWindowMessageA(SwitchOffMessageName);
    bool ReachedTheTest = false;
    const THookId Hook = Application->HookMainWindow([&](TMessage& Message) {
        ReachedTheTest = ReachedTheTest || Message.Msg == SwitchOff;
        return false;
    });
    SendMessageA(Application->Handle(), SwitchOff, 0, 0);
    Application->UnhookMainWindow(Hook);
    return !ReachedTheTest;
}

class NameHeld : public testing::TestWithParam<THolderCase> {};

TEST_P(NameHeld, CountsTheOverlayWhateverItsRightsAndNothingElse) {
    const THolderCase& Case = GetParam();
    std::optional<THeldName> Held;
    if (Case.Held) {
        Held.emplace(OverlayMutexName, *Case.Held);
        ASSERT_TRUE(Held->Made()) << "the test could not hold the name (error " << GetLastError() << ")";
    }
    ASSERT_EQ(MutexOpenError(OverlayMutexName, Case.Create), Case.StartGets) << "the system's answer to a start";
    ASSERT_EQ(MutexWaitError(OverlayMutexName), Case.WaitGets) << "the system's answer to opening it to wait on";
    EXPECT_EQ(SwitchOffRunningOverlay(SystemExport, Case.Create), Case.SwitchesOff);
    EXPECT_EQ(ListensForTheSwitchOff(), !Case.SwitchesOff) << "a start that runs listens for the next";
}

const TCreateMutex SystemCreate = &::CreateMutexA;

INSTANTIATE_TEST_SUITE_P(
    Cases, NameHeld,
    testing::Values(THolderCase{"Free", std::nullopt, SystemCreate, 0, ERROR_FILE_NOT_FOUND, false},
                    THolderCase{"ByAnOverlay", THeldAs::Mutex, SystemCreate, 0, 0, true},
                    // Started elevated, where this start is not: this start may wait on its mutex, no more.
                    THolderCase{"ByAnOverlayOfOtherRights", THeldAs::MutexOfOtherRights, SystemCreate,
                                ERROR_ACCESS_DENIED, 0, true},
                    // Nor even wait on it.
                    THolderCase{"ByAnOverlayShutToOthers", THeldAs::MutexShutToOthers, SystemCreate,
                                ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, true},
                    THolderCase{"ByAnObjectOfAnotherKind", THeldAs::Event, SystemCreate, ERROR_INVALID_HANDLE,
                                ERROR_INVALID_HANDLE, false},
                    // A start that may not create the name at all: it runs where no overlay holds the name, and
                    // switches off one that does.
                    THolderCase{"FreeWhereTheStartMayNotMakeIt", std::nullopt, RefusedCreation, ERROR_ACCESS_DENIED,
                                ERROR_FILE_NOT_FOUND, false},
                    THolderCase{"ByAnOverlayWhereTheStartMayNotMakeIt", THeldAs::Mutex, RefusedCreation,
                                ERROR_ACCESS_DENIED, 0, true},
                    THolderCase{"ByAnObjectOfAnotherKindWhereTheStartMayNotMakeIt", THeldAs::Event, RefusedCreation,
                                ERROR_ACCESS_DENIED, ERROR_INVALID_HANDLE, false}),
    [](const testing::TestParamInfo<THolderCase>& Info) { return std::string(Info.param.Name); });

// ---------------------------------------------------------------------------------------------
// What the overlay lets through privilege isolation, on systems with the newer call, with only
// Vista's, and with neither. The system's calls are handed over by a lookup of the test's own,
// which records each call and passes it on to the system's own where it has it.

struct TFilterCall {
    std::string Call;
    HWND Window;
    UINT Msg;
    DWORD Action;
    bool Info;
    bool operator==(const TFilterCall& Other) const {
        return Call == Other.Call && Window == Other.Window && Msg == Other.Msg && Action == Other.Action &&
               Info == Other.Info;
    }
};

void PrintTo(const TFilterCall& Call, std::ostream* Out) {
    *Out << Call.Call << "(" << Call.Window << ", " << Call.Msg << ", " << Call.Action << ", "
         << (Call.Info ? "info" : "null") << ")";
}

struct TSystemCase {
    const char* Name;
    bool ForWindow;  // ChangeWindowMessageFilterEx, Windows 7 on
    bool ForProcess; // ChangeWindowMessageFilter, Vista on
};

void PrintTo(const TSystemCase& Case, std::ostream* Out) { *Out << Case.Name; }

const TSystemCase* System = nullptr;
std::vector<TFilterCall> Calls;
std::vector<BOOL> SystemAnswers;

BOOL WINAPI RecordForWindow(HWND Wnd, UINT Msg, DWORD Action, PCHANGEFILTERSTRUCT Info) {
    Calls.push_back({"ChangeWindowMessageFilterEx", Wnd, Msg, Action, Info != nullptr});
    if (const auto Real = FindExport<decltype(&::ChangeWindowMessageFilterEx)>(SystemExport, "user32.dll",
                                                                               "ChangeWindowMessageFilterEx"))
        SystemAnswers.push_back(Real(Wnd, Msg, Action, Info));
    return TRUE;
}

BOOL WINAPI RecordForProcess(UINT Msg, DWORD Action) {
    Calls.push_back({"ChangeWindowMessageFilter", nullptr, Msg, Action, false});
    if (const auto Real =
            FindExport<decltype(&::ChangeWindowMessageFilter)>(SystemExport, "user32.dll", "ChangeWindowMessageFilter"))
        SystemAnswers.push_back(Real(Msg, Action));
    return TRUE;
}

FARPROC AsTheSystem(const char* Module, const char* Name) {
    const auto Recorder = [](auto* Proc) { return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(Proc)); };
    if (_stricmp(Module, "user32.dll") == 0) {
        if (std::strcmp(Name, "ChangeWindowMessageFilterEx") == 0)
            return System->ForWindow ? Recorder(&RecordForWindow) : nullptr;
        if (std::strcmp(Name, "ChangeWindowMessageFilter") == 0)
            return System->ForProcess ? Recorder(&RecordForProcess) : nullptr;
    }
    return SystemExport(Module, Name);
}

class SwitchOffFilter : public testing::TestWithParam<TSystemCase> {};

TEST_P(SwitchOffFilter, LetsTheSwitchOffThroughAndNoOtherMessage) {
    System = &GetParam();
    ASSERT_FALSE(SwitchOffRunningOverlay(AsTheSystem)) << "no overlay runs: this start is the overlay";

    const UINT SwitchOff = RegisterWindowMessageA(SwitchOffMessageName);
    ASSERT_NE(SwitchOff, 0u);
    std::vector<TFilterCall> Expected;
    if (System->ForWindow)
        Expected.push_back({"ChangeWindowMessageFilterEx", Application->Handle(), SwitchOff, MSGFLT_ALLOW, false});
    else if (System->ForProcess)
        Expected.push_back({"ChangeWindowMessageFilter", nullptr, SwitchOff, MSGFLT_ADD, false});
    EXPECT_EQ(Calls, Expected);
    for (const BOOL Answer : SystemAnswers)
        EXPECT_TRUE(Answer) << "the system refused the call as made";
}

INSTANTIATE_TEST_SUITE_P(Systems, SwitchOffFilter,
                         testing::Values(TSystemCase{"Windows7On", true, true}, TSystemCase{"Vista", false, true},
                                         TSystemCase{"BeforeVista", false, false}),
                         [](const testing::TestParamInfo<TSystemCase>& Info) { return std::string(Info.param.Name); });

} // namespace
