// The program's own form, streamed from the stored form the exe ships.
#include "Main.h"
#include "ProbeForm.h"

#include <gtest/gtest.h>

namespace {

TEST(MainFormStoredForm, TakesEveryStoredValue) {
    // Must come before CreateForm: the timer starts while the form is being created, and a start
    // made before the recorder is in place would be missing from Log.TimerStarts.
    RecordTimerStarts();
    Application->CreateForm(MainForm);
    // Fatal, since the checks below read through the MainForm pointer.
    ASSERT_NE(MainForm, nullptr);
    EXPECT_EQ(Application->MainForm(), MainForm);
    EXPECT_EQ(MainForm->Name(), "MainForm");
    EXPECT_EQ(MainForm->Caption, "Main");
    EXPECT_EQ(MainForm->Color, clBtnFace);
    EXPECT_EQ(MainForm->Font.Name, "Tahoma");
    EXPECT_EQ(MainForm->Font.Height, -11);
    EXPECT_EQ(MainForm->Font.Charset, DEFAULT_CHARSET);
    EXPECT_EQ(MainForm->Font.Style, 0u);
    EXPECT_FALSE(MainForm->OldCreateOrder);
    EXPECT_TRUE(MainForm->OnCreate);
    EXPECT_TRUE(MainForm->OnPaint);
    ASSERT_NE(MainForm->Timer, nullptr);
    EXPECT_EQ(MainForm->Timer->Name(), "Timer");
    EXPECT_EQ(MainForm->Timer->Owner(), MainForm);
    EXPECT_EQ(MainForm->Timer->Interval(), 50u);
    EXPECT_TRUE(MainForm->Timer->Enabled());
    // Exactly one entry: a start at some other interval before the stored 50 arrived, or a second
    // start at 50, would lengthen the list and fail here.
    EXPECT_EQ(Log.TimerStarts, std::vector<UINT>{50});

    char Text[32] = "";
    GetWindowTextA(MainForm->Handle(), Text, sizeof Text);
    EXPECT_STREQ(Text, "Main");
    GetClassNameA(MainForm->Handle(), Text, sizeof Text);
    EXPECT_STREQ(Text, "TMainForm");
}

} // namespace
