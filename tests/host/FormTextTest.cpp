#include "FormText.h"
#include "AllocationPeak.h"
#include "StoredFormReader.h"
#include "StoredFormWriter.h"
#include "StoredValues.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// The form the program ships, read from where its build compiles it: a copy here could drift.
std::string MainFormText() {
    std::ifstream In(MAIN_FORM_PATH, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

TEST(FormTextTest, MainFormParsesToItsTree) {
    const TStoredObject Expected = Obj("TMainForm", "MainForm",
                                       {
                                           {"Left", Int(0)},
                                           {"Top", Int(0)},
                                           {"Caption", Str("Main")},
                                           {"ClientHeight", Int(412)},
                                           {"ClientWidth", Int(852)},
                                           {"Color", Ident("clBtnFace")},
                                           {"Font.Charset", Ident("DEFAULT_CHARSET")},
                                           {"Font.Color", Ident("clWindowText")},
                                           {"Font.Height", Int(-11)},
                                           {"Font.Name", Str("Tahoma")},
                                           {"Font.Style", Set({})},
                                           {"OldCreateOrder", Kind(TValueKind::False)},
                                           {"OnCreate", Ident("FormCreate")},
                                           {"OnPaint", Ident("FormPaint")},
                                           {"PixelsPerInch", Int(96)},
                                           {"TextHeight", Int(13)},
                                       },
                                       {Obj("TTimer", "Timer",
                                            {
                                                {"Interval", Int(50)},
                                                {"OnTimer", Ident("TimerTimer")},
                                                {"Left", Int(424)},
                                                {"Top", Int(208)},
                                            })});
    const std::string Text = MainFormText();
    ASSERT_FALSE(Text.empty()) << "cannot read " << MAIN_FORM_PATH;
    const TStoredObject Form = ParseFormText(Text);
    EXPECT_EQ(Form, Expected);
    EXPECT_EQ(Form.Flags, 0);

    // What formc does with it: the stream reads back as the same tree.
    const std::string Stream = WriteStoredForm(Form);
    EXPECT_EQ(ReadStoredForm(Stream.data(), Stream.size()), Expected);
}

TEST(FormTextTest, WindowsLineEndsAndAByteOrderMarkAreAccepted) {
    // Both made from the file, whichever line ends a checkout gave it.
    std::string Unix, Windows = "\xEF\xBB\xBF";
    for (char C : MainFormText()) {
        if (C == '\r')
            continue;
        Unix += C;
        Windows += C == '\n' ? "\r\n" : std::string(1, C);
    }
    EXPECT_EQ(ParseFormText(Windows), ParseFormText(Unix));
}

TEST(FormTextTest, ObjectHeadersCarryFlagsAndPositions) {
    const TStoredObject Form = ParseFormText("inherited Form: TForm\n"
                                             "  object Panel: TPanel [2]\n"
                                             "  end\n"
                                             "  INLINE Frame: TFrame1\n"
                                             "  end\n"
                                             "  inherited Button: TButton [-1]\n"
                                             "  end\n"
                                             "  object TLabel\n"
                                             "  end\n"
                                             "End\n");
    EXPECT_EQ(Form.Flags, ffInherited);
    ASSERT_EQ(Form.Children.size(), 4u);
    EXPECT_EQ(Form.Children[0].Flags, ffChildPos);
    EXPECT_EQ(Form.Children[0].ChildPos, 2);
    EXPECT_EQ(Form.Children[1].Flags, ffInline);
    EXPECT_EQ(Form.Children[1].ClassName, "TFrame1");
    EXPECT_EQ(Form.Children[2].Flags, ffInherited | ffChildPos);
    EXPECT_EQ(Form.Children[2].ChildPos, -1);
    EXPECT_EQ(Form.Children[3].ClassName, "TLabel");
    EXPECT_EQ(Form.Children[3].Name, "");
}

TStoredValue ParseValueText(const std::string& Value) {
    const TStoredObject Form = ParseFormText("object A: TA\n  V = " + Value + "\nend\n");
    if (Form.Properties.size() != 1)
        return Str("(not one property)");
    return Form.Properties[0].Value;
}

TEST(FormTextTest, ValuesParseToTheirKinds) {
    struct Case {
        std::string Text;
        TStoredValue Expected;
    };
    const Case Cases[] = {
        {"0", Int(0)},
        {"-11", Int(-11)},
        {"+7", Int(7)},
        {"$FF", Int(255)},
        {"$7fffffff", Int(2147483647)},
        {"-$10", Int(-16)},
        {"9223372036854775807", Int(INT64_MAX)},
        {"-9223372036854775808", Int(INT64_MIN)},
        {"1.5", Extended(1.5L)},
        {"-2.25E10", Extended(-2.25E10L)},
        {"0.1", Extended(0.1L)},
        {"1e-5", Extended(1e-5L)},
        {"3.", Extended(3.0L)},
        {"'Main'", Str("Main")},
        {"''", Str("")},
        {"'it''s'", Str("it's")},
        {"''''", Str("'")},
        {"#39", Str("'")},
        {"#$41'b'", Str("Ab")},
        {"'a'#13#10'b'", Str("a\r\nb")},
        {"#0", Str("\0"s)},
        {"'ab' +\n    'cd' + #33", Str("abcd!")},
        {"'caf\xE9'", Str("caf\xE9")},
        {"'\xC3\xA9t\xC3\xA9'", Str("\xC3\xA9t\xC3\xA9")},
        {"#255", Str("\xFF")},
        {"#256", Wide(u"\u0100")},
        {"'a'#8364", Wide(u"a\u20AC")},
        {"'\xE9' + #$20AC", Wide(u"\u00E9\u20AC")},
        {"clBtnFace", Ident("clBtnFace")},
        {"Form1.Button1", Ident("Form1.Button1")},
        {"True", Kind(TValueKind::True)},
        {"FALSE", Kind(TValueKind::False)},
        {"nil", Kind(TValueKind::Nil)},
        {"NIL", Kind(TValueKind::Nil)},
        {"Nile", Ident("Nile")},
        {"[]", Set({})},
        {"[fsBold]", Set({"fsBold"})},
        {"[ fsBold , fsItalic ]", Set({"fsBold", "fsItalic"})},
        {"()", List({})},
        {"(1 'a' x -2)", List({Int(1), Str("a"), Ident("x"), Int(-2)})},
        {"(\n    'one'\n    'two' + 'three'\n    (nil))",
         List({Str("one"), Str("twothree"), List({Kind(TValueKind::Nil)})})},
        {"<>", Collection({})},
        {"<\n    item\n      Caption = 'a'\n      Font.Size = 8\n    end\n    item [3]\n    end>",
         Collection({Item({{"Caption", Str("a")}, {"Font.Size", Int(8)}}), Item({}, true, 3)})},
        {"<item Items = <item end> end>", Collection({Item({{"Items", Collection({Item({})})}})})},
        {"{}", Bytes(TValueKind::Binary, "")},
        {"{00FF 1a\n    7E}", Bytes(TValueKind::Binary, "\x00\xFF\x1A\x7E"s)},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Text);
        EXPECT_EQ(ParseValueText(C.Text), C.Expected);
    }
}

std::string ErrorOf(const std::string& Text) {
    try {
        ParseFormText(Text);
    } catch (const EReadError& E) {
        return E.Message;
    }
    return "(no error)";
}

TEST(FormTextTest, ErrorsNameTheLine) {
    const std::string TooDeep = "object A: TA\n  V = " + std::string(MaxStoredDepth, '(') + "\nend\n";
    struct Case {
        std::string Text;
        int Line;
    };
    const Case Cases[] = {
        {"", 1},
        {"\n\nform A: TA\nend\n", 3},
        {"object A: TA\n  Left = 1\n", 3},               // no end
        {"object A: TA\n  Left 1\nend\n", 2},            // no '='
        {"object A: TA\n  Caption = 'abc\nend\n", 2},    // unterminated string
        {"object A: TA\n  Caption = 'a' +\n\nend\n", 4}, // nothing after '+'
        {"object A: TA\n  Left = 99999999999999999999\nend\n", 2},
        {"object A: TA\n  Left = 9223372036854775808\nend\n", 2},
        {"object A: TA\n  Left = 12ab\nend\n", 2},
        {"object A: TA\n  Left = $\nend\n", 2},
        {"object A: TA\n  Left = 1.5.2\nend\n", 2},
        {"object A: TA\n  Left = 1e\nend\n", 2},
        {"object A: TA\n  Left = ?\nend\n", 2},
        {"object A: TA\n  Caption = #70000\nend\n", 2},
        {"object A: TA\n  Style = [a b]\nend\n", 2},
        {"object A: TA\n  Style = [a,\n  ]\nend\n", 3},
        {"object A: TA\n  Data = {0A1}\nend\n", 2},
        {"object A: TA\n  Data = {0G}\nend\n", 2},
        {"object A: TA\n  Items = (1\n", 3},
        {"object A: TA\n  Items = <\n    itm\n  end>\nend\n", 3},
        {"object A: TA\n  Items = <\n    item [x]\n  end>\nend\n", 3},
        {"object A: TA\n  object B: TB [1\n  end\nend\n", 3},
        {"object A: 5\nend\n", 1},
        {"object A: TA\nend\nextra\n", 3},
        {TooDeep, 2},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Text);
        const std::string Message = ErrorOf(C.Text);
        EXPECT_EQ(Message.substr(0, Message.find(':') + 2), "Line " + std::to_string(C.Line) + ": ");
        EXPECT_GT(Message.size(), Message.find(':') + 2) << "the error says what is wrong";
    }
    EXPECT_EQ(ErrorOf("object A: TA\n  Left 1\nend\n"), "Line 2: '=' expected");
}

