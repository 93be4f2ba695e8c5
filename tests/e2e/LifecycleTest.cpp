// Starting and ending the real exe, and what a user sees when it cannot start.
#include "ErrorBoxes.h"
#include "FakeDwm.h"
#include "Overlay.h"
#include "OverlayState.h"
#include "StoredFormReader.h"
#include "StoredFormWriter.h"
#include "SysUtils.h"
#include "TimeScale.h"

#include <gtest/gtest.h>

#include <tlhelp32.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// A start that fails as a user sees it: one error box, with Text, captioned Caption (the title the
// exe's name gives) and with one OK button, then the end of the process with ExitCode.
void ExpectOneErrorBoxThenExit(TOverlayProcess& Process, DWORD ExitCode, const std::string& Text,
                               const std::string& Caption) {
    TBoxWatcher Boxes(Process.Id(), /*Delay=*/300);
    EXPECT_EQ(Process.WaitForExit(), ExitCode) << "exit code 1 only when no window can be made, never 3 "
                                                  "(std::terminate), nor still running";
    const auto Seen = Boxes.Seen();
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0].Text, Text);
    EXPECT_EQ(Seen[0].Caption, Caption) << "the title comes from the exe's name";
    EXPECT_EQ(Seen[0].Buttons, std::vector<int>{IDOK}) << "one button, OK";
}

// A close request, to the form or to the application window, ends the program with code 0.
class CloseRequest : public testing::TestWithParam<const char*> {};

TEST_P(CloseRequest, EndsTheProgramWithExitCodeZero) {
    TOverlayProcess Overlay;
    TBoxWatcher Boxes(Overlay.Id());
    HWND Form = Overlay.WaitForWindow("TMainForm");
    ASSERT_NE(Form, nullptr);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(Form) != 0; })) << "the run step shows the form";
    HWND Target = Overlay.FindWindowOfClass(GetParam());
    ASSERT_NE(Target, nullptr);
    PostMessageA(Target, WM_CLOSE, 0, 0);
    EXPECT_EQ(Overlay.WaitForExit(), 0u);
    EXPECT_TRUE(Boxes.Seen().empty());
}

INSTANTIATE_TEST_SUITE_P(To, CloseRequest, testing::Values("TMainForm", "TApplication"));

// The threads of process Id, as the system lists them now.
int Threads(DWORD Id) {
    HANDLE Snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (Snapshot == INVALID_HANDLE_VALUE)
        return -1;
    THREADENTRY32 Entry{};
    Entry.dwSize = sizeof Entry;
    int Count = 0;
    for (BOOL More = Thread32First(Snapshot, &Entry); More; More = Thread32Next(Snapshot, &Entry))
        Count += Entry.th32OwnerProcessID == Id ? 1 : 0;
    CloseHandle(Snapshot);
    return Count;
}

// Process's thread count once it has stayed the same for ten 50 ms ticks, times the tier's time
// scale (-1 when it never did): threads the system starts as a program gets going have started by
// then. Held by the clock, not by a number of looks: a look lists every thread of the system, which
// in the emulated guest takes longer than a tick.
int SteadyThreads(const TOverlayProcess& Process) {
    int Last = -1;
    DWORD Since = 0;
    bool Steady = false;
    WaitFor(
        [&] {
            const int Now = Threads(Process.Id());
            if (Now != Last) {
                Last = Now;
                Since = GetTickCount();
            }
            return Steady = GetTickCount() - Since >= Scaled(500);
        },
        30000);
    return Steady ? Last : -1;
}

// The program is one GUI thread with one timer. A bare program with a shown window, a 50 ms timer
// and a message loop, run by the same system, has whatever threads the system gives every such
// process; the overlay, up and covering its monitor, may have no more.
TEST(Threads, NoMoreThanABareWindowProgramHas) {
    TFakeDwm Dwm;
    TOverlayProcess Overlay;
    HWND Form = Overlay.WaitForWindow("TMainForm");
    ASSERT_NE(Form, nullptr);
    ASSERT_TRUE(WaitFor([&] {
        RECT Window, Monitor = MonitorArea(Form);
        return IsWindowVisible(Form) && GetWindowRect(Form, &Window) && EqualRect(&Window, &Monitor);
    })) << "the overlay is shown, covering its monitor";
    TOverlayProcess Bare(BuiltFolder() + "baretimer.exe"); // without arguments: the window and its timer
    HWND Plain = Bare.WaitForWindow("BareTimer");
    ASSERT_NE(Plain, nullptr);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(Plain) != 0; }));
    const int OverlayThreads = SteadyThreads(Overlay), BareThreads = SteadyThreads(Bare);
    ASSERT_GT(OverlayThreads, 0) << "the overlay's thread count never settled";
    ASSERT_GT(BareThreads, 0) << "the bare program's thread count never settled";
    EXPECT_LE(OverlayThreads, BareThreads) << "the overlay runs threads of its own beside its one GUI thread";
    std::printf("threads: the overlay %d, a bare window program %d\n", OverlayThreads, BareThreads);
}

