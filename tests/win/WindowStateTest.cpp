// A shown form's window state, read off the live window: every change between the three states
// leaves the window in exactly one, and a maximized form follows its display when it changes.
#include "ProbeForm.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <tuple>

namespace {

const char* StateName(TWindowState State) {
    return State == wsMaximized ? "Maximized" : State == wsMinimized ? "Minimized" : "Normal";
}

std::string Describe(const RECT& R) {
    std::ostringstream Out;
    Out << R.left << "," << R.top << " - " << R.right << "," << R.bottom;
    return Out.str();
}

RECT WindowRect(HWND Wnd) {
    RECT R{};
    GetWindowRect(Wnd, &R);
    return R;
}

RECT WorkArea(HWND Wnd) {
    MONITORINFO Monitor{};
    Monitor.cbSize = sizeof Monitor;
    GetMonitorInfoA(MonitorFromWindow(Wnd, MONITOR_DEFAULTTONEAREST), &Monitor);
    return Monitor.rcWork;
}

// The window shows the state, as the system reports it: iconic, zoomed, or neither.
bool InState(HWND Wnd, TWindowState State) {
    return IsWindowVisible(Wnd) && !!IsIconic(Wnd) == (State == wsMinimized) &&
           !!IsZoomed(Wnd) == (State == wsMaximized);
}

// The probe form (captioned and sizeable) created, then shown in State.
void ShowProbeForm(TWindowState State) {
    Application->CreateForm(ProbeForm);
    ProbeForm->SetWindowState(State);
    ProbeForm->SetVisible(true);
    ASSERT_TRUE(PumpUntil([&] { return InState(ProbeForm->Handle(), State); }, 5000)) << "shown " << StateName(State);
}

using TTransition = std::tuple<TWindowState, TWindowState, bool>;

class WindowStateChange : public testing::TestWithParam<TTransition> {};

TEST_P(WindowStateChange, LeavesTheWindowInExactlyTheNewState) {
    const auto [From, To, HiddenMeanwhile] = GetParam();
    // Where the form lies in its normal state: it comes back there from either other state.
    ASSERT_NO_FATAL_FAILURE(ShowProbeForm(wsNormal));
    HWND Form = ProbeForm->Handle();
    const RECT Normal = WindowRect(Form);
    ProbeForm->SetWindowState(From);
    ASSERT_TRUE(PumpUntil([&] { return InState(Form, From); }, 5000)) << "in the starting state";

    if (HiddenMeanwhile)
        ProbeForm->SetVisible(false);
    ProbeForm->SetWindowState(To);
    if (HiddenMeanwhile)
        ProbeForm->SetVisible(true);

    EXPECT_TRUE(PumpUntil([&] { return InState(Form, To); }, 5000))
        << "iconic " << !!IsIconic(Form) << ", zoomed " << !!IsZoomed(Form) << ", visible " << !!IsWindowVisible(Form);
    const auto Style = static_cast<DWORD>(GetWindowLongA(Form, GWL_STYLE));
    EXPECT_FALSE((Style & WS_MINIMIZE) && (Style & WS_MAXIMIZE)) << "never both at once";
    EXPECT_NE(GetForegroundWindow(), Form) << "no change of state activates the form";
    EXPECT_EQ(ProbeForm->WindowState(), To);
    const RECT Window = WindowRect(Form);
    if (To == wsNormal) {
        EXPECT_TRUE(EqualRect(&Window, &Normal))
            << "back where it was: " << Describe(Window) << ", not " << Describe(Normal);
    }
    if (To == wsMaximized) {
        // A captioned window fills the work area, its frame just outside.
        const RECT Work = WorkArea(Form);
        RECT Client{};
        GetClientRect(Form, &Client);
        MapWindowPoints(Form, nullptr, reinterpret_cast<POINT*>(&Client), 2);
        RECT Covered{};
        EXPECT_TRUE(IntersectRect(&Covered, &Window, &Work) && EqualRect(&Covered, &Work))
            << "covers the work area " << Describe(Work) << ": " << Describe(Window);
        RECT Inside{};
        EXPECT_TRUE(IntersectRect(&Inside, &Client, &Work) && EqualRect(&Inside, &Client))
            << "its client area inside the work area: " << Describe(Client);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowStateChange,
                         testing::Combine(testing::Values(wsNormal, wsMinimized, wsMaximized),
                                          testing::Values(wsNormal, wsMinimized, wsMaximized), testing::Bool()),
                         [](const testing::TestParamInfo<TTransition>& Info) {
                             return std::string(StateName(std::get<0>(Info.param))) + "To" +
                                    StateName(std::get<1>(Info.param)) +
                                    (std::get<2>(Info.param) ? "WhileHidden" : "WhileShown");
                         });

// What the system sends a window when its display changes, and the form in a state: a shown
// maximized form, moved off its place as a change of the display leaves it, is placed again; a
// form in any other state stays where it is, to be placed at its next show.
struct TDisplayChange {
    const char* Name;
    UINT Msg;
    WPARAM WParam;
    TWindowState State;
    bool Hidden;
    bool Follows; // placed again, or left where it lies
};

void PrintTo(const TDisplayChange& Change, std::ostream* Out) { *Out << Change.Name; }

class DisplayChange : public testing::TestWithParam<TDisplayChange> {};

TEST_P(DisplayChange, PlacesAShownMaximizedFormAgainAndNothingElse) {
    const TDisplayChange& Change = GetParam();
    ASSERT_NO_FATAL_FAILURE(ShowProbeForm(Change.State));
    HWND Form = ProbeForm->Handle();
    const RECT Placed = WindowRect(Form);
    if (Change.Hidden) {
        ProbeForm->SetVisible(false);
        ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(Form); }, 5000));
    }
    // The display changed under the form: it lies elsewhere now, and a window lies above it.
    const RECT Moved{Placed.left + 50, Placed.top + 40, Placed.left + 450, Placed.top + 340};
    if (!IsIconic(Form))
        SetWindowPos(Form, nullptr, Moved.left, Moved.top, Moved.right - Moved.left, Moved.bottom - Moved.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT Before = WindowRect(Form);
    HWND Above = GetWindow(Form, GW_HWNDPREV);
    HWND Foreground = GetForegroundWindow();

    // Everything painted, so that what is to be painted afterwards is what the change uncovered.
    ASSERT_TRUE(PumpUntil([&] { return !GetUpdateRect(Form, nullptr, FALSE); }, 5000));
    RECT OldClient{};
    GetClientRect(Form, &OldClient);

    RECT Suggested = Before; // WM_DPICHANGED's suggestion: the window as it is, scaled
    SendMessageA(Form, Change.Msg, Change.WParam,
                 Change.Msg == WM_DPICHANGED ? reinterpret_cast<LPARAM>(&Suggested) : 0);

    const RECT After = WindowRect(Form);
    const RECT& Expected = Change.Follows ? Placed : Before;
    EXPECT_TRUE(EqualRect(&After, &Expected)) << Describe(After) << ", not " << Describe(Expected);
    EXPECT_TRUE(InState(Form, Change.State) || Change.Hidden) << "still " << StateName(Change.State);
    EXPECT_EQ(GetWindow(Form, GW_HWNDPREV), Above) << "the z-order is left alone";
    EXPECT_EQ(GetForegroundWindow(), Foreground) << "nothing is activated";
    if (Change.Follows) {
        // The client keeps what it showed at its top left; only the part it grew by is painted.
        RECT NewClient{};
        GetClientRect(Form, &NewClient);
        HRGN Update = CreateRectRgn(0, 0, 0, 0);
        GetUpdateRgn(Form, Update, FALSE);
        EXPECT_FALSE(PtInRegion(Update, OldClient.right / 2, OldClient.bottom / 2))
            << "what it showed is not painted again";
        EXPECT_TRUE(PtInRegion(Update, NewClient.right - 1, NewClient.bottom - 1)) << "what it grew by is painted";
        DeleteObject(Update);
    }
}

