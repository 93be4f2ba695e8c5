// The running overlay as a user meets it: on top, maximized, layered, click-through, drawing
// its lines, and staying off the screen when started minimized.
#include "LinePattern.h"
#include "Overlay.h"
#include "OverlayState.h"
#include "Underlay.h"

#include <gtest/gtest.h>

namespace {

bool WaitUntil(bool (*Done)(HWND), HWND Wnd, DWORD Timeout = 10000) {
    const DWORD Start = GetTickCount();
    while (!Done(Wnd) && GetTickCount() - Start < Timeout)
        Sleep(20);
    return Done(Wnd);
}

bool ShownMaximized(HWND Wnd) { return IsWindowVisible(Wnd) && IsZoomed(Wnd); }

class RunningOverlay : public testing::Test {
protected:
    TUnderlay Underlay; // first, so the overlay starts above it
    TOverlayProcess Overlay;
    HWND Form = nullptr;
    void SetUp() override {
        Form = Overlay.WaitForWindow("TMainForm");
        ASSERT_NE(Form, nullptr);
        ASSERT_TRUE(WaitUntil(ShownMaximized, Form)) << "the overlay comes up maximized";
        Sleep(300); // painted
    }
};

TEST_F(RunningOverlay, HasTheOverlayEndState) {
    for (const TFact& Fact : OverlayEndState(Form, Overlay.FindWindowOfClass("TApplication")))
        EXPECT_EQ(Fact.Seen, Fact.Expected) << Fact.What;
    RECT Window;
    GetWindowRect(Form, &Window);
    EXPECT_EQ(Window.right - Window.left, GetSystemMetrics(SM_CXSCREEN)) << "covers the screen's width";
}

// On this test display there is no compositor, so the blended black rows come out fully black;
// the key rows are cut out and show the underlay.
TEST_F(RunningOverlay, ShowsBlackRowsOverWhatLiesBelow) {
    RECT Window;
    GetWindowRect(Form, &Window);
    const int Width = 320, Height = 64;
    HDC Screen = GetDC(nullptr);
    HDC Copy = CreateCompatibleDC(Screen);
    HBITMAP Bitmap = CreateCompatibleBitmap(Screen, Width, Height);
    HGDIOBJ Previous = SelectObject(Copy, Bitmap);
    BitBlt(Copy, 0, 0, Width, Height, Screen, Window.left, Window.top, SRCCOPY);
    int Wrong = 0;
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X) {
            const COLORREF Seen = GetPixel(Copy, X, Y);
            const COLORREF Expected = PatternPixel(X, Y) == KeyColor ? TUnderlay::Color : RGB(0, 0, 0);
            if (Seen != Expected && Wrong++ < 5)
                ADD_FAILURE() << "screen pixel (" << X << ", " << Y << ") of the client area is " << std::hex << Seen
                              << ", not " << Expected;
        }
    EXPECT_EQ(Wrong, 0);
    SelectObject(Copy, Previous);
    DeleteObject(Bitmap);
    DeleteDC(Copy);
    ReleaseDC(nullptr, Screen);
}

TEST_F(RunningOverlay, LetsTheMouseThroughOnEveryRow) {
    for (const int Y : {100, 101}) { // a key row and a black row
        EXPECT_EQ(WindowFromPoint({200, Y}), Underlay.Handle()) << "row " << Y;
    }
    SetCursorPos(200, 101);
    INPUT Click[2]{};
    Click[0].type = Click[1].type = INPUT_MOUSE;
    Click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    Click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, Click, sizeof(INPUT));
    const DWORD Start = GetTickCount();
    while (Underlay.Clicks() == 0 && GetTickCount() - Start < 5000)
        Sleep(20);
    EXPECT_EQ(Underlay.Clicks(), 1) << "a click on a black row reaches the window below";
}

TEST(StartedMinimized, NeverCoversTheScreen) {
    TOverlayProcess Overlay(BuiltExe(), SW_SHOWMINNOACTIVE);
    HWND Form = Overlay.WaitForWindow("TMainForm");
    ASSERT_NE(Form, nullptr);
    for (int Sample = 0; Sample < 60; ++Sample) { // 1.5 s: many ticks
        ASSERT_FALSE(IsWindowVisible(Form) && !IsIconic(Form)) << "sample " << Sample;
        Sleep(25);
    }
    EXPECT_EQ(Overlay.WaitForExit(0), static_cast<DWORD>(STILL_ACTIVE)) << "it runs on";
}

} // namespace