// The messages of the end of a logon, in order: the program consents to the question, and only
// the end with its flag set ends it.
struct TSessionEnd {
    const char* Name;
    int EndFlag; // the flag of the WM_ENDSESSION that follows the question; -1: the question alone
    bool Ends;
};

void PrintTo(const TSessionEnd& Case, std::ostream* Out) { *Out << Case.Name; }

class EndOfSession : public testing::TestWithParam<TSessionEnd> {};

TEST_P(EndOfSession, ConsentsAndEndsOnlyWhenTheSessionEnds) {
    TFakeDwm Dwm;
    TOverlayProcess Overlay;
    HWND Form = Overlay.WaitForWindow("TMainForm");
    ASSERT_NE(Form, nullptr);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(Form) != 0; }));
    HWND App = Overlay.FindWindowOfClass("TApplication");
    DWORD_PTR Answer = 0;
    ASSERT_NE(SendMessageTimeoutA(App, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, Scaled(5000), &Answer), 0);
    EXPECT_EQ(Answer, 1u) << "the program never holds the end of the logon back";
    if (GetParam().EndFlag >= 0)
        SendMessageTimeoutA(App, WM_ENDSESSION, static_cast<WPARAM>(GetParam().EndFlag), 0, SMTO_ABORTIFHUNG,
                            Scaled(5000), &Answer);
    if (GetParam().Ends) {
        EXPECT_EQ(Overlay.WaitForExit(), 0u);
        return;
    }
    // It runs on: its timer goes on asking the window manager, and the overlay stays up.
    const LONG Asked = Dwm.Calls();
    EXPECT_TRUE(WaitFor([&] { return Dwm.Calls() >= Asked + 5; })) << "ticks go on";
    EXPECT_EQ(Overlay.WaitForExit(0), static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_TRUE(IsWindowVisible(Form));
    PostMessageA(Form, WM_CLOSE, 0, 0);
    EXPECT_EQ(Overlay.WaitForExit(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, EndOfSession,
                         testing::Values(TSessionEnd{"QuestionAlone", -1, false},
                                         TSessionEnd{"Cancelled", FALSE, false}, TSessionEnd{"Ended", TRUE, true}),
                         [](const testing::TestParamInfo<TSessionEnd>& Info) { return std::string(Info.param.Name); });

// The entry's own handlers, in the probe built from it (tests/e2e/winmain): what escapes to the
// entry and is not an Exception is shown in one box, captioned with the title, and the program
// ends with code 0 without running its loop.
struct TEntryFailure {
    const char* Name;
    const char* Raised; // the probe's command line word
    const char* Text;
};

void PrintTo(const TEntryFailure& Case, std::ostream* Out) { *Out << Case.Name; }

class EntryFailure : public testing::TestWithParam<TEntryFailure> {};

TEST_P(EntryFailure, ShowsOneBoxAndExitsWithCodeZero) {
    TOverlayProcess Probe(BuiltFolder() + "winmainprobe.exe", SW_SHOWNORMAL, false, GetParam().Raised);
    ExpectOneErrorBoxThenExit(Probe, 0, GetParam().Text, "winmainprobe");
}

INSTANTIATE_TEST_SUITE_P(Cases, EntryFailure,
                         testing::Values(TEntryFailure{"NotAnException", "int", ""},
                                         TEntryFailure{"OutOfMemory", "bad_alloc", "Out of memory."}),
                         [](const testing::TestParamInfo<TEntryFailure>& Info) {
                             return std::string(Info.param.Name);
                         });

// Every process's window creation watched by a hook (RefuseAppWindow.cpp) that refuses the
// application window of a program named RowVeilWithoutWindows.exe, for as long as the object lives.
class TRefusedApplicationWindow {
public:
    TRefusedApplicationWindow() {
        FLibrary = LoadLibraryA((BuiltFolder() + "refuseappwindow.dll").c_str());
        const auto Hook =
            reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(GetProcAddress(FLibrary, "RefuseAppWindow")));
        FHook = Hook ? SetWindowsHookExA(WH_CBT, Hook, FLibrary, 0) : nullptr;
    }
    ~TRefusedApplicationWindow() {
        if (FHook)
            UnhookWindowsHookEx(FHook);
        if (FLibrary)
            FreeLibrary(FLibrary);
    }
    TRefusedApplicationWindow(const TRefusedApplicationWindow&) = delete;
    TRefusedApplicationWindow& operator=(const TRefusedApplicationWindow&) = delete;
    bool Installed() const { return FHook != nullptr; }

private:
    HMODULE FLibrary;
    HHOOK FHook;
};

// The box for the reason the hook gives: the system's text for ERROR_NOT_ENOUGH_MEMORY.
std::string NotEnoughMemoryBoxText() {
    char Text[512] = "";
    DWORD Length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                  ERROR_NOT_ENOUGH_MEMORY, 0, Text, sizeof Text, nullptr);
    while (Length > 0 && (Text[Length - 1] == '\r' || Text[Length - 1] == '\n' || Text[Length - 1] == ' '))
        --Length;
    return ErrorBoxText(std::string(Text, Length));
}

