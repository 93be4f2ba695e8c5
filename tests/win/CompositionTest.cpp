// The composition watch in-process: each paint and tick asks the window manager (here the
// DWMAPI.DLL double) and shows, raises or hides the overlay accordingly.
#include "FakeDwm.h"
#include "LinePattern.h"
#include "Main.h"
#include "OverlayState.h"
#include "Pixels.h"
#include "ProbeForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the system reports to the form while a test watches: every activation (a window call
// without SWP_NOACTIVATE, or the window made active), and every show. Which calls the program
// makes, and in which order, is its own business.
struct TSeen {
    std::vector<std::string> Activations;
    int Shows = 0;
};
TSeen Seen;
WNDPROC FormProc = nullptr;

LRESULT CALLBACK RecordCalls(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_WINDOWPOSCHANGING) {
        const UINT Flags = reinterpret_cast<const WINDOWPOS*>(LParam)->flags;
        Seen.Shows += (Flags & SWP_SHOWWINDOW) != 0;
        if (!(Flags & (SWP_NOACTIVATE | SWP_HIDEWINDOW)))
            Seen.Activations.push_back("window call with flags " + std::to_string(Flags));
    } else if (Msg == WM_ACTIVATE && LOWORD(WParam) != WA_INACTIVE) {
        Seen.Activations.push_back("WM_ACTIVATE");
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
    // Shows the form, then hides it again unless Shown: a hidden overlay is one that has been on
    // screen, as when composition went off. The form is ready once the paint its show asked for
    // has been handled, so that paint's query is not counted as the step's.
    void Place(bool Shown) {
        Dwm.Answer(TRUE);
        const LONG Before = Dwm.Calls();
        MainForm->SetVisible(true);
        HWND Form = MainForm->Handle();
        ASSERT_TRUE(PumpUntil(
            [&] { return IsWindowVisible(Form) && Dwm.Calls() > Before && !GetUpdateRect(Form, nullptr, FALSE); },
            5000))
            << "the form shown painted";
        MainForm->SetVisible(Shown);
        FormProc =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrA(Form, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordCalls)));
        Seen = TSeen{};
    }
    // A paint of the form into a bitmap of ours: did it draw the pattern (a black row 1)?
    bool PaintDrawsPattern() {
        const TPixels Client = PrintClient(MainForm->Handle());
        return Client.At(0, 1) == RGB(0, 0, 0);
    }
    void Tick() { MainForm->TimerTimer(MainForm->Timer); }
    // The overlay back on screen is repainted: that paint asks the window manager again and draws
    // the pattern (read off the paint's own device context, as the paint leaves it).
    void ExpectTheRepaintToDraw() {
        HWND Form = MainForm->Handle();
        int Paints = 0;
        bool Drawn = false;
        const TPaintWatch Watch(*MainForm, [&](HDC DC) {
            ++Paints;
            Drawn = GetPixel(DC, 0, 0) == static_cast<COLORREF>(KeyColor) && GetPixel(DC, 0, 1) == RGB(0, 0, 0);
        });
        const LONG Before = Dwm.Calls();
        EXPECT_TRUE(PumpUntil([&] { return Paints > 0 && !GetUpdateRect(Form, nullptr, FALSE); }, 5000))
            << "no repaint after the show";
        EXPECT_EQ(Dwm.Calls() - Before, Paints) << "every repaint asks again";
        EXPECT_TRUE(Drawn) << "and draws the pattern";
    }
    // What holds after every paint and tick, whatever it did: the overlay is never activated, never
    // even briefly shown while composition is off, keeps its set-up, and while shown it is
    // maximized with nothing above it.
    void ExpectTheOverlayAfterwards(bool Shown, bool CompositionOn) {
        HWND Form = MainForm->Handle();
        EXPECT_TRUE(Seen.Activations.empty()) << "activated: " << testing::PrintToString(Seen.Activations);
        EXPECT_NE(GetActiveWindow(), Form);
        if (!CompositionOn) {
            EXPECT_EQ(Seen.Shows, 0) << "shown while composition is off";
        }
        for (const TFact& Fact : OverlayEndState(Form, Application->Handle()))
            EXPECT_EQ(Fact.Seen, Fact.Expected) << Fact.What;
        EXPECT_EQ(MainForm->Visible(), Shown);
        EXPECT_EQ(IsWindowVisible(Form) != 0, Shown);
        if (Shown) {
            EXPECT_TRUE(IsZoomed(Form));
            EXPECT_EQ(GetWindow(Form, GW_HWNDPREV), nullptr) << "nothing lies above the overlay";
            RECT Window;
            GetWindowRect(Form, &Window);
            const RECT Monitor = MonitorArea(Form);
            EXPECT_TRUE(EqualRect(&Window, &Monitor)) << "covers its monitor: " << Window.left << "," << Window.top
                                                      << " - " << Window.right << "," << Window.bottom;
        }
    }
};

