/*
 * Checks the stored-form reader and writer against each other and against byte streams written out
 * by hand. Trees built with the StoredValues.h helpers go through WriteStoredForm, and streams go
 * through Read, a wrapper over ReadStoredForm, or through ReadError, which turns a refusal into
 * its message for comparison. Single values travel inside a fixed one-property form, so a test can
 * name just the value's bytes. The later tests generate deep nesting and long repetition to pin
 * the depth and item limits from both sides and to bound the memory a read takes.
 */
#include "AllocationPeak.h"
#include "StoredFormReader.h"
#include "StoredFormWriter.h"
#include "StoredValues.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

TStoredObject Read(const std::string& Stream) {
    // A buffer of exactly this size, so a sanitizer build catches any read past it.
    std::vector<uint8_t> Buffer(Stream.begin(), Stream.end());
    // The buffer is gone once this returns, so the tree has to own whatever it holds. For an empty
    // stream data() may be null, with a size of 0.
    return ReadStoredForm(Buffer.data(), Buffer.size());
}

// A stream that reads well gives "(no error)", which matches neither expected message, so a
// missing refusal fails the comparison. Only EReadError is caught; an exception of another type
// leaves the helper and fails the test.
std::string ReadError(const std::string& Stream) {
    try {
        Read(Stream);
    } catch (const EReadError& E) {
        return E.Message;
    }
    return "(no error)";
}

// A form using every kind of value, children with every flag and a dotted name.
TStoredObject EveryKindForm() {
    TStoredObject Panel =
        Obj("TPanel", "Panel", {{"Align", Ident("alClient")}}, {Obj("TLabel", "Caption", {{"Caption", Str("Deep")}})});
    // Two flags together make the writer put both a flags prefix and a child position before the
    // class name.
    Panel.Flags = ffInherited | ffChildPos;
    Panel.ChildPos = 3;
    TStoredObject Frame = Obj("TFrame1", "Frame", {});
    Frame.Flags = ffInline;
    // The order matters to WrittenFormReadsBackEqual, which reaches Columns as Properties[14] and
    // Panel as Children[1]; add new entries at the end. Hint has 300 bytes to get past the 255 a
    // short string can hold, and several literals carry the s suffix so that their zero bytes are
    // kept.
    return Obj("TMainForm", "MainForm",
               {
                   {"Left", Int(0)},
                   {"Font.Height", Int(-11)},
                   {"Tag", Int(int64_t{1} << 40)},
                   {"Caption", Str("Main")},
                   {"Hint", Str(std::string(300, 'h'))},
                   {"Color", Ident("clBtnFace")},
                   {"Visible", Kind(TValueKind::True)},
                   {"Enabled", Kind(TValueKind::False)},
                   {"PopupMenu", Kind(TValueKind::Nil)},
                   {"Nothing", Kind(TValueKind::Null)},
                   {"Ratio", Bytes(TValueKind::Extended, "\x00\x00\x00\x00\x00\x00\x00\xC0\xFF\x3F"s)},
                   {"Picture.Data", Bytes(TValueKind::Binary, "\x00\x01\xFF"s)},
                   {"Font.Style", Set({"fsBold", "fsItalic"})},
                   {"Items.Strings", List({Str("a"), Int(70000), List({Ident("x")}), List({})})},
                   {"Columns", Collection({Item({{"Width", Int(5)}}, true, 3), Item({}), Item({{"C", List({})}})})},
                   {"WideCaption", Wide(u"\u20AC\0x"s)},
                   {"Utf8", Bytes(TValueKind::Utf8String, "caf\xC3\xA9")},
               },
               {Obj("TTimer", "Timer", {{"Interval", Int(50)}}), Panel, Frame});
}