// Without its application window nothing can run: the program says why in an error box, then ends
// with exit code 1 instead of crashing out of its start-up code.
TEST(ApplicationWindow, ThatCannotBeMadeIsReportedAndEndsTheProgramWithExitCodeOne) {
    const std::string Name = "RowVeilWithoutWindows.exe";
    TRefusedApplicationWindow Refused;
    ASSERT_TRUE(Refused.Installed());
    TExeCopy Exe(ShippedStoredForm(), Name);
    TOverlayProcess Overlay(Exe.Path());
    EXPECT_NE(NotEnoughMemoryBoxText(), "") << "the reason is the system's text for the error";
    ExpectOneErrorBoxThenExit(Overlay, 1, NotEnoughMemoryBoxText(), "Rowveilwithoutwindows");
}

// A stored form that cannot be read: one error box with the reason, nothing else, exit code 0.
struct TBrokenExe {
    const char* Name;
    std::string (*Form)();
    const char* Text;
};

void PrintTo(const TBrokenExe& Case, std::ostream* Out) { *Out << Case.Name; }

TStoredObject ShippedRoot() { return ReadStoredForm(ShippedStoredForm().data(), ShippedStoredForm().size()); }

// The shipped form with Added at the end of the form's properties: a later value wins.
std::string WithProperties(const std::vector<TStoredProperty>& Added) {
    TStoredObject Root = ShippedRoot();
    Root.Properties.insert(Root.Properties.end(), Added.begin(), Added.end());
    return WriteStoredForm(Root);
}

std::string WithProperty(const std::string& Name, TStoredValue Value) { return WithProperties({{Name, Value}}); }

TStoredProperty Integer(const char* Name, int64_t Value) {
    TStoredValue Number;
    Number.Kind = TValueKind::Integer;
    Number.Int = Value;
    return {Name, Number};
}

const TBrokenExe BrokenExes[] = {
    {"Missing", [] { return std::string(); }, "Resource TMainForm not found."},
    {"Truncated", [] { return ShippedStoredForm().substr(0, 40); }, "Stream read error."},
    {"WrongSignature", [] { return "TPF1" + ShippedStoredForm().substr(4); }, "Invalid stream format."},
    {"UnknownProperty",
     [] {
         TStoredValue True;
         True.Kind = TValueKind::True;
         return WithProperty("Sparkle", True);
     },
     "Error reading MainForm.Sparkle: Property Sparkle does not exist."},
    {"WrongValueKind",
     [] {
         TStoredValue Text;
         Text.Kind = TValueKind::String;
         Text.Bytes = "wide";
         return WithProperty("ClientWidth", Text);
     },
     "Error reading MainForm.ClientWidth: Invalid property value."},
    {"HugeClientWidth",
     [] {
         TStoredValue Huge;
         Huge.Kind = TValueKind::Integer;
         Huge.Int = 2147483647;
         return WithProperty("ClientWidth", Huge);
     },
     "Error reading MainForm.ClientWidth: Invalid property value."},
    // Each value within its bounds, but made at half the display's pixels per inch with a text
    // height of one pixel: scaled for the display, the client height is past the coordinate limit.
    {"ScaledClientHeightPastLimit",
     [] {
         return WithProperties(
             {Integer("ClientHeight", 28777), Integer("PixelsPerInch", 48), Integer("TextHeight", 1)});
     },
     "Error reading MainForm.ClientHeight: Invalid property value."},
    // 8 MiB of one-byte values: unbounded, the reader asked for one block of hundreds of MB, which
    // a 32-bit process cannot find, and the box showed an empty text.
    {"LongList",
     [] {
         TStoredValue Empty;
         Empty.Kind = TValueKind::List;
         std::string Stream = WithProperty("Sparkle", Empty);
         const std::string EmptyList = "\x07Sparkle\x01\x00"s;
         const size_t At = Stream.find(EmptyList);
         const std::string Falses(8u << 20, '\x08');
         return Stream.replace(At + EmptyList.size() - 1, 0, Falses);
     },
     "Invalid stream format."},
    // A second timer would tick too, and ask the window manager twice as often.
    {"SecondTimer",
     [] {
         TStoredObject Root = ShippedRoot();
         Root.Children.push_back(Root.Children.at(0));
         return WriteStoredForm(Root);
     },
     "A component named Timer already exists."},
};

class BrokenStoredForm : public testing::TestWithParam<TBrokenExe> {};

TEST_P(BrokenStoredForm, ShowsOneErrorBoxAndExitsWithCodeZero) {
    TExeCopy Exe(GetParam().Form());
    TOverlayProcess Overlay(Exe.Path());
    ExpectOneErrorBoxThenExit(Overlay, 0, GetParam().Text, "Rowveil");
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenStoredForm, testing::ValuesIn(BrokenExes),
                         [](const testing::TestParamInfo<TBrokenExe>& Info) { return std::string(Info.param.Name); });

} // namespace