TEST(FormTextTest, NestingUpToTheLimitParses) {
    // The form is the first level, so it may hold lists nested one less deep.
    const size_t Lists = MaxStoredDepth - 1;
    const std::string Text = "object A: TA\n  V = " + std::string(Lists, '(') + std::string(Lists, ')') + "\nend\n";
    const std::string Stream = WriteStoredForm(ParseFormText(Text));
    EXPECT_NO_THROW(ReadStoredForm(Stream.data(), Stream.size()));
}

// A form whose one property is a list of Values values, each on a line of its own, from line 3.
std::string FormWithList(size_t Values) {
    std::string Text = "object A: TA\n  V = (\n";
    for (size_t I = 0; I < Values; ++I)
        Text += "    1\n";
    return Text + "  )\nend\n";
}

TEST(FormTextTest, ItemsAreCountedAsTheReaderCountsThem) {
    // The form, its property and its list are three items.
    const std::string Stream = WriteStoredForm(ParseFormText(FormWithList(MaxStoredItems - 3)));
    EXPECT_NO_THROW(ReadStoredForm(Stream.data(), Stream.size()));
    // The first value too many is item MaxStoredItems + 1, on line MaxStoredItems.
    const std::string Message = ErrorOf(FormWithList(MaxStoredItems - 2));
    EXPECT_EQ(Message.substr(0, Message.find(':')), "Line " + std::to_string(MaxStoredItems));
    EXPECT_NE(Message.find("more than " + std::to_string(MaxStoredItems) + " items"), std::string::npos) << Message;
}

// 20 MB of one-digit values: counted only by the writer, it built the whole tree first (gigabytes).
TEST(FormTextTest, AHugeTextIsRefusedWithinTheReadersMemoryBound) {
    std::string Text = "object A: TA\n  V = (";
    const size_t Values = 10'000'000;
    Text.reserve(Text.size() + 2 * Values + 16);
    for (size_t I = 0; I < Values; ++I)
        Text += " 1";
    Text += ")\nend\n";
    const TAllocationPeak Peak;
    EXPECT_EQ(ErrorOf(Text).substr(0, 17), "Line 2: more than");
    EXPECT_LE(Peak.Bytes(), MaxStoredReadBytes(Text.size()));
}

} // namespace