TEST(StoredFormTest, WrittenFormReadsBackEqual) {
    const TStoredObject Form = EveryKindForm();
    const TStoredObject Back = Read(WriteStoredForm(Form));
    EXPECT_EQ(Back, Form);
    // The equality check above does not stop the test when it fails, so the size is asserted
    // before the children are indexed.
    ASSERT_EQ(Back.Children.size(), 3u);
    EXPECT_EQ(Back.Children[1].ChildPos, 3);
    EXPECT_EQ(Back.Children[1].Children[0].Properties[0].Value.Bytes, "Deep");

    // The comparison has to see a change deep down, or the check above proves nothing.
    TStoredObject Changed = Form;
    Changed.Children[1].Children[0].Properties[0].Value.Bytes = "Deeq";
    EXPECT_FALSE(Back == Changed);
    // Starting again from Form undoes the first change, so the second comparison can differ only
    // through the item's index, 3 against 4.
    Changed = Form;
    Changed.Properties[14].Value.CollectionItems[0].Index = 4;
    EXPECT_FALSE(Back == Changed);
}

// A canonical stream, written out by hand.
std::string CanonicalStream() {
    // Names are a length byte and their text, and numbers are little-endian: 852 is 0x0354, stored
    // as 54 03. Literals are split where the text after an escape starts with a hex digit, because
    // "\x0BF" would be taken as one escape. The s suffix keeps the zero bytes, which would
    // otherwise end the string. A child's prefix byte is F0 plus its flags, so F2 announces a
    // position, here the Int8 value 5, ahead of the class name.
    return "TPF0"s + "\x09TMainForm\x08MainForm"s + //
           "\x04Left\x02\x00"s +                    // Int8 0
           "\x0B"
           "Font.Height\x02\xF5"s +         // Int8 -11
           "\x05Width\x03\x54\x03"s +       // Int16 852
           "\x03Tag\x04\xA0\x86\x01\x00"s + // Int32 100000
           "\x03"
           "Big\x13\x00\x00\x00\x00\x00\x01\x00\x00"s + // Int64 2^40
           "\x07"
           "Caption\x06\x04Main"s + //
           "\x04Hint\x0C\x00\x01\x00\x00"s +
           std::string(256, 'h') + // LString
           "\x05"
           "Color\x07\x09"
           "clBtnFace"s + //
           "\x07Visible\x09\x07"
           "Enabled\x08\x05Popup\x0D\x04None\x00"s +
           "\x05Ratio\x05\x00\x00\x00\x00\x00\x00\x00\xC0\xFF\x3F"s + // Extended 1.5
           "\x04"
           "Data\x0A\x02\x00\x00\x00\xAB\xCD"s + // Binary
           "\x0A"
           "Font.Style\x0B\x06"
           "fsBold\x08"
           "fsItalic\x00"s + // Set
           "\x05Items\x01\x06\x01"
           "a\x01\x07\x01x\x00\x00"s + // List ('a' (x))
           "\x07"
           "Columns\x0E"s +                                  //
           "\x02\x03\x01\x05Width\x02\x05\x00"s +            //   item [3] Width = 5 end
           "\x01\x00"s +                                     //   item end
           "\x00"s +                                         //
           "\x04Wide\x12\x02\x00\x00\x00\x00\x00\xAC\x20"s + // WString #0#8364
           "\x04Utf8\x14\x02\x00\x00\x00\xC3\xA9"s +         //
           "\x00"s +                                         // end of properties
           "\xF2\x02\x05\x06TLabel\x00\x00\x00"s +           // child pos 5, no name
           "\xF1\x06TTimer\x05Timer\x00\x00"s +              // inherited
           "\x00"s;
}

