#include "SysUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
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

// What the error box says for whatever was thrown.
TEST(SysUtilsTest, HandledExceptionMessageNamesEveryKindOfFailure) {
    const struct {
        const char* Name;
        std::function<void()> Throw;
        std::optional<std::string> Message;
    } Cases[] = {
        {"Exception", [] { throw EReadError("Stream read error"); }, "Stream read error"},
        {"EAbort", [] { throw EAbort("quietly"); }, std::nullopt},
        {"bad_alloc", [] { throw std::bad_alloc(); }, "Out of memory"},
        {"anything else", [] { throw 42; }, ""},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        try {
            C.Throw();
        } catch (...) {
            EXPECT_EQ(HandledExceptionMessage(), C.Message);
        }
    }
}

// The title rule as the host's build has it, which cannot ask Windows how its code page lowers:
// the file name's first part, with the ASCII letters after the first character lowered and every
// other byte as it is. The Windows build lowers as the code page does; tests/win checks that rule,
// where it runs.
TEST(SysUtilsTest, HostTitleRuleLowersTheAsciiLettersAlone) {
    const TextCase Cases[] = {
        {"C:\\Program Files\\RowVeil.exe", "Rowveil"},
        {"C:\\a.b\\MY.APP.EXE", "My"}, // dots in folders do not count
        {"/opt/row.veil/ROWVEIL.EXE", "Rowveil"},
        {"rowveil", "rowveil"},
        {"X.exe", "X"},
        {"C:RowVeil.exe", "Rowveil"},
        {"", ""},
        {"C:\\Apps\\R\xC9SEAU.EXE", "R\xC9seau"}, // Windows would lower the \xC9 in code page 1252
    };
    for (const TextCase& C : Cases) {
        SCOPED_TRACE(C.In);
        EXPECT_EQ(TitleFromExeName(C.In), C.Out);
    }
}

} // namespace
