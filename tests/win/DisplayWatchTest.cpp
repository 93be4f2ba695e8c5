// The display watch against a key of the test's own: the list of display devices itself changes
// only with the display, which the display tier changes for real.
#include "DisplayWatch.h"

#include <gtest/gtest.h>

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
    // A notice comes when the change is made; the deadline is for a busy machine.
    static bool NoticedWithin(TDisplayWatch& Watch, DWORD Timeout) {
        const ULONGLONG Deadline = GetTickCount64() + Timeout;
        while (!Watch.Noticed())
            if (GetTickCount64() > Deadline)
                return false;
            else
                Sleep(1);
        return true;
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

    // Changes made between two looks are told at the next look, together.
    SetValue(Key, "Device");
    SetValue(Key, "Other device");
    EXPECT_TRUE(NoticedWithin(Watch, 10000));
    EXPECT_FALSE(Watch.Noticed());
    EXPECT_TRUE(Watch.Watching());
}

// Where nothing can be watched, the watch cannot say that nothing changed: the caller looks at
// every call, as it would without the watch.
TEST_F(DisplayWatch, WithoutAKeyToWatchAnswersThatSomethingMayHaveChanged) {
    TDisplayWatch Watch(Watched + "\\missing");
    EXPECT_FALSE(Watch.Watching());
    EXPECT_TRUE(Watch.Noticed());
    EXPECT_TRUE(Watch.Noticed());
}

} // namespace