TEST(StoredFormTest, CanonicalStreamWritesBackByteForByte) {
    const std::string Stream = CanonicalStream();
    const TStoredObject Form = Read(Stream);
    // This can hold only because the stream uses the encodings the writer picks: the smallest
    // integer tag, and LString just for the 256-byte string. Changing a value to a wider encoding
    // would still read but no longer write back the same.
    EXPECT_EQ(WriteStoredForm(Form), Stream);

    // The values are also checked one by one, since a mistake made alike in reader and writer
    // would cancel out in the byte comparison. The indices follow the order in CanonicalStream, so
    // a property inserted there shifts them.
    ASSERT_EQ(Form.Properties.size(), 19u);
    EXPECT_EQ(Form.Properties[1].Value, Int(-11));
    EXPECT_EQ(Form.Properties[4].Value, Int(int64_t{1} << 40));
    EXPECT_EQ(Form.Properties[6].Value, Str(std::string(256, 'h')));
    EXPECT_EQ(Form.Properties[11].Name, "None");
    EXPECT_EQ(Form.Properties[11].Value.Kind, TValueKind::Null);
    EXPECT_EQ(Form.Properties[13].Value, Bytes(TValueKind::Binary, "\xAB\xCD"));
    EXPECT_EQ(Form.Properties[15].Value, List({Str("a"), List({Ident("x")})}));
    EXPECT_EQ(Form.Properties[16].Value, Collection({Item({{"Width", Int(5)}}, true, 3), Item({})}));
    EXPECT_EQ(Form.Properties[17].Value, Wide(u"\0\u20AC"s));
    ASSERT_EQ(Form.Children.size(), 2u);
    EXPECT_EQ(Form.Children[0].Flags, ffChildPos);
    EXPECT_EQ(Form.Children[0].ChildPos, 5);
    EXPECT_EQ(Form.Children[0].Name, "");
    EXPECT_EQ(Form.Children[1].Flags, ffInherited);
}

// The stream of a form holding one property V, and the bytes of V's value cut out of it.
const std::string OneValueHead = "TPF0\x01"
                                 "C\x00\x01V"s;
// The first zero ends the root's properties, the second its children.
const std::string OneValueTail = "\x00\x00"s;

std::string OneValueStream(const std::string& Value) { return OneValueHead + Value + OneValueTail; }

// The cut goes by length alone, so the form built here must match OneValueHead: class C, an empty
// name and one property V.
std::string EncodeValue(const TStoredValue& V) {
    const std::string Stream = WriteStoredForm(Obj("C", "", {{"V", V}}));
    // Both sizes are unsigned, so without this test the subtraction below would wrap on a stream
    // shorter than the frame.
    if (Stream.size() < OneValueHead.size() + OneValueTail.size())
        return "(short)";
    return Stream.substr(OneValueHead.size(), Stream.size() - OneValueHead.size() - OneValueTail.size());
}

TEST(StoredFormTest, IntegersTakeTheSmallestTag) {
    struct Case {
        int64_t Value;
        std::string Encoded;
    };
    const int64_t Max = std::numeric_limits<int64_t>::max();
    const int64_t Min = std::numeric_limits<int64_t>::min();
    // The values sit on both sides of each width's range. 127 fits Int8 as 02 7F, while 128 needs
    // Int16 as 03 80 00, because a lone signed byte 80 means -128. Likewise 2147483647 is the last
    // Int32 and 2147483648 the first to take tag 13 with eight bytes.
    const Case Cases[] = {
        {0, "\x02\x00"s},
        {-1, "\x02\xFF"s},
        {127, "\x02\x7F"s},
        {-128, "\x02\x80"s},
        {128, "\x03\x80\x00"s},
        {-129, "\x03\x7F\xFF"s},
        {32767, "\x03\xFF\x7F"s},
        {-32768, "\x03\x00\x80"s},
        {32768, "\x04\x00\x80\x00\x00"s},
        {-32769, "\x04\xFF\x7F\xFF\xFF"s},
        {2147483647, "\x04\xFF\xFF\xFF\x7F"s},
        {-2147483647 - 1, "\x04\x00\x00\x00\x80"s},
        {2147483648, "\x13\x00\x00\x00\x80\x00\x00\x00\x00"s},
        {-2147483649, "\x13\xFF\xFF\xFF\x7F\xFF\xFF\xFF\xFF"s},
        {Max, "\x13\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F"s},
        {Min, "\x13\x00\x00\x00\x00\x00\x00\x00\x80"s},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Value);
        EXPECT_EQ(EncodeValue(Int(C.Value)), C.Encoded);
        // Reading the same bytes back catches a lost sign: 02 FF has to give -1, not 255. at(0)
        // throws if the property is missing, where plain indexing would be undefined.
        EXPECT_EQ(Read(OneValueStream(C.Encoded)).Properties.at(0).Value, Int(C.Value));
    }
}