constexpr WPARAM NewDpi = MAKEWPARAM(144, 144);

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayChange,
    testing::Values(
        TDisplayChange{"ModeChangedMaximized", WM_DISPLAYCHANGE, 32, wsMaximized, false, true},
        TDisplayChange{"DpiChangedMaximized", WM_DPICHANGED, NewDpi, wsMaximized, false, true},
        TDisplayChange{"WorkAreaChangedMaximized", WM_SETTINGCHANGE, SPI_SETWORKAREA, wsMaximized, false, true},
        TDisplayChange{"OtherSettingMaximized", WM_SETTINGCHANGE, SPI_SETDESKWALLPAPER, wsMaximized, false, false},
        TDisplayChange{"ModeChangedNormal", WM_DISPLAYCHANGE, 32, wsNormal, false, false},
        TDisplayChange{"DpiChangedNormal", WM_DPICHANGED, NewDpi, wsNormal, false, false},
        TDisplayChange{"ModeChangedMinimized", WM_DISPLAYCHANGE, 32, wsMinimized, false, false},
        TDisplayChange{"ModeChangedHidden", WM_DISPLAYCHANGE, 32, wsMaximized, true, false}),
    [](const testing::TestParamInfo<TDisplayChange>& Info) { return std::string(Info.param.Name); });

} // namespace