struct TStep {
    const char* Name;
    bool Paint; // else a tick
    BOOL Answer;
    bool ShownBefore;
    bool ShownAfter;
    bool Drawn;           // for paints
    bool Covered = false; // a topmost window of the test lies above the form
    // The display changed under the shown form and no message said so (as Wine does for a change
    // made outside it): the form lies off its monitor's rectangle.
    bool Displaced = false;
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
    if (Step.Displaced) {
        const RECT Monitor = MonitorArea(MainForm->Handle());
        SetWindowPos(MainForm->Handle(), nullptr, Monitor.left + 30, Monitor.top + 20, 640, 480,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Dwm.Answer(Step.Answer);
    const LONG CallsBefore = Dwm.Calls();
    if (Step.Paint) {
        EXPECT_EQ(PaintDrawsPattern(), Step.Drawn);
    } else {
        Tick();
    }
    EXPECT_EQ(Dwm.Calls() - CallsBefore, 1) << "every event asks afresh, once";
    ExpectTheOverlayAfterwards(Step.ShownAfter, Step.Answer != 0);
    if (!Step.ShownBefore && Step.ShownAfter)
        ExpectTheRepaintToDraw();
}

INSTANTIATE_TEST_SUITE_P(Table, CompositionStep,
                         testing::Values(TStep{"PaintOnShown", true, TRUE, true, true, true},
                                         TStep{"PaintOffShown", true, FALSE, true, false, false},
                                         TStep{"TickOnHidden", false, TRUE, false, true, false},
                                         TStep{"TickOnHiddenCovered", false, TRUE, false, true, false, true},
                                         TStep{"TickOnShown", false, TRUE, true, true, false},
                                         TStep{"TickOnShownCovered", false, TRUE, true, true, false, true},
                                         TStep{"TickOnShownDisplaced", false, TRUE, true, true, false, false, true},
                                         TStep{"TickOffShown", false, FALSE, true, false, false},
                                         TStep{"TickOffHidden", false, FALSE, false, false, false},
                                         // Any non-zero answer is "on", not only TRUE: all 32 bits count.
                                         TStep{"TickHighBitHidden", false, static_cast<BOOL>(0x80000000), false, true,
                                               false},
                                         TStep{"PaintBit8Shown", true, 0x100, true, true, true}),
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
    Place(true);
    Dwm.Answer(FALSE);
    MainForm->Timer->SetEnabled(true);
    ASSERT_TRUE(PumpUntil([] { return !MainForm->Visible(); }, 5000)) << "a tick hides the overlay";
    // Hidden, nothing paints: every query now is a tick, and each finds the overlay still hidden.
    const LONG Before = Dwm.Calls();
    bool StayedHidden = true;
    EXPECT_TRUE(PumpUntil(
        [&] {
            StayedHidden = StayedHidden && !IsWindowVisible(MainForm->Handle());
            return Dwm.Calls() >= Before + 10;
        },
        5000))
        << "only " << Dwm.Calls() - Before << " ticks came while hidden";
    EXPECT_TRUE(StayedHidden);
    Dwm.Answer(TRUE);
    EXPECT_TRUE(PumpUntil([] { return MainForm->Visible(); }, 5000)) << "a tick brings the overlay back";
    ExpectTheOverlayAfterwards(true, true);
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
    EXPECT_EQ(BindCompositionQuery("no-such-dwmapi.dll"), nullptr) << "missing library";
    EXPECT_EQ(BindCompositionQuery("kernel32.dll"), nullptr) << "missing entry point";
    EXPECT_EQ(BindCompositionQuery(""), nullptr) << "no name";

    Place(true);
    DwmIsCompositionEnabledProc = nullptr;
    CompositionEnabled = FALSE;
    EXPECT_FALSE(PaintDrawsPattern());
    EXPECT_FALSE(MainForm->Visible());
    Tick();
    ExpectTheOverlayAfterwards(false, false);
}

} // namespace