// The short form has a one-byte length, so 255 (FF) is its last size. At 256 the tag becomes 0C
// with a four-byte length, 00 01 00 00.
TEST(StoredFormTest, LongStringsSwitchToLStringAfter255Bytes) {
    EXPECT_EQ(EncodeValue(Str("")), "\x06\x00"s);
    EXPECT_EQ(EncodeValue(Str(std::string(255, 's'))), "\x06\xFF"s + std::string(255, 's'));
    EXPECT_EQ(EncodeValue(Str(std::string(256, 's'))), "\x0C\x00\x01\x00\x00"s + std::string(256, 's'));
}

// Wider encodings than the writer picks still read as the same kind of value.
TEST(StoredFormTest, EveryEncodingOfAKindReads) {
    struct Case {
        const char* Name;
        std::string Encoded;
        TStoredValue Expected;
    };
    // The tree does not record which encoding a value came from: 03 05 00 gives the same Int(5) as
    // 02 05, and FB FF FF FF is -5 in two's complement. The empty WString and Binary cover a
    // length of zero with no data after it.
    const Case Cases[] = {
        {"Int16 small", "\x03\x05\x00"s, Int(5)},
        {"Int32 small", "\x04\xFB\xFF\xFF\xFF"s, Int(-5)},
        {"Int64 small", "\x13\x07\x00\x00\x00\x00\x00\x00\x00"s, Int(7)},
        {"LString short", "\x0C\x02\x00\x00\x00Hi"s, Str("Hi")},
        {"empty LString", "\x0C\x00\x00\x00\x00"s, Str("")},
        {"empty WString", "\x12\x00\x00\x00\x00"s, Wide(u"")},
        {"empty Binary", "\x0A\x00\x00\x00\x00"s, Bytes(TValueKind::Binary, "")},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(Read(OneValueStream(C.Encoded)).Properties.at(0).Value, C.Expected);
    }
}

// A class name's length byte sits where a prefix or the end of the children is recognised.
TEST(StoredFormTest, ClassNamesThatLookLikeMarkersStillRoundTrip) {
    // Lengths 240 and 255 are the bytes F0 and FF, whose high nibble is that of a flags prefix,
    // and an empty class name has the length byte 0 that ends a child list.
    const TStoredObject Form =
        Obj("TForm", "F", {},
            {Obj("", "NoClass", {}), Obj(std::string(240, 'C'), "LongClass", {}), Obj(std::string(255, 'D'), "", {})});
    EXPECT_EQ(Read(WriteStoredForm(Form)), Form);
}

// A cut must be reported as running out of data, never as bad format, wherever it falls: in the
// signature, inside a length or number, or just before the last end marker.
TEST(StoredFormTest, EveryProperPrefixOfAStreamFailsAsTruncated) {
    for (const std::string& Stream : {CanonicalStream(), WriteStoredForm(EveryKindForm())}) {
        // The full stream is read first, because the loop means nothing if the stream is already
        // refused for another reason.
        ASSERT_NO_THROW(Read(Stream));
        for (size_t Size = 0; Size < Stream.size(); ++Size) {
            SCOPED_TRACE(Size);
            EXPECT_EQ(ReadError(Stream.substr(0, Size)), "Stream read error");
        }
    }
}

// Compared as text with EReadError's message. The prefix test above spells out the second message
// itself, so a change of wording has to be made there too.
const char* const InvalidFormat = "Invalid stream format";
const char* const ReadPastEnd = "Stream read error";

