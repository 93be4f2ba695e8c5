// The display watch against a key of the test's own: the list of display devices itself changes
// only with the display, which the display tier changes for real.
#include "DisplayWatch.h"
#include "WaitFor.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <string>

namespace {

const std::string Watched = "SOFTWARE\\RowVeil tests\\Display watch";

class DisplayWatch : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(
            RegCreateKeyExA(HKEY_LOCAL_MACHINE, Watched.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &Key, nullptr),
            ERROR_SUCCESS);
    }
    void TearDown() override {
        RegCloseKey(Key);
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\RowVeil tests");
    }
    void SetValue(HKEY Where, const char* Name) {
        const DWORD Value = ++Writes;
        ASSERT_EQ(RegSetValueExA(Where, Name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&Value), sizeof Value),
                  ERROR_SUCCESS);
    }
    // A notice comes when the change is made; the deadline is for a busy machine. A look takes
    // the notice, so the first one seen is kept.
    static bool NoticedWithin(TDisplayWatch& Watch, DWORD Timeout) {
        bool Seen = false;
        return WaitFor([&] { return Seen = Seen || Watch.Noticed(); }, Timeout);
    }

    static DWORD ThreadCount() {
        DWORD Count = 0;
        const HANDLE Snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
        THREADENTRY32 Entry{};
        Entry.dwSize = sizeof Entry;
        for (BOOL More = Thread32First(Snapshot, &Entry); More; More = Thread32Next(Snapshot, &Entry))
            Count += Entry.th32OwnerProcessID == GetCurrentProcessId();
        CloseHandle(Snapshot);
        return Count;
    }

    HKEY Key = nullptr;
    DWORD Writes = 0;
};

TEST_F(DisplayWatch, TellsEachChangeOnceAndNothingElse) {
    TDisplayWatch Watch(Watched);
    ASSERT_TRUE(Watch.Watching());
    EXPECT_FALSE(Watch.Noticed()) << "nothing changed yet";

    SetValue(Key, "Device");
    EXPECT_TRUE(NoticedWithin(Watch, 10000)) << "a value written";
    EXPECT_FALSE(Watch.Noticed()) << "one change, told once";

    HKEY Below = nullptr;
    ASSERT_EQ(RegCreateKeyExA(Key, "Adapter", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &Below, nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(NoticedWithin(Watch, 10000)) << "a key added below";
    SetValue(Below, "Monitor");
    EXPECT_TRUE(NoticedWithin(Watch, 10000)) << "a value written below";
    RegCloseKey(Below);
    ASSERT_EQ(RegDeleteKeyA(Key, "Adapter"), ERROR_SUCCESS);
    EXPECT_TRUE(NoticedWithin(Watch, 10000)) << "a key removed below";

    // Changes made between two looks are told, as one or as two: the watch's thread may take
    // either before the second is made.
    SetValue(Key, "Device");
    SetValue(Key, "Other device");
    EXPECT_TRUE(NoticedWithin(Watch, 10000));
    EXPECT_TRUE(Watch.Watching());
}

// A window's thread is woken at each notice, so that it need not wait for its next look, and once
// more when the key has fallen quiet (Wine's answers may change after the last rewrite), with no new
// mark: one change, two wakes. Once told to stop, the watch posts nothing more.
TEST_F(DisplayWatch, WakesAWindowAtEachNoticeAndOnceQuietUntilToldToStop) {
    const UINT Wake = WM_USER + 7;
    const HWND Wnd = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(Wnd);
    const auto Woken = [&](DWORD Timeout) {
        bool Seen = false;
        MSG Msg;
        return WaitFor([&] { return Seen = Seen || PeekMessageA(&Msg, Wnd, Wake, Wake, PM_REMOVE); }, Timeout);
    };
    TDisplayWatch Watch(Watched);
    Watch.WakeOnNotice(Wnd, Wake);
    SetValue(Key, "Device");
    EXPECT_TRUE(Woken(10000)) << "woken at the notice";
    EXPECT_TRUE(Watch.Noticed()) << "the mark is left before the window is woken";
    EXPECT_TRUE(Woken(10000)) << "woken again once the key was quiet";
    EXPECT_FALSE(Watch.Noticed()) << "the wake for the quiet leaves no mark of its own";
    EXPECT_FALSE(Woken(100)) << "one change, two wakes";

    Watch.WakeOnNotice(nullptr, 0);
    SetValue(Key, "Device");
    EXPECT_TRUE(NoticedWithin(Watch, 10000));
    // The thread takes one notice at a time: by the time the second is seen, the first is done.
    SetValue(Key, "Other device");
    EXPECT_TRUE(NoticedWithin(Watch, 10000));
    EXPECT_FALSE(Woken(100));
    DestroyWindow(Wnd);
}

// Where nothing can be watched, the watch cannot say that nothing changed: the caller looks at
// every call, as it would without the watch.
TEST_F(DisplayWatch, WithoutAKeyToWatchAnswersThatSomethingMayHaveChanged) {
    TDisplayWatch Watch(Watched + "\\missing");
    EXPECT_FALSE(Watch.Watching());
    EXPECT_TRUE(Watch.Noticed());
    EXPECT_TRUE(Watch.Noticed());
}

// The watch's thread sleeps until the key changes or the watch goes: a watch destroyed while
// changes keep coming, or right after one, neither hangs nor leaves its thread behind.
TEST_F(DisplayWatch, GoesWhileChangesKeepComing) {
    for (int Round = 0; Round < 50; ++Round) {
        const DWORD ThreadsBefore = ThreadCount();
        {
            TDisplayWatch Watch(Watched);
            ASSERT_TRUE(Watch.Watching());
            SetValue(Key, "Device");
            if (Round % 2) {
                ASSERT_TRUE(NoticedWithin(Watch, 10000)) << "round " << Round;
            }
        }
        // A thread's exit may be seen late.
        EXPECT_TRUE(WaitFor([&] { return ThreadCount() == ThreadsBefore; }))
            << "round " << Round << ": " << ThreadCount() << " threads, " << ThreadsBefore << " before";
    }
}

} // namespace
