// The line pattern as the program really builds it, and as the form paints it.
#include "ErrorBoxes.h"
#include "LinePattern.h"
#include "Main.h"
#include "OverlayState.h"
#include "Pixels.h"
#include "ProbeForm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PatternBitmap, HoldsExactlyTheRasterAndNothingElse) {
    Application->CreateForm(MainForm);
    ASSERT_NE(PatternBitmap, nullptr);
    ASSERT_FALSE(PatternBitmap->Empty());
    const TPixels Pattern = ReadBitmap(PatternBitmap->Handle());
    ASSERT_EQ(Pattern.Width, PatternSize);
    ASSERT_EQ(Pattern.Height, PatternSize);

    // Key, Black and Other split the pixels by colour, each pixel adding 1 to one of them.
    // Misplaced compares by position, which the counts cannot: a pattern with two rows swapped
    // would keep the same totals.
    size_t Key = 0, Black = 0, Other = 0, Misplaced = 0;
    for (int Y = 0; Y < PatternSize; ++Y)
        for (int X = 0; X < PatternSize; ++X) {
            const COLORREF C = Pattern.At(X, Y);
            Key += C == static_cast<COLORREF>(KeyColor);
            Black += C == static_cast<COLORREF>(clBlack);
            Other += C != static_cast<COLORREF>(KeyColor) && C != static_cast<COLORREF>(clBlack);
            Misplaced += C != static_cast<COLORREF>(PatternPixel(X, Y));
        }
    // With Other at 0 the two totals make up the whole bitmap: 8386560 + 8382465 = 16769025 = 4095
    // * 4095. They equal 2048 and 2047 rows of 4095 pixels, one more key row than black, as when
    // both the first and the last row are key.
    EXPECT_EQ(Key, 8386560u);
    EXPECT_EQ(Black, 8382465u);
    EXPECT_EQ(Other, 0u) << "no pixel keeps the white fill or takes any other colour";
    EXPECT_EQ(Misplaced, 0u);

    // Written out as literals, because Misplaced takes its expected colours from PatternPixel and
    // would not notice a mistake in that function.
    const struct {
        int X, Y;
        TColor Expected;
    } Corners[] = {{0, 0, KeyColor},   {4094, 0, KeyColor},   {0, 1, clBlack},     {4094, 1, clBlack},
                   {0, 4093, clBlack}, {4094, 4093, clBlack}, {0, 4094, KeyColor}, {4094, 4094, KeyColor}};
    for (const auto& Corner : Corners)
        EXPECT_EQ(Pattern.At(Corner.X, Corner.Y), static_cast<COLORREF>(Corner.Expected))
            << "at (" << Corner.X << ", " << Corner.Y << ")";
}

// The system keeps a window within the screen's size; this lets the form grow past it.
WNDPROC FormProc = nullptr;

LRESULT CALLBACK Unbounded(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    // The form's own procedure answers first and the limit is written over its answer afterwards,
    // so nothing it stores can bring the size back down. 8192 leaves room for the 4200 asked for
    // below.
    const LRESULT Result = CallWindowProcA(FormProc, Wnd, Msg, WParam, LParam);
    if (Msg == WM_GETMINMAXINFO)
        reinterpret_cast<MINMAXINFO*>(LParam)->ptMaxTrackSize = {8192, 8192};
    return Result;
}

TEST(PatternPaint, CopiesThePatternOneToOneAndLeavesTheRestInTheFormColour) {
    Application->CreateForm(MainForm);
    // The exchange returns the procedure it replaces, which Unbounded needs to pass messages on.
    // It has to happen before SetWindowPos, whose size check sends WM_GETMINMAXINFO.
    FormProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(MainForm->Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Unbounded)));
    // A client area past the pattern in both directions.
    SetWindowPos(MainForm->Handle(), nullptr, 0, 0, 4200, 4200, SWP_NOZORDER | SWP_NOACTIVATE);
    const TPixels Client = PrintClient(MainForm->Handle());
    ASSERT_GT(Client.Width, PatternSize) << "the window could not be made wide enough";
    ASSERT_GT(Client.Height, PatternSize) << "the window could not be made tall enough";

    const COLORREF Background = ColorToRGB(clBtnFace);
    size_t Wrong = 0;
    for (int Y = 0; Y < Client.Height; ++Y)
        for (int X = 0; X < Client.Width; ++X) {
            const bool InPattern = X < PatternSize && Y < PatternSize;
            const COLORREF Expected = InPattern ? static_cast<COLORREF>(PatternPixel(X, Y)) : Background;
            // Wrong counts every mismatch, but only the first five are described: a shifted
            // pattern could otherwise print millions of lines.
            if (Client.At(X, Y) != Expected && Wrong++ < 5)
                ADD_FAILURE() << "pixel (" << X << ", " << Y << ") is " << std::hex << Client.At(X, Y) << ", not "
                              << Expected;
        }
    EXPECT_EQ(Wrong, 0u);
}

