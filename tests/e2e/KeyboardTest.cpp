// The overlay beside a program the user types into: it never takes the foreground or the
// keyboard, not at start, not at a tick, not when it comes back, and it still rises above a
// topmost window within a tick.
#include "FakeDwm.h"
#include "Overlay.h"
#include "WindowThread.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class BesideATextBox : public testing::Test {
protected:
    TFakeDwm Dwm;
    TTextBox Box; // the user's program, in the foreground before the overlay starts
    HWND Form = nullptr;

    void SetUp() override {
        ASSERT_TRUE(HoldsTheKeyboard()) << "the text box has the foreground to begin with";
        Overlay.reset(new TOverlayProcess);
        Form = Overlay->WaitForWindow("TMainForm");
        ASSERT_NE(Form, nullptr);
        ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(Form) && IsZoomed(Form); }));
    }
    void TearDown() override {
        if (Form)
            PostMessageA(Form, WM_CLOSE, 0, 0);
        if (Overlay) {
            EXPECT_EQ(Overlay->WaitForExit(), 0u);
        }
    }

    bool HoldsTheKeyboard() const { return TTextBox::Foreground() == Box.Handle() && Box.Focus() == Box.Edit(); }

    // Watches the foreground for Queries more queries of the overlay (ticks and paints): the
    // text box holds it throughout.
    void ExpectTheBoxKeepsTheKeyboard(const char* Phase, LONG Queries = 20) {
        const LONG Start = Dwm.Calls();
        const bool Held =
            HoldsWhileWaiting([&] { return HoldsTheKeyboard(); }, [&] { return Dwm.Calls() >= Start + Queries; });
        ASSERT_TRUE(Held) << Phase << ": after " << Dwm.Calls() - Start << " queries the foreground is "
                          << TTextBox::Foreground() << (TTextBox::Foreground() == Form ? ", the overlay" : "");
        ASSERT_GE(Dwm.Calls(), Start + Queries) << Phase << ": the overlay went on ticking";
    }

    // Keys typed now reach the text box.
    void ExpectTypingArrives(const char* Phase, const std::string& Keys) {
        const std::string Before = Box.Text();
        TTextBox::Type(Keys);
        EXPECT_TRUE(WaitFor([&] { return Box.Text() == Before + Keys; }))
            << Phase << ": the text box holds \"" << Box.Text() << "\"";
    }

    std::unique_ptr<TOverlayProcess> Overlay;
};

// A topmost window keeps rising above the overlay while the user types, so ticks raise the
// overlay again and again with keys on their way: neither a raise nor any other tick takes them.
TEST_F(BesideATextBox, KeepsTheKeyboardFromStartAndAtEveryTick) {
    ExpectTheBoxKeepsTheKeyboard("running");
    TTopmostWindow Rival;
    const std::string Keys = "rowveil";
    for (size_t Round = 0; Round < Keys.size(); ++Round) {
        // Held while the rival rises, so the rise is seen on top however slow the machine.
        Overlay->Suspend();
        Rival.Rise();
        const bool RivalOnTop = IsAbove(Rival.Handle(), Form);
        Overlay->Resume();
        ASSERT_TRUE(RivalOnTop) << "round " << Round << ": the rival rose above the overlay";
        TTextBox::Type(Keys.substr(Round, 1));
        const bool Held =
            HoldsWhileWaiting([&] { return HoldsTheKeyboard(); }, [&] { return IsAbove(Form, Rival.Handle()); });
        ASSERT_TRUE(Held) << "round " << Round << ": the foreground went to " << TTextBox::Foreground()
                          << (TTextBox::Foreground() == Form ? ", the overlay" : "");
        ASSERT_TRUE(IsAbove(Form, Rival.Handle())) << "round " << Round << ": the overlay rose again";
    }
    ExpectTheBoxKeepsTheKeyboard("after the raises");
    EXPECT_TRUE(WaitFor([&] { return Box.Text() == Keys; })) << "the text box holds \"" << Box.Text() << "\"";
}

TEST_F(BesideATextBox, KeepsTheKeyboardWhenCompositionComesBack) {
    Dwm.Answer(FALSE);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(Form); }));
    Dwm.Answer(TRUE);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(Form) && IsZoomed(Form); }));
    ExpectTheBoxKeepsTheKeyboard("composition back on");
    ExpectTypingArrives("composition back on", "again");
}

// The overlay goes back above a topmost window that rose over it at the first tick that sees it:
// the rise counted no more than one tick and the repaint of what the raise uncovers. The overlay is
// held while the rival rises, so the rise is seen on top however slow the machine.
TEST_F(BesideATextBox, RisesAboveARisingTopmostWindowWithinATick) {
    TTopmostWindow Rival;
    for (int Round = 0; Round < 3; ++Round) {
        Overlay->Suspend();
        Rival.Rise();
        const bool RivalOnTop = IsAbove(Rival.Handle(), Form);
        const LONG Risen = Dwm.Calls();
        Overlay->Resume();
        ASSERT_TRUE(RivalOnTop) << "round " << Round << ": the rival rose above the overlay";
        WaitFor([&] { return IsAbove(Form, Rival.Handle()) || Dwm.Calls() >= Risen + 3; });
        EXPECT_TRUE(IsAbove(Form, Rival.Handle()))
            << "round " << Round << ": still below after " << Dwm.Calls() - Risen << " queries";
        ASSERT_TRUE(WaitFor([&] { return IsAbove(Form, Rival.Handle()); })) << "round " << Round;
    }
    ExpectTheBoxKeepsTheKeyboard("after the rises", 5);
    ExpectTypingArrives("after the rises", "top");
}

} // namespace
