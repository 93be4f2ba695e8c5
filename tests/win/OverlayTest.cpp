// The overlay set-up read off the live windows, as the user's system sees them.
#include "Main.h"
#include "OverlayState.h"
#include "ProbeForm.h"

#include <gtest/gtest.h>

namespace {

// Every TMainForm window the system creates on this thread, in order.
std::vector<HWND> CreatedForms;
HHOOK CreationHook = nullptr;

LRESULT CALLBACK WatchCreation(int Code, WPARAM WParam, LPARAM LParam) {
    if (Code == HCBT_CREATEWND) {
        char Class[32] = "";
        GetClassNameA(reinterpret_cast<HWND>(WParam), Class, sizeof Class);
        if (std::string(Class) == "TMainForm")
            CreatedForms.push_back(reinterpret_cast<HWND>(WParam));
    }
    return CallNextHookEx(CreationHook, Code, WParam, LParam);
}

// The end state after set-up, the same after the first show and after every hide and show.
void ExpectEndState(const char* Phase) {
    for (const TFact& Fact : OverlayEndState(MainForm->Handle(), Application->Handle()))
        EXPECT_EQ(Fact.Seen, Fact.Expected) << Phase << ": " << Fact.What;
    EXPECT_EQ(MainForm->WindowState(), wsMaximized) << Phase;
    ASSERT_EQ(CreatedForms.size(), 1u) << Phase << ": the form window is never re-created";
    EXPECT_EQ(CreatedForms[0], MainForm->Handle()) << Phase;
}

class OverlaySetUp : public testing::Test {
protected:
    void SetUp() override {
        CreationHook = SetWindowsHookExA(WH_CBT, WatchCreation, nullptr, GetCurrentThreadId());
        Application->CreateForm(MainForm);
        // The test shows and hides the form itself; ticks would follow composition instead.
        MainForm->Timer->SetEnabled(false);
    }
    void TearDown() override { UnhookWindowsHookEx(CreationHook); }
};

TEST_F(OverlaySetUp, HoldsOnTheHiddenWindowAfterCreation) {
    ExpectEndState("after set-up");
    EXPECT_FALSE(IsWindowVisible(MainForm->Handle())) << "nothing is shown before the run step";
    EXPECT_FALSE(IsWindowVisible(Application->Handle()));
}

// Shown: on screen, maximized, and its first paint handled.
bool ShownAndPainted() {
    HWND Form = MainForm->Handle();
    return IsWindowVisible(Form) && IsZoomed(Form) && !GetUpdateRect(Form, nullptr, FALSE);
}

TEST_F(OverlaySetUp, HoldsThroughShowsAndHides) {
    MainForm->SetVisible(true);
    EXPECT_TRUE(PumpUntil(ShownAndPainted, 5000)) << "shown maximized and painted";
    ExpectEndState("after the first show");

    MainForm->SetVisible(false);
    EXPECT_TRUE(PumpUntil([] { return !IsWindowVisible(MainForm->Handle()); }, 5000));
    EXPECT_FALSE(IsWindowVisible(Application->Handle())) << "the application window hides with the main form";
    MainForm->SetVisible(true);
    EXPECT_TRUE(PumpUntil(ShownAndPainted, 5000)) << "shown maximized and painted again";
    ExpectEndState("after hide and show");

    RECT Window;
    GetWindowRect(MainForm->Handle(), &Window);
    const RECT Screen = MonitorArea(MainForm->Handle());
    EXPECT_TRUE(EqualRect(&Window, &Screen)) << "covers the whole monitor, as a maximized popup does: " << Window.left
                                             << "," << Window.top << " - " << Window.right << "," << Window.bottom;
}

} // namespace