TEST(StoredFormTest, MalformedStreamsRaiseReadErrors) {
    struct Case {
        const char* Name;
        std::string Stream;
        const char* Message;
    };
    // The message depends on what goes wrong first. A length of FF FF FF FF is -1 and is bad
    // format, while FF FF FF 7F is 2147483647, a possible length that merely runs past the end. In
    // "WString of half a unit" the missing byte is taken from OneValueTail: the unit becomes 41
    // 00, the remaining zero ends the properties, and the read fails looking for the end of the
    // children.
    const Case Cases[] = {
        {"empty", "", ReadPastEnd},
        {"wrong signature",
         "TPF1\x01"
         "C\x00\x00\x00"s,
         InvalidFormat},
        {"text form", "object A: TA\nend\n", InvalidFormat},
        {"short signature", "TPF", ReadPastEnd},
        {"trailing byte",
         "TPF0\x01"
         "C\x00\x00\x00\x00"s,
         InvalidFormat},
        {"second root",
         "TPF0\x01"
         "C\x00\x00\x00\x01"
         "C\x00\x00\x00"s,
         InvalidFormat},
        {"unknown tag 0x0F", OneValueStream("\x0F"), InvalidFormat},
        {"unknown tag 0x11", OneValueStream("\x11"), InvalidFormat},
        {"unknown tag 0x15", OneValueStream("\x15"), InvalidFormat},
        {"unknown tag 0xFF", OneValueStream("\xFF"), InvalidFormat},
        {"unknown tag in a list", OneValueStream("\x01\x02\x01\x10\x00"s), InvalidFormat},
        {"negative LString", OneValueStream("\x0C\xFF\xFF\xFF\xFF"), InvalidFormat},
        {"negative Binary", OneValueStream("\x0A\x00\x00\x00\x80"s), InvalidFormat},
        {"negative WString", OneValueStream("\x12\xFE\xFF\xFF\xFF"), InvalidFormat},
        {"negative Utf8String", OneValueStream("\x14\xFF\xFF\xFF\xFF"), InvalidFormat},
        {"huge LString", OneValueStream("\x0C\xFF\xFF\xFF\x7F"), ReadPastEnd},
        {"huge Binary", OneValueStream("\x0A\xFF\xFF\xFF\x7F"), ReadPastEnd},
        {"huge WString", OneValueStream("\x12\xFF\xFF\xFF\x7F"), ReadPastEnd},
        {"WString of half a unit", OneValueStream("\x12\x01\x00\x00\x00\x41"s), ReadPastEnd},
        {"ShortString past the end",
         OneValueStream("\x06\xFF"
                        "abc"),
         ReadPastEnd},
        {"item without its list tag", OneValueStream("\x0E\x02\x01\x05\x00\x00"s), InvalidFormat},
        {"item with an Int64 index", OneValueStream("\x0E\x13\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00"s),
         InvalidFormat},
        {"item that is not a list",
         OneValueStream("\x0E\x06\x01"
                        "a\x00"s),
         InvalidFormat},
        {"child position not an integer",
         "TPF0\xF2\x06\x01"
         "a\x01"
         "C\x00\x00\x00"s,
         InvalidFormat},
        {"object without its end",
         "TPF0\x01"
         "C\x00\x00"s,
         ReadPastEnd},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(ReadError(C.Stream), C.Message);
    }
}

// Containers nested Levels deep, the root object counting as the first level.
std::string NestedObjects(int Levels) {
    // Each pass opens an object and ends its properties but leaves its child list open, so the
    // next object becomes its child. The closing zeros then end one child list per level.
    std::string S = "TPF0";
    for (int I = 0; I < Levels; ++I)
        S += "\x01"
             "C\x00\x00"s;
    return S + std::string(static_cast<size_t>(Levels), '\0');
}

std::string NestedLists(int Levels) {
    // The root object uses up one level, so three levels are two lists, 01 01 00 00. Levels must
    // be at least 2; 1 would leave V without any value bytes.
    const size_t Lists = static_cast<size_t>(Levels - 1);
    return OneValueStream(std::string(Lists, '\x01') + std::string(Lists, '\0'));
}

std::string NestedCollections(int Levels) {
    std::string Value;
    for (int I = 1; I < Levels; ++I)
        Value += "\x0E\x01\x01V"s; // a collection whose one item holds property V
    // The innermost value is Int8 0, which is no container and adds no level. For two levels the
    // whole value is 0E 01 01 V 02 00 00 00.
    Value += "\x02\x00"s;
    for (int I = 1; I < Levels; ++I)
        Value += "\x00\x00"s; // end of the item's properties, end of the collection
    return OneValueStream(Value);
}

