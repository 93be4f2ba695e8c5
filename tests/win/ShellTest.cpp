// The application shell in-process: how a form is created from its stored form, when its
// handlers run, and what happens to failures on the way.
#include "ErrorBoxes.h"
#include "ProbeForm.h"
#include "StoredFormReader.h"
#include "StoredFormWriter.h"
#include "TimeScale.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// The caption of every error box: the title the test exe's own name, wintests.exe, gives.
std::string ExpectedTitle() { return "wintests"; }

TEST(ApplicationWindow, ShowsTheTitleAndTheMainIcon) {
    EXPECT_EQ(Application->Title(), ExpectedTitle());
    char Text[64] = "";
    GetWindowTextA(Application->Handle(), Text, sizeof Text);
    EXPECT_EQ(std::string(Text), ExpectedTitle());
    // The test exe carries the program's resources; a resource icon is loaded once per process.
    const HICON Main = LoadIconA(GetModuleHandleA(nullptr), "MAINICON");
    ASSERT_NE(Main, nullptr);
    EXPECT_EQ(reinterpret_cast<HICON>(GetClassLongPtrA(Application->Handle(), GCLP_HICON)), Main);
}

// The title rule as the program has it on Windows: the file name without its folder and without
// everything from its first "." on, every character after the first lowered as the system lowers
// it in its ANSI code page, not only the ASCII letters. (The host's build of the rule, which
// cannot ask Windows, lowers ASCII alone: tests/host checks that one.)
TEST(Title, IsTheFileNamesFirstPartLoweredAsTheCodePageLowersIt) {
    ASSERT_EQ(GetACP(), 1252u) << "the cases are written in code page 1252";
    const struct {
        const char* Path;
        const char* Title;
    } Cases[] = {
        {"C:\\Program Files\\RowVeil.exe", "Rowveil"},
        {"C:\\a.b\\MY.APP.EXE", "My"}, // dots in folders do not count
        {"C:RowVeil.exe", "Rowveil"},
        {"\\\\server\\share\\ROWVEIL", "Rowveil"},
        {"X.exe", "X"},
        {"", ""},
        {"C:\\Apps\\R\xC9SEAU.EXE", "R\xE9seau"},
        {"C:\\Apps\\\xC9TAT.EXE", "\xC9tat"}, // the first character stays as it is
        {"C:\\Apps\\\xC5\xD8\x8A\x9F.exe", "\xC5\xF8\x9A\xFF"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(TitleFromExeName(Case.Path), Case.Title) << Case.Path;
}

TEST(FormConstruction, OnCreateRunsOnceOnAFullyBuiltHiddenForm) {
    RecordTimerStarts();
    Application->CreateForm(ProbeForm);

    ASSERT_NE(ProbeForm, nullptr);
    EXPECT_EQ(Log.Creates, 1);
    EXPECT_EQ(Log.ReferenceInCreate, ProbeForm) << "the reference must be set before OnCreate runs";
    EXPECT_TRUE(Log.TimerInCreate) << "Timer is streamed before OnCreate";
    EXPECT_EQ(Log.IntervalInCreate, 50u);
    EXPECT_TRUE(Log.WindowInCreate) << "the window exists when OnCreate runs";
    EXPECT_FALSE(Log.VisibleInCreate) << "and is still hidden";
    EXPECT_EQ(Log.TimerStarts, std::vector<UINT>{50}) << "started once, at 50 ms, never at the default 1000 ms";
    EXPECT_EQ(Application->MainForm(), ProbeForm) << "the first form created is the main form";
    EXPECT_EQ(ProbeForm->Timer->Owner(), ProbeForm);
    EXPECT_EQ(ProbeForm->Owner(), Application);
    EXPECT_EQ(GetWindow(ProbeForm->Handle(), GW_OWNER), Application->Handle());

    PumpUntil([] { return Log.Ticks >= 3; }, 5000);
    EXPECT_GE(Log.Ticks, 3) << "the timer ticks while the form is hidden";
    EXPECT_EQ(Log.Creates, 1) << "OnCreate never runs again";
}

TEST(FormConstruction, FailureInOnCreateIsReportedOnceAndStartUpGoesOn) {
    Log.CreateAction = [] { throw Exception("Set-up failed"); };
    TBoxWatcher Boxes;
    Application->CreateForm(ProbeForm);

    ASSERT_NE(ProbeForm, nullptr) << "construction completes";
    EXPECT_EQ(Application->MainForm(), ProbeForm);
    ASSERT_EQ(Boxes.Seen().size(), 1u);
    EXPECT_EQ(Boxes.Seen()[0].Text, "Set-up failed.");
    EXPECT_EQ(Boxes.Seen()[0].Caption, ExpectedTitle());
    EXPECT_TRUE(Boxes.Seen()[0].ErrorIcon);
    EXPECT_EQ(Boxes.Seen()[0].Buttons, std::vector<int>{IDOK}) << "one button, OK";

    ProbeForm->SetVisible(true);
    EXPECT_TRUE(IsWindowVisible(ProbeForm->Handle())) << "the form is shown as usual afterwards";
    // A box shown meanwhile would be shown on this thread, before the loop got this far.
    EXPECT_TRUE(PumpUntil([] { return Log.Paints >= 1 && Log.Ticks >= 2; }, 5000)) << "the loop paints and ticks";
    EXPECT_EQ(Boxes.Seen().size(), 1u) << "reported once";
}

// What creating the probe form raised, as "class: message"; with Show, the failure is shown first,
// as the entry shows it.
std::string ConstructionFailure(bool Show = false) {
    try {
        Application->CreateForm(ProbeForm);
        return "(nothing raised)";
    } catch (const Exception& E) {
        if (Show)
            Application->ShowException(E);
        const char* Class = dynamic_cast<const EReadError*>(&E)        ? "EReadError"
                            : dynamic_cast<const EResNotFound*>(&E)    ? "EResNotFound"
                            : dynamic_cast<const EOutOfResources*>(&E) ? "EOutOfResources"
                            : dynamic_cast<const EOutOfMemory*>(&E)    ? "EOutOfMemory"
                                                                       : "another Exception";
        return Class + ": "s + E.Message;
    } catch (...) {
        return "not an Exception";
    }
}

// Construction raised Failure, reset the reference and left nothing behind.
void ExpectNothingLeftAfter(const std::string& Failure) {
    EXPECT_EQ(ConstructionFailure(), Failure);
    EXPECT_EQ(ProbeForm, nullptr) << "the reference is reset when construction fails";
    EXPECT_EQ(Application->MainForm(), nullptr);
    EXPECT_EQ(Application->ComponentCount(), 0u) << "the half-built form is destroyed";
    EXPECT_EQ(FindWindowA(TProbeForm::StoredName, nullptr), nullptr) << "and its window with it";
    EXPECT_EQ(Log.Creates, 0);
}

// A form that cannot be made, from a stored form of its own.
struct TBrokenForm {
    const char* Name;
    const char* StoredName;
    const char* Failure; // "class: message"
    bool RefuseTimers = false;
};

void PrintTo(const TBrokenForm& Case, std::ostream* Out) { *Out << Case.Name; }

class BrokenStoredForm : public testing::TestWithParam<TBrokenForm> {};

TEST_P(BrokenStoredForm, FailsConstructionWithItsReasonAndLeavesNothingBehind) {
    TProbeForm::StoredName = GetParam().StoredName;
    if (GetParam().RefuseTimers)
        RecordTimerStarts(/*RefuseTimers=*/true);
    ExpectNothingLeftAfter(GetParam().Failure);
    if (GetParam().RefuseTimers) {
        EXPECT_EQ(Log.TimerStarts, std::vector<UINT>{50}) << "the one start, refused";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenStoredForm,
    testing::Values(
        TBrokenForm{"Missing", "TNoSuchForm", "EResNotFound: Resource TNoSuchForm not found"},
        TBrokenForm{"UnknownProperty", "TUnknownProperty",
                    "EReadError: Error reading ProbeForm.Colour: Property Colour does not exist"},
        TBrokenForm{"WrongKind", "TWrongKind",
                    "EReadError: Error reading ProbeForm.ClientWidth: Invalid property value"},
        TBrokenForm{"UnknownHandler", "TUnknownHandler",
                    "EReadError: Error reading ProbeForm.OnCreate: Method FormDestroy not found"},
        TBrokenForm{"UnknownClass", "TUnknownClass", "EReadError: Class TButton not found"},
        TBrokenForm{"BadInterval", "TBadInterval", "EReadError: Error reading Timer.Interval: Invalid property value"},
        TBrokenForm{"DuplicateName", "TDuplicateName", "EReadError: A component named timer already exists"},
        // The refused timer keeps the class of the failure; the reader adds the property that started it.
        TBrokenForm{"RefusedTimer", "TProbeForm",
                    "EOutOfResources: Error reading Timer.OnTimer: Not enough timers available", true}),
    [](const testing::TestParamInfo<TBrokenForm>& Info) { return std::string(Info.param.Name); });

// The probe's own stored form with Added appended to the form's properties: a later value wins.
std::string GeneratedForm;

std::string_view FindGeneratedForm(const char*) { return GeneratedForm; }

void UseProbeFormWith(const std::vector<TStoredProperty>& Added) {
    const std::string_view Probe = TForm::FindStoredForm("TProbeForm");
    TStoredObject Root = ReadStoredForm(Probe.data(), Probe.size());
    Root.Properties.insert(Root.Properties.end(), Added.begin(), Added.end());
    GeneratedForm = WriteStoredForm(Root);
    TForm::FindStoredForm = FindGeneratedForm;
}

TStoredProperty Integer(const char* Name, int64_t Value) {
    TStoredProperty Property;
    Property.Name = Name;
    Property.Value.Kind = TValueKind::Integer;
    Property.Value.Int = Value;
    return Property;
}

// Values out of range: a size or a font past the coordinate limit, when stored or once scaled for
// a display of other pixels per inch (these tests run at 96), and measures that scaling divides by.
struct TOutOfRange {
    const char* Name;
    std::vector<TStoredProperty> Added;
    const char* Property; // the one the failure names
};

void PrintTo(const TOutOfRange& Case, std::ostream* Out) { *Out << Case.Name; }

class OutOfRangeStoredForm : public testing::TestWithParam<TOutOfRange> {};

TEST_P(OutOfRangeStoredForm, FailsAsAnInvalidPropertyValue) {
    UseProbeFormWith(GetParam().Added);
    ExpectNothingLeftAfter("EReadError: Error reading ProbeForm."s + GetParam().Property + ": Invalid property value");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutOfRangeStoredForm,
    testing::Values(TOutOfRange{"HugeClientWidth", {Integer("ClientWidth", 2147483647)}, "ClientWidth"},
                    TOutOfRange{"ClientHeightPastLimit", {Integer("ClientHeight", 32768)}, "ClientHeight"},
                    TOutOfRange{"NegativeClientHeight", {Integer("ClientHeight", -1)}, "ClientHeight"},
                    TOutOfRange{"FontHeightPastLimit", {Integer("Font.Height", -32768)}, "Font.Height"},
                    TOutOfRange{"PositiveFontHeightPastLimit", {Integer("Font.Height", 32768)}, "Font.Height"},
                    TOutOfRange{"NoPixelsPerInch", {Integer("PixelsPerInch", 0)}, "PixelsPerInch"},
                    TOutOfRange{"PixelsPerInchPastLimit", {Integer("PixelsPerInch", 32768)}, "PixelsPerInch"},
                    TOutOfRange{"NegativeTextHeight", {Integer("TextHeight", -13)}, "TextHeight"},
                    TOutOfRange{"TextHeightPastLimit", {Integer("TextHeight", 32768)}, "TextHeight"},
                    // Each within its bounds, but twice the font on a display of twice the pixels per inch
                    // is past the limit; the client size grows by the measured text height against one pixel.
                    TOutOfRange{"ScaledFontPastLimit",
                                {Integer("ClientHeight", 28777), Integer("Font.Height", -32054),
                                 Integer("PixelsPerInch", 48), Integer("TextHeight", 1)},
                                "Font.Height"},
                    TOutOfRange{
                        "ScaledClientHeightPastLimit",
                        {Integer("ClientHeight", 28777), Integer("PixelsPerInch", 48), Integer("TextHeight", 1)},
                        "ClientHeight"},
                    TOutOfRange{"ScaledClientWidthPastLimit",
                                {Integer("ClientWidth", 32767), Integer("PixelsPerInch", 48), Integer("TextHeight", 1)},
                                "ClientWidth"}),
    [](const testing::TestParamInfo<TOutOfRange>& Info) { return std::string(Info.param.Name); });

// A form made at half the display's pixels per inch: the font doubles, and the client size grows
// as the measured text height does against the stored one; the window takes that size.
TEST(FormConstruction, ScalesAFormMadeAtOtherPixelsPerInch) {
    UseProbeFormWith({Integer("PixelsPerInch", 48)});
    Application->CreateForm(ProbeForm);
    ASSERT_NE(ProbeForm, nullptr);
    EXPECT_EQ(ProbeForm->Font.Height, -22);
    EXPECT_GT(ProbeForm->ClientWidth, 240);
    EXPECT_GT(ProbeForm->ClientHeight, 120);
    RECT Client{};
    GetClientRect(ProbeForm->Handle(), &Client);
    EXPECT_EQ(Client.right, ProbeForm->ClientWidth);
    EXPECT_EQ(Client.bottom, ProbeForm->ClientHeight);
}

// Memory running out while the form is made: the entry catches Exception and shows its text.
struct TOutOfMemory {
    const char* Name;
    std::function<void()> TProbeLog::*Hook;
};

void PrintTo(const TOutOfMemory& Case, std::ostream* Out) { *Out << Case.Name; }

class ConstructionOutOfMemory : public testing::TestWithParam<TOutOfMemory> {};

TEST_P(ConstructionOutOfMemory, LeavesAsEOutOfMemoryAndIsShownAsSuch) {
    Log.*GetParam().Hook = [] { throw std::bad_alloc(); };
    TBoxWatcher Boxes;
    EXPECT_EQ(ConstructionFailure(/*Show=*/true), "EOutOfMemory: Out of memory");
    EXPECT_EQ(ProbeForm, nullptr);
    EXPECT_EQ(Application->ComponentCount(), 0u);
    const auto Seen = Boxes.Seen();
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0].Text, "Out of memory.");
}

INSTANTIATE_TEST_SUITE_P(Cases, ConstructionOutOfMemory,
                         testing::Values(TOutOfMemory{"InTheConstructor", &TProbeLog::ConstructAction},
                                         TOutOfMemory{"WhileStreaming", &TProbeLog::ReadAction}),
                         [](const testing::TestParamInfo<TOutOfMemory>& Info) { return std::string(Info.param.Name); });

// A failure in a handler: what the user sees, and that the loop carries on.
struct THandlerFailure {
    const char* Name;
    bool InPaint; // else in a tick
    std::function<void()> Raise;
    const char* Text; // nullptr: no box at all
};

void PrintTo(const THandlerFailure& Case, std::ostream* Out) { *Out << Case.Name; }

class HandlerFailure : public testing::TestWithParam<THandlerFailure> {};

TEST_P(HandlerFailure, IsReportedAndTheHandlerRunsAgain) {
    const THandlerFailure& Case = GetParam();
    bool Raised = false;
    auto FailOnce = [&] {
        if (!Raised) {
            Raised = true;
            Case.Raise();
        }
    };
    (Case.InPaint ? Log.PaintAction : Log.TickAction) = FailOnce;
    TBoxWatcher Boxes;
    Application->CreateForm(ProbeForm);
    ProbeForm->SetVisible(true);

    int& Count = Case.InPaint ? Log.Paints : Log.Ticks;
    ASSERT_TRUE(PumpUntil([&] { return Raised; }, 5000));
    const int AfterFailure = Count;
    if (Case.InPaint)
        InvalidateRect(ProbeForm->Handle(), nullptr, FALSE);
    EXPECT_TRUE(PumpUntil([&] { return Count > AfterFailure && Boxes.Seen().size() == (Case.Text ? 1u : 0u); }, 5000))
        << "the handler runs again after the failure";
    const auto Seen = Boxes.Seen();
    if (!Case.Text) {
        EXPECT_TRUE(Seen.empty()) << "EAbort is dropped silently";
    } else {
        ASSERT_EQ(Seen.size(), 1u);
        EXPECT_EQ(Seen[0].Text, Case.Text);
        EXPECT_EQ(Seen[0].Caption, ExpectedTitle());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandlerFailure,
    testing::Values(THandlerFailure{"TickException", false, [] { throw Exception("Tick failed"); }, "Tick failed."},
                    THandlerFailure{"PaintException", true, [] { throw Exception("Paint failed!"); }, "Paint failed!"},
                    THandlerFailure{"TickAbort", false, [] { throw EAbort("quiet"); }, nullptr},
                    THandlerFailure{"TickOutOfMemory", false, [] { throw std::bad_alloc(); }, "Out of memory."},
                    THandlerFailure{"PaintNonException", true, [] { throw 42; }, ""}),
    [](const testing::TestParamInfo<THandlerFailure>& Info) { return std::string(Info.param.Name); });

// A handler that fails at every tick, while its error box stays open for a second: the box's
// own loop goes on delivering ticks, but never more than one box is open, and once it is closed
// the persisting failure is reported again.
TEST(HandlerFailure, AtEveryTickNeverPilesUpErrorBoxes) {
    Log.TickAction = [] { throw Exception("Tick failed"); };
    TBoxWatcher Boxes(GetCurrentProcessId(), /*Delay=*/1000);
    Application->CreateForm(ProbeForm);
    ASSERT_TRUE(PumpUntil([&] { return Boxes.Seen().size() >= 2; }, 10000)) << "reported again after OK";
    EXPECT_EQ(Boxes.MostOpen(), 1u) << "one box at a time";
    EXPECT_GE(Log.Ticks, 10) << "ticks go on while the box is open";
    for (const TSeenBox& Box : Boxes.Seen())
        EXPECT_EQ(Box.Text, "Tick failed.");
}

// A window procedure that is not the layer's, letting a failure out of DispatchMessage: the way a
// failure escapes a turn of the loop itself rather than a handler of the layer.
LRESULT CALLBACK FailingWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_APP)
        throw Exception("Turn failed");
    return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

TEST(RunLoop, ReportsAFailureEscapingOneTurnAndGoesOn) {
#ifndef __SEH__
    GTEST_SKIP() << "32-bit MinGW unwinds with DWARF tables, which the system's frames between "
                    "DispatchMessage and a window procedure lack: there the failure ends the process";
#endif
    WNDCLASSA Class{};
    Class.lpfnWndProc = FailingWndProc;
    Class.hInstance = GetModuleHandleA(nullptr);
    Class.lpszClassName = "FailingWindow";
    RegisterClassA(&Class);
    HWND Failing = CreateWindowExA(0, "FailingWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(Failing, nullptr);
    TBoxWatcher Boxes;
    Application->CreateForm(ProbeForm);
    // Once the box has come and gone, a tick of the run loop ends it: only the run loop is left to
    // deliver that tick. The deadline only guards against a hang.
    const DWORD Start = GetTickCount();
    Log.TickAction = [&] {
        if ((Boxes.Seen().size() == 1 && FindMessageBoxes(GetCurrentProcessId()).empty()) ||
            GetTickCount() - Start > Scaled(10000))
            Application->Terminate();
    };
    PostMessageA(Failing, WM_APP, 0, 0);
    Application->Run();

    EXPECT_TRUE(Application->Terminated()) << "the loop went on after the failure";
    const auto Seen = Boxes.Seen();
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0].Text, "Turn failed.");
    EXPECT_EQ(Seen[0].Caption, ExpectedTitle());
    DestroyWindow(Failing);
}

