#include "SysUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TextCase {
    std::string In;
    std::string Out;
};

TEST(SysUtilsTest, ErrorBoxTextEndsSentencesThatNeedIt) {
    const TextCase Cases[] = {
        {"Out of memory", "Out of memory."},
        {"ends in 9", "ends in 9."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"a, ", "a, "},
        {"x,", "x,"},            // ',' sorts before '.'
        {"a/", "a/."},           // '/' is the first character after '.'
        {"caf\xE9", "caf\xE9."}, // a byte past 0x7F is a letter, not a negative char
        {"", ""},
    };
    for (const TextCase& C : Cases) {
        SCOPED_TRACE(C.In);
        EXPECT_EQ(ErrorBoxText(C.In), C.Out);
    }
}

TEST(SysUtilsTest, TitleFromExeNameKeepsTheFirstPartOfTheFileName) {
    const TextCase Cases[] = {
        {"C:\\Program Files\\RowVeil.exe", "Rowveil"},
        {"C:\\a.b\\MY.APP.EXE", "My"}, // dots in folders do not count
        {"/opt/row.veil/ROWVEIL.EXE", "Rowveil"},
        {"rowveil", "rowveil"},
        {"X.exe", "X"},
        {"C:RowVeil.exe", "Rowveil"},
        {"", ""},
    };
    for (const TextCase& C : Cases) {
        SCOPED_TRACE(C.In);
        EXPECT_EQ(TitleFromExeName(C.In), C.Out);
    }
}

} // namespace