TEST(StoredFormTest, NestingDeeperThanTheLimitIsRefused) {
    // Reading at the limit and failing one level deeper pins the same count for objects, lists and
    // collections.
    for (auto Nested : {NestedObjects, NestedLists, NestedCollections}) {
        EXPECT_NO_THROW(Read(Nested(MaxStoredDepth)));
        EXPECT_EQ(ReadError(Nested(MaxStoredDepth + 1)), InvalidFormat);
    }
    // Far beyond the limit, to show the refusal comes before the stack runs out.
    EXPECT_EQ(ReadError(NestedLists(1000000)), InvalidFormat);
}

// Streams of one unit repeated: Overhead items around the units, PerUnit items in each.
struct TManyItems {
    const char* Name;
    std::string Head, Unit, Tail;
    // In a list stream the root, its property and the list value make an Overhead of 3. PerUnit is
    // 2 where a unit holds two counted things, such as a property and its value. MostUnits rounds
    // down, so one unit more is over the limit even when the division leaves a remainder.
    size_t Overhead, PerUnit;

    std::string Stream(size_t Units) const {
        std::string S = Head;
        S.reserve(Head.size() + Units * Unit.size() + Tail.size());
        for (size_t I = 0; I < Units; ++I)
            S += Unit;
        return S + Tail;
    }
    // The most units a stream may hold: exactly MaxStoredItems items when a unit is one item.
    size_t MostUnits() const { return (MaxStoredItems - Overhead) / PerUnit; }
};

// Head leaves a container open, Unit is one complete member of it, and Tail closes it and the
// root. Overhead and PerUnit must agree with how the reader counts, or the limit test below misses
// the boundary.
const TManyItems ManyItems[] = {
    {"values in a list", OneValueHead + "\x01", "\x08", "\x00"s + OneValueTail, 3, 1},
    {"properties",
     "TPF0\x01"
     "C\x00"s,
     "\x01V\x08", "\x00\x00"s, 1, 2},
    {"objects",
     "TPF0\x01"
     "C\x00\x00"s,
     "\x01"
     "C\x00\x00\x00"s,
     "\x00"s, 1, 1},
    {"set elements", OneValueHead + "\x0B", "\x01s", "\x00"s + OneValueTail, 3, 1},
    {"collection items", OneValueHead + "\x0E", "\x01\x00"s, "\x00"s + OneValueTail, 3, 1},
    {"lists of one value", OneValueHead + "\x01", "\x01\x08\x00"s, "\x00"s + OneValueTail, 3, 2},
    {"strings too long for the string's own buffer", OneValueHead + "\x01", "\x06\x10" + std::string(16, 's'),
     "\x00"s + OneValueTail, 3, 1},
};

TEST(StoredFormTest, AStreamHoldsAtMostMaxStoredItems) {
    for (const TManyItems& Shape : ManyItems) {
        SCOPED_TRACE(Shape.Name);
        EXPECT_NO_THROW(Read(Shape.Stream(Shape.MostUnits())));
        EXPECT_EQ(ReadError(Shape.Stream(Shape.MostUnits() + 1)), InvalidFormat);
    }
}

// MaxStoredReadBytes: three times the largest node for every item, plus the stream's own size for
// what strings hold; a stream far over the limit is refused within it too.
TEST(StoredFormTest, ReadingAnyStreamStaysWithinTheMemoryBound) {
    for (const TManyItems& Shape : ManyItems) {
        for (const size_t Units : {Shape.MostUnits(), 4 * Shape.MostUnits()}) {
            SCOPED_TRACE(Shape.Name + " x"s + std::to_string(Units));
            const std::string Text = Shape.Stream(Units);
            const std::vector<uint8_t> Stream(Text.begin(), Text.end());
            // The bound and both copies of the stream are ready before Peak is declared, so their
            // allocations come before the measured stretch. ReadStoredForm is called directly
            // because Read would add a buffer of its own to the measurement.
            const size_t Bound = MaxStoredReadBytes(Stream.size());
            const TAllocationPeak Peak;
            // The larger stream is refused with EReadError, which is expected here; the two checks
            // below apply whether the read succeeded or not.
            try {
                ReadStoredForm(Stream.data(), Stream.size());
            } catch (const EReadError&) {
            }
            EXPECT_LE(Peak.Bytes(), Bound);
            EXPECT_GE(Peak.Bytes(), Shape.MostUnits() * sizeof(std::string)) << "the count must see the tree at all";
        }
    }
}