// The loop ends on a close of the main form, whichever window the request reaches.
class CloseRequest : public testing::TestWithParam<bool> {};

TEST_P(CloseRequest, EndsTheRunLoop) {
    Application->CreateForm(ProbeForm);
    HWND Target = GetParam() ? Application->Handle() : ProbeForm->Handle();
    PostMessageA(Target, WM_CLOSE, 0, 0);
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(ProbeForm->Visible()) << "Run showed the main form before looping";
}

INSTANTIATE_TEST_SUITE_P(Cases, CloseRequest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& Info) {
                             return std::string(Info.param ? "ToApplicationWindow" : "ToForm");
                         });

// A hook of a test, removed when the test's locals it holds on to go, however the test ends: the
// application, and its window's messages, outlive every test.
class TTestHook {
public:
    explicit TTestHook(TWindowHook Hook) : FId(Application->HookMainWindow(std::move(Hook))) {}
    ~TTestHook() { Application->UnhookMainWindow(FId); }
    TTestHook(const TTestHook&) = delete;
    TTestHook& operator=(const TTestHook&) = delete;
    THookId Id() const { return FId; }

private:
    THookId FId;
};

// Hooks see the application window's messages first, in the order they were added; one that
// handles a message gives its result and ends its handling; the others' messages go on as before.
TEST(MainWindowHook, SeesMessagesFirstAndHandlesThemOrPassesThemOn) {
    Application->CreateForm(ProbeForm);
    std::vector<std::string> Seen;
    const auto Name = [](const TMessage& Message) { return Message.Msg == WM_APP ? "app" : "close"; };
    TTestHook First([&](TMessage& Message) {
        if (Message.Msg != WM_APP && Message.Msg != WM_CLOSE)
            return false;
        Seen.push_back("first "s + Name(Message) + " " + std::to_string(Message.WParam));
        if (Message.Msg != WM_APP)
            return false;
        Message.Result = 42;
        return true;
    });
    TTestHook Second([&](TMessage& Message) {
        if (Message.Msg == WM_APP || Message.Msg == WM_CLOSE)
            Seen.push_back("second "s + Name(Message));
        return false;
    });

    EXPECT_EQ(SendMessageA(Application->Handle(), WM_APP, 7, 0), 42);
    EXPECT_EQ(Seen, std::vector<std::string>{"first app 7"}) << "handled by the first, never shown to the second";
    Seen.clear();
    PostMessageA(Application->Handle(), WM_CLOSE, 0, 0);
    Application->Run();
    EXPECT_TRUE(Application->Terminated()) << "a message no hook handles is the application's, as before";
    EXPECT_EQ(Seen, (std::vector<std::string>{"first close 0", "second close"}));
}