// A repaint of part of the client area, in a band that starts on an odd row: each row shows its
// own pattern row, not the pattern shifted to the band's top. The pixels are read off the paint's
// own device context, as the paint leaves them.
TEST(PatternPaint, APartialRepaintPutsEachPatternRowOnItsOwnClientRow) {
    Application->CreateForm(MainForm);
    MainForm->Timer->SetEnabled(false);
    MainForm->SetVisible(true);
    HWND Form = MainForm->Handle();
    // The first paint has to be over before the band is invalidated, or the two areas would merge
    // into one repaint.
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(Form) && !GetUpdateRect(Form, nullptr, FALSE); }, 5000))
        << "the shown form painted";
    RECT Client;
    GetClientRect(Form, &Client);
    // Rows 101, 102 and 103, as bottom is exclusive. A pattern copied from its row 0 to the band's
    // top would put an even pattern row on odd row 101, so the lines would land in the wrong
    // colour.
    const RECT Band{0, 101, Client.right, 104};

    RECT Painted{};
    std::vector<std::string> Wrong;
    const TPaintWatch Watch(*MainForm, [&](HDC DC) {
        GetClipBox(DC, &Painted);
        for (int Y = Band.top; Y < Band.bottom; ++Y)
            for (int X = Band.left; X < Band.right; ++X) {
                const COLORREF Expected = X < PatternSize && Y < PatternSize ? static_cast<COLORREF>(PatternPixel(X, Y))
                                                                             : ColorToRGB(clBtnFace);
                // GetPixel returns CLR_INVALID outside the clipping region, so a band pixel the
                // repaint leaves out counts as wrong too.
                const COLORREF Seen = GetPixel(DC, X, Y);
                if (Seen != Expected && Wrong.size() < 5)
                    Wrong.push_back("(" + std::to_string(X) + ", " + std::to_string(Y) + ") is " +
                                    std::to_string(Seen) + ", not " + std::to_string(Expected));
            }
    });
    InvalidateRect(Form, &Band, FALSE);
    // Sends WM_PAINT straight to the window without the queue, so Painted and Wrong are filled
    // when it returns.
    UpdateWindow(Form);
    EXPECT_TRUE(EqualRect(&Painted, &Band)) << "the repaint covered rows " << Painted.top << " to " << Painted.bottom;
    EXPECT_TRUE(Wrong.empty()) << testing::PrintToString(Wrong);
}

// The device bitmap cannot be made: the failure is reported once, and the form runs without
// its pattern.
struct TRefusal {
    const char* Name;
    DWORD LastError;
    const char* Expected; // nullptr: the system's own text for LastError, with its closing "."
};

void PrintTo(const TRefusal& Case, std::ostream* Out) { *Out << Case.Name; }

// RefuseBitmap must keep the signature of the call it replaces, so the error code reaches it
// through this variable.
DWORD RefusalError = 0;

HBITMAP WINAPI RefuseBitmap(HDC, int, int) {
    SetLastError(RefusalError);
    return nullptr;
}

class RefusedPatternBitmap : public testing::TestWithParam<TRefusal> {};

TEST_P(RefusedPatternBitmap, IsReportedOnceAndPaintsShowOnlyTheFormColour) {
    RefusalError = GetParam().LastError;
    // Both the refusal and the box watcher must be in place before CreateForm, which builds the
    // pattern and reports the failure before it returns.
    TBitmap::CreateDeviceBitmap = RefuseBitmap;
    TBoxWatcher Boxes;
    Application->CreateForm(MainForm);

    ASSERT_NE(MainForm, nullptr) << "the form is still created";
    ASSERT_EQ(Boxes.Seen().size(), 1u);
    std::string Expected = GetParam().Expected ? GetParam().Expected : "";
    if (Expected.empty()) {
        char System[256] = "";
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, GetParam().LastError, 0, System, sizeof System, nullptr);
        Expected = System;
        while (!Expected.empty() && (Expected.back() == '\n' || Expected.back() == '\r' || Expected.back() == ' '))
            Expected.pop_back();
        ASSERT_FALSE(Expected.empty());
        // A last character that sorts above '.', such as a letter, gets a closing dot. A '.'
        // already there is not doubled, and lower characters such as ')' or '!' stay as they are.
        if (Expected.back() > '.')
            Expected += '.';
    }
    EXPECT_EQ(Boxes.Seen()[0].Text, Expected);

    ASSERT_NE(PatternBitmap, nullptr) << "the bitmap was stored before it was sized";
    EXPECT_TRUE(PatternBitmap->Empty());
    EXPECT_EQ(PatternBitmap->Width(), PatternSize);
    EXPECT_EQ(PatternBitmap->Height(), 0);

    const TPixels Client = PrintClient(MainForm->Handle());
    const COLORREF Background = ColorToRGB(clBtnFace);
    EXPECT_EQ(std::count(Client.Colors.begin(), Client.Colors.end(), Background),
              static_cast<std::ptrdiff_t>(Client.Colors.size()));

    MainForm->SetVisible(true);
    HWND Form = MainForm->Handle();
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(Form) && !GetUpdateRect(Form, nullptr, FALSE); }, 5000))
        << "the shown form painted";
    EXPECT_EQ(Boxes.Seen().size(), 1u) << "painting an empty pattern raises nothing";
    // The pattern is built last: its failure leaves the window set up as a whole.
    EXPECT_TRUE(IsZoomed(Form));
    for (const TFact& Fact : OverlayEndState(Form, Application->Handle()))
        EXPECT_EQ(Fact.Seen, Fact.Expected) << Fact.What;
}

// The first case has no fixed text, since the system's wording depends on its language. The second
// has error code 0, so there is no system error to describe, and a fixed sentence is expected.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedPatternBitmap,
                         testing::Values(TRefusal{"SystemMessage", ERROR_NOT_ENOUGH_MEMORY, nullptr},
                                         TRefusal{"NoErrorCode", 0, "Out of system resources."}),
                         [](const testing::TestParamInfo<TRefusal>& Info) { return std::string(Info.param.Name); });

} // namespace
