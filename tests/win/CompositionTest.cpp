// The composition watch in-process: each paint and tick asks the window manager (here the
// DWMAPI.DLL double) and shows, raises or hides the overlay accordingly.
#include "FakeDwm.h"
#include "Main.h"
#include "Pixels.h"
#include "ProbeForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every window call that reaches the form while a test watches, as the system reports it
// (WM_WINDOWPOSCHANGING): shows, hides, z-order-only raises, and anything else as "place"; all but
// hides marked "activating" unless they carry SWP_NOACTIVATE.
std::vector<std::string> WindowCalls;
WNDPROC FormProc = nullptr;

LRESULT CALLBACK RecordCalls(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_WINDOWPOSCHANGING) {
        const UINT Flags = reinterpret_cast<const WINDOWPOS*>(LParam)->flags;
        std::string Call = Flags & SWP_SHOWWINDOW                                                    ? "show"
                           : Flags & SWP_HIDEWINDOW                                                  ? "hide"
                           : !(Flags & SWP_NOZORDER) && (Flags & SWP_NOMOVE) && (Flags & SWP_NOSIZE) ? "raise"
                                                                                                     : "place";
        if (!(Flags & (SWP_NOACTIVATE | SWP_HIDEWINDOW)))
            Call += " activating";
        WindowCalls.push_back(Call);
    }
    return CallWindowProcA(FormProc, Wnd, Msg, WParam, LParam);
}

class CompositionWatch : public testing::Test {
protected:
    TFakeDwm Dwm;
    void SetUp() override {
        Application->CreateForm(MainForm);
        // The test drives the ticks itself.
        MainForm->Timer->SetEnabled(false);
    }
    void Place(bool Shown) {
        Dwm.Answer(TRUE);
        MainForm->SetVisible(Shown);
        PumpMessages(100);
        FormProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(MainForm->Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordCalls)));
        WindowCalls.clear();
    }
    // A paint of the form into a bitmap of ours: did it draw the pattern (a black row 1)?
    bool PaintDrawsPattern() {
        const TPixels Client = PrintClient(MainForm->Handle());
        return Client.At(0, 1) == RGB(0, 0, 0);
    }
    void Tick() { MainForm->TimerTimer(MainForm->Timer); }
};

struct TStep {
    const char* Name;
    bool Paint; // else a tick
    BOOL Answer;
    bool ShownBefore;
    bool ShownAfter;
    std::vector<std::string> Calls; // for ticks
    bool Drawn;                     // for paints
    bool Covered = false;           // a topmost window of the test lies above the form
};