// A removed hook sees no further message, also when it removed itself while it ran; the others
// see every message as before, and removing a hook twice does nothing more.
TEST(MainWindowHook, OnceRemovedSeesNoMessage) {
    std::vector<std::string> Seen;
    const auto Seeing = [&](const char* Name) {
        return [&Seen, Name](TMessage& Message) {
            if (Message.Msg == WM_APP)
                Seen.push_back(Name);
            return false;
        };
    };
    THookId OneShotId = 0;
    TTestHook First(Seeing("first"));
    TTestHook OneShot([&](TMessage& Message) {
        if (Message.Msg != WM_APP)
            return false;
        Seen.push_back("one-shot");
        Application->UnhookMainWindow(OneShotId);
        return false;
    });
    OneShotId = OneShot.Id();
    TTestHook Last(Seeing("last"));

    SendMessageA(Application->Handle(), WM_APP, 0, 0);
    EXPECT_EQ(Seen, (std::vector<std::string>{"first", "one-shot", "last"}));
    Seen.clear();
    SendMessageA(Application->Handle(), WM_APP, 0, 0);
    EXPECT_EQ(Seen, (std::vector<std::string>{"first", "last"})) << "the one-shot removed itself";
    Seen.clear();
    Application->UnhookMainWindow(First.Id());
    Application->UnhookMainWindow(OneShotId);
    SendMessageA(Application->Handle(), WM_APP, 0, 0);
    EXPECT_EQ(Seen, std::vector<std::string>{"last"});
}

TEST(EndOfSession, TheApplicationNeverHoldsTheLogoffBack) {
    Application->CreateForm(ProbeForm);
    EXPECT_EQ(SendMessageA(Application->Handle(), WM_QUERYENDSESSION, 0, 0), 1);
    EXPECT_NE(FindWindowA("TProbeForm", nullptr), nullptr) << "asking ends nothing";
}

} // namespace