TEST(StoredFormTest, WriterRefusesWhatCannotBeReadBack) {
    // One object wrapped MaxStoredDepth times is one level too many. DeepList below starts as a
    // list and is wrapped one time fewer, since the object that holds it supplies the extra level.
    TStoredObject TooDeep = Obj("C", "", {});
    for (int I = 0; I < MaxStoredDepth; ++I)
        TooDeep = Obj("C", "", {}, {TooDeep});
    TStoredValue DeepList = List({});
    for (int I = 1; I < MaxStoredDepth; ++I)
        DeepList = List({DeepList});
    TStoredObject BadFlags = Obj("C", "", {});
    // A prefix has only its low nibble for flags, and F0 | 10 is F0 again, so this flag would be
    // lost without a trace.
    BadFlags.Flags = 0x10;
    // The root, its property and the list take three items.
    const TStoredObject TooMany =
        Obj("C", "", {{"V", List(std::vector<TStoredValue>(MaxStoredItems - 2, Kind(TValueKind::True)))}});

    struct Case {
        const char* Name;
        TStoredObject Form;
    };
    // These trees have no readable encoding. Names longer than 255 bytes overflow their length
    // byte. An empty property name, an empty set element or a Null in a list would write the zero
    // byte that ends its container. An Extended is ten bytes, and an index of 2147483648 would
    // need the Int64 tag, which the reader refuses for an item.
    const Case Cases[] = {
        {"class name of 256 bytes", Obj(std::string(256, 'C'), "", {})},
        {"object name of 256 bytes", Obj("C", std::string(256, 'N'), {})},
        {"property name of 256 bytes", Obj("C", "", {{std::string(256, 'P'), Int(0)}})},
        {"ident of 256 bytes", Obj("C", "", {{"V", Ident(std::string(256, 'i'))}})},
        {"set element of 256 bytes", Obj("C", "", {{"V", Set({std::string(256, 'e')})}})},
        {"empty property name", Obj("C", "", {{"", Int(0)}})},
        {"empty set element", Obj("C", "", {{"V", Set({"a", ""})}})},
        {"Null inside a list", Obj("C", "", {{"V", List({Int(1), Kind(TValueKind::Null)})}})},
        {"Extended of 8 bytes", Obj("C", "", {{"V", Bytes(TValueKind::Extended, "12345678")}})},
        {"collection index past Int32", Obj("C", "", {{"V", Collection({Item({}, true, int64_t{1} << 31)})}})},
        {"empty name in an item", Obj("C", "", {{"V", Collection({Item({{"", Int(0)}})})}})},
        {"flags past the low nibble", BadFlags},
        {"objects too deep", TooDeep},
        {"lists too deep", Obj("C", "", {{"V", DeepList}})},
        {"too many items", TooMany},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_THROW(WriteStoredForm(C.Form), Exception);
    }
    // One level less than each of the deep cases is fine.
    EXPECT_NO_THROW(WriteStoredForm(TooDeep.Children[0]));
    EXPECT_NO_THROW(WriteStoredForm(Obj("C", "", {{"V", DeepList.Items[0]}})));
    TStoredObject JustEnough = TooMany;
    // TooMany holds MaxStoredItems - 2 list values plus three items around them, one over the
    // limit, so dropping one value lands exactly on it.
    JustEnough.Properties[0].Value.Items.pop_back();
    EXPECT_NO_THROW(WriteStoredForm(JustEnough));
}

} // namespace