// A topmost window shown above everything the test has made, for as long as it lives.
class TCover {
public:
    TCover() {
        FWnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "STATIC", "Cover", WS_POPUP, 0, 0, 100, 100, nullptr,
                               nullptr, nullptr, nullptr);
        SetWindowPos(FWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    ~TCover() { DestroyWindow(FWnd); }
    TCover(const TCover&) = delete;
    TCover& operator=(const TCover&) = delete;
    HWND Handle() const { return FWnd; }

private:
    HWND FWnd;
};

void PrintTo(const TStep& Step, std::ostream* Out) { *Out << Step.Name; }

class CompositionStep : public CompositionWatch, public testing::WithParamInterface<TStep> {};

TEST_P(CompositionStep, HasItsEffect) {
    const TStep& Step = GetParam();
    Place(Step.ShownBefore);
    std::unique_ptr<TCover> Cover;
    if (Step.Covered) {
        Cover.reset(new TCover);
        ASSERT_EQ(GetWindow(MainForm->Handle(), GW_HWNDPREV), Cover->Handle());
    }
    Dwm.Answer(Step.Answer);
    const LONG CallsBefore = Dwm.Calls();
    if (Step.Paint) {
        EXPECT_EQ(PaintDrawsPattern(), Step.Drawn);
    } else {
        Tick();
        EXPECT_EQ(WindowCalls, Step.Calls);
    }
    EXPECT_EQ(Dwm.Calls() - CallsBefore, 1) << "every event asks afresh, once";
    EXPECT_EQ(MainForm->Visible(), Step.ShownAfter);
    EXPECT_EQ(IsWindowVisible(MainForm->Handle()) != 0, Step.ShownAfter);
    if (Step.ShownAfter) {
        EXPECT_TRUE(IsZoomed(MainForm->Handle()));
        EXPECT_EQ(GetWindow(MainForm->Handle(), GW_HWNDPREV), nullptr) << "nothing lies above the overlay";
    }
}

using Calls = std::vector<std::string>;
INSTANTIATE_TEST_SUITE_P(Table, CompositionStep,
                         testing::Values(TStep{"PaintOnShown", true, TRUE, true, true, {}, true},
                                         TStep{"PaintOffShown", true, FALSE, true, false, {}, false},
                                         // Shown maximized without activating; raised only when covered.
                                         TStep{"TickOnHidden", false, TRUE, false, true, Calls{"place", "show"}, false},
                                         TStep{"TickOnHiddenCovered", false, TRUE, false, true,
                                               Calls{"place", "show", "raise"}, false, true},
                                         TStep{"TickOnShown", false, TRUE, true, true, Calls{}, false},
                                         TStep{"TickOnShownCovered", false, TRUE, true, true, Calls{"raise"}, false,
                                               true},
                                         TStep{"TickOffShown", false, FALSE, true, false, Calls{"hide"}, false},
                                         TStep{"TickOffHidden", false, FALSE, false, false, Calls{}, false},
                                         // Any non-zero answer is "on", not only TRUE: all 32 bits count.
                                         TStep{"TickHighBitHidden", false, static_cast<BOOL>(0x80000000), false, true,
                                               Calls{"place", "show"}, false},
                                         TStep{"PaintBit8Shown", true, 0x100, true, true, {}, true}),
                         [](const testing::TestParamInfo<TStep>& Info) { return std::string(Info.param.Name); });

// A query that fails without writing its answer leaves the previous one to decide.
struct TUnwritten {
    const char* Name;
    int Previous; // -1: no answer ever written
    bool ShownAfter;
};

void PrintTo(const TUnwritten& Case, std::ostream* Out) { *Out << Case.Name; }

class UnwrittenAnswer : public CompositionWatch, public testing::WithParamInterface<TUnwritten> {};

TEST_P(UnwrittenAnswer, LeavesThePreviousAnswerToDecide) {
    if (GetParam().Previous >= 0) {
        Place(true);
        Dwm.Answer(GetParam().Previous);
        Tick();
    }
    Dwm.Fail();
    Tick();
    EXPECT_EQ(MainForm->Visible(), GetParam().ShownAfter);
    EXPECT_EQ(CompositionEnabled, GetParam().Previous > 0 ? TRUE : FALSE);
}

INSTANTIATE_TEST_SUITE_P(Table, UnwrittenAnswer,
                         testing::Values(TUnwritten{"NeverWritten", -1, false}, TUnwritten{"AfterOn", 1, true},
                                         TUnwritten{"AfterOff", 0, false}),
                         [](const testing::TestParamInfo<TUnwritten>& Info) { return std::string(Info.param.Name); });

TEST_F(CompositionWatch, TicksKeepComingWhileHidden) {
    Dwm.Answer(FALSE);
    MainForm->Timer->SetEnabled(true);
    PumpMessages(200);
    ASSERT_FALSE(MainForm->Visible());
    const LONG Before = Dwm.Calls();
    PumpMessages(1000);
    EXPECT_GE(Dwm.Calls() - Before, 5) << "about twenty ticks fall in a second";
    Dwm.Answer(TRUE);
    EXPECT_TRUE(PumpUntil([] { return MainForm->Visible(); }, 2000)) << "a tick brings the overlay back";
    EXPECT_TRUE(IsZoomed(MainForm->Handle()));
}

TEST_F(CompositionWatch, BindsTheSystemFoldersLibrary) {
    ASSERT_NE(DwmIsCompositionEnabledProc, nullptr);
    HMODULE Module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(reinterpret_cast<void*>(DwmIsCompositionEnabledProc)), &Module);
    char Loaded[MAX_PATH] = "", System[MAX_PATH] = "";
    GetModuleFileNameA(Module, Loaded, MAX_PATH);
    GetSystemDirectoryA(System, MAX_PATH);
    EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, Loaded, -1,
                             (std::string(System) + "\\dwmapi.dll").c_str(), -1),
              CSTR_EQUAL)
        << Loaded;
}

// Without the library or its entry point the query answers "off": the overlay stays hidden, and
// nothing is reported at every tick.
TEST_F(CompositionWatch, MissingQueryMeansOff) {
    char System[MAX_PATH] = "";
    GetSystemDirectoryA(System, MAX_PATH);
    EXPECT_EQ(BindCompositionQuery(std::string(System) + "\\no-such-dwmapi.dll"), nullptr) << "missing library";
    EXPECT_EQ(BindCompositionQuery(std::string(System) + "\\kernel32.dll"), nullptr) << "missing entry point";
    EXPECT_EQ(BindCompositionQuery(""), nullptr) << "no system folder";

    Place(true);
    DwmIsCompositionEnabledProc = nullptr;
    CompositionEnabled = FALSE;
    EXPECT_FALSE(PaintDrawsPattern());
    EXPECT_FALSE(MainForm->Visible());
    Tick();
    EXPECT_FALSE(MainForm->Visible());
    EXPECT_TRUE(WindowCalls == Calls{"hide"}) << "hidden once, by the paint";
}

} // namespace
