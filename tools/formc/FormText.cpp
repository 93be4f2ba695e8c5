/*
 * Recursive-descent parser that turns form text into a tree of TStoredObject in a single forward
 * pass, without a separate token list. ParseFormText sets up a Parser cursor, which the helpers
 * take by reference and advance; ParseObject recurses for child objects and hands property values
 * to ParseValue, which picks a routine by the first character. Lists and collections lead back
 * into ParseValue, so nesting can pass through objects and values alike. Item count and depth are
 * checked along the way, and the first error throws, so no partial tree is returned.
 */
#include "FormText.h"

#include "SysUtils.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

// Floats are stored as the 10 bytes of an x87 80-bit value; only a long double of that shape
// gives them directly.
static_assert(std::numeric_limits<long double>::digits == 64 && sizeof(long double) >= 10,
              "formc needs an 80-bit long double (x86)");

namespace {

// Shared cursor of one parse. Text is only referenced, so the string must outlive the Parser.
struct Parser {
    const std::string& Text;
    size_t Pos;
    // 1-based. SkipSpace is the one place that advances it, so no other routine may step over a
    // newline.
    int Line;
    TStoredItemCount Items;
};

// The noreturn mark lets callers such as ParseValue end in Fail without a return value. The line
// named is where the cursor stands, so after SkipSpace it is that of the next token, not of the
// one before the gap.
[[noreturn]] void Fail(const Parser& P, const std::string& What) {
    throw EReadError(Format("Line %d: %s", P.Line, What.c_str()));
}

bool AtEnd(const Parser& P) { return P.Pos >= P.Text.size(); }

// The '\0' at the end matches no token, so callers can test a character without a bounds check. A
// NUL byte in the text looks the same; AtEnd tells the two apart.
char Peek(const Parser& P) { return AtEnd(P) ? '\0' : P.Text[P.Pos]; }

void SkipSpace(Parser& P) {
    while (!AtEnd(P)) {
        const char C = P.Text[P.Pos];
        if (C == '\n')
            ++P.Line;
        else if (C != ' ' && C != '\t' && C != '\r')
            return;
        ++P.Pos;
    }
}

void Expect(Parser& P, char C) {
    SkipSpace(P);
    if (Peek(P) != C)
        Fail(P, Format("'%c' expected", C));
    ++P.Pos;
}

// Plain range tests keep the result independent of the locale and well defined for bytes above
// 127, which may be negative as char.
bool IsDigit(char C) { return C >= '0' && C <= '9'; }

bool IsIdentStart(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; }

bool IsIdentChar(char C) { return IsIdentStart(C) || IsDigit(C); }

int HexDigit(char C) {
    if (IsDigit(C))
        return C - '0';
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    return -1;
}

// Ignores ASCII case in A only, so B must be given in lower case.
bool SameText(const std::string& A, const char* B) {
    if (A.size() != std::strlen(B))
        return false;
    for (size_t I = 0; I < A.size(); ++I) {
        char C = A[I];
        if (C >= 'A' && C <= 'Z')
            C = static_cast<char>(C - 'A' + 'a');
        if (C != B[I])
            return false;
    }
    return true;
}

// A possibly dotted identifier ("Font.Height", "Form1.Button1"); empty when none starts here.
std::string ReadIdent(Parser& P) {
    SkipSpace(P);
    const size_t Start = P.Pos;
    while (IsIdentStart(Peek(P))) {
        while (IsIdentChar(Peek(P)))
            ++P.Pos;
        // A dot is taken only when another identifier start follows it: "Font.Height" is read
        // whole, while "Font." yields "Font" and leaves the dot for the caller to meet.
        if (Peek(P) != '.' || P.Pos + 1 >= P.Text.size() || !IsIdentStart(P.Text[P.Pos + 1]))
            break;
        ++P.Pos;
    }
    return P.Text.substr(Start, P.Pos - Start);
}

std::string ExpectIdent(Parser& P, const char* What) {
    std::string Ident = ReadIdent(P);
    if (Ident.empty())
        Fail(P, Format("%s expected", What));
    return Ident;
}

// Runs on entry to each nested object, list or collection, before its contents are parsed, which
// also bounds the recursion on the call stack.
void CheckDepth(const Parser& P, int Depth) {
    if (Depth > MaxStoredDepth)
        Fail(P, Format("nested deeper than %d levels", MaxStoredDepth));
}

// Counted as the stream's reader and writer count them, so a text over the limit is refused
// before it costs more than a stream the reader takes.
void CountItem(Parser& P) {
    if (!P.Items.Add())
        Fail(P, Format("more than %zu items (objects, properties, values, set elements and collection items)",
                       MaxStoredItems));
}

// ---- Numbers ----------------------------------------------------------------------------------

uint64_t ReadUnsigned(Parser& P, bool Hex) {
    const size_t Start = P.Pos;
    const uint64_t Base = Hex ? 16 : 10;
    uint64_t V = 0;
    for (int D; (D = Hex ? HexDigit(Peek(P)) : (IsDigit(Peek(P)) ? Peek(P) - '0' : -1)) >= 0; ++P.Pos) {
        const uint64_t Digit = static_cast<uint64_t>(D);
        // Tests before multiplying, since unsigned overflow would wrap silently. In decimal, with
        // V = 1844674407370955161, a next digit of 5 gives exactly the 64-bit maximum and passes;
        // for 6 the bound drops to 1844674407370955160 and the number is refused.
        if (V > (std::numeric_limits<uint64_t>::max() - Digit) / Base)
            Fail(P, "number out of range");
        V = V * Base + Digit;
    }
    if (P.Pos == Start)
        Fail(P, "digit expected");
    return V;
}

int64_t ApplySign(const Parser& P, uint64_t V, bool Negative) {
    const uint64_t Max = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    // The negative range reaches one further: 9223372036854775808 is accepted only after a minus
    // sign. Hex gets no exception, so $FFFFFFFFFFFFFFFF is refused rather than read as -1.
    if (V > Max + (Negative ? 1 : 0))
        Fail(P, "number out of range");
    if (!Negative)
        return static_cast<int64_t>(V);
    // The minimum is returned directly because its magnitude does not fit in int64_t and could not
    // be negated from there.
    return V == Max + 1 ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(V);
}

int64_t ParseInteger(Parser& P) {
    SkipSpace(P);
    const bool Negative = Peek(P) == '-';
    if (Negative || Peek(P) == '+')
        ++P.Pos;
    const bool Hex = Peek(P) == '$';
    if (Hex)
        ++P.Pos;
    return ApplySign(P, ReadUnsigned(P, Hex), Negative);
}

void SkipDigits(Parser& P) {
    while (IsDigit(Peek(P)))
        ++P.Pos;
}

bool AtExponent(const Parser& P) { return Peek(P) == 'e' || Peek(P) == 'E'; }

std::string ExtendedBytes(const Parser& P, const std::string& Number) {
    char* End = nullptr;
    const long double V = std::strtold(Number.c_str(), &End);
    // strtold must use up the whole text. For "1e" it stops after the 1, so an exponent without
    // digits is refused here.
    if (End != Number.c_str() + Number.size())
        Fail(P, "invalid number '" + Number + "'");
    if (std::isinf(V))
        Fail(P, "number out of range");
    // Copies the value's own bytes, lowest first on x86: 8 of mantissa, then 2 of sign and
    // exponent. 1.0 becomes seven 00 bytes, then 80 FF 3F.
    char Raw[sizeof(long double)];
    std::memcpy(Raw, &V, sizeof V);
    return std::string(Raw, 10); // the rest is padding
}

TStoredValue ParseNumber(Parser& P) {
    TStoredValue V;
    const size_t Start = P.Pos;
    const bool Negative = Peek(P) == '-';
    if (Negative || Peek(P) == '+')
        ++P.Pos;
    if (Peek(P) == '$') {
        ++P.Pos;
        V.Kind = TValueKind::Integer;
        V.Int = ApplySign(P, ReadUnsigned(P, true), Negative);
    } else {
        // The digits are scanned once just to see whether a '.' or exponent follows. A float is
        // then cut from Start, sign included; an integer goes back to DigitsStart, past the sign,
        // which ApplySign handles.
        const size_t DigitsStart = P.Pos;
        SkipDigits(P);
        if (P.Pos == DigitsStart)
            Fail(P, "digit expected");
        if (Peek(P) == '.' || AtExponent(P)) {
            if (Peek(P) == '.') {
                ++P.Pos;
                SkipDigits(P);
            }
            if (AtExponent(P)) {
                ++P.Pos;
                if (Peek(P) == '-' || Peek(P) == '+')
                    ++P.Pos;
                SkipDigits(P);
            }
            V.Kind = TValueKind::Extended;
            V.Bytes = ExtendedBytes(P, P.Text.substr(Start, P.Pos - Start));
        } else {
            P.Pos = DigitsStart;
            V.Kind = TValueKind::Integer;
            V.Int = ApplySign(P, ReadUnsigned(P, false), Negative);
        }
    }
    // Refuses leftovers stuck to the number, such as "12px", "0x10" or "1.2.3", which could
    // otherwise be taken as the start of the next token.
    if (IsIdentChar(Peek(P)) || Peek(P) == '.')
        Fail(P, "invalid number");
    return V;
}

// ---- Strings ----------------------------------------------------------------------------------

// One run of adjacent pieces: 'it''s'#13#10'x'. Units hold bytes from quotes as they are and
// #codes up to $FFFF; the caller decides between a byte and a wide string.
void ParseStringRun(Parser& P, std::u16string& Units) {
    for (;;) {
        if (Peek(P) == '\'') {
            ++P.Pos;
            for (;;) {
                // A string may not span lines; this also keeps the line count right, as newlines
                // are not counted here.
                if (AtEnd(P) || Peek(P) == '\n' || Peek(P) == '\r')
                    Fail(P, "unterminated string");
                const char C = P.Text[P.Pos++];
                // A quote ends the piece unless another follows at once. In 'it''s' the second of
                // the pair is skipped and one quote is stored; '' alone is an empty string.
                if (C == '\'') {
                    if (Peek(P) != '\'')
                        break;
                    ++P.Pos;
                }
                // Going through unsigned char keeps byte E9 as 00E9. Where char is signed, a
                // direct cast would give FFE9 and turn the string wide.
                Units += static_cast<char16_t>(static_cast<unsigned char>(C));
            }
        } else if (Peek(P) == '#') {
            ++P.Pos;
            const bool Hex = Peek(P) == '$';
            if (Hex)
                ++P.Pos;
            const uint64_t Code = ReadUnsigned(P, Hex);
            if (Code > 0xFFFF)
                Fail(P, "character code out of range");
            Units += static_cast<char16_t>(Code);
        } else {
            return;
        }
    }
}

bool AtStringStart(const Parser& P) { return Peek(P) == '\'' || Peek(P) == '#'; }

TStoredValue ParseString(Parser& P) {
    std::u16string Units;
    for (;;) {
        ParseStringRun(P, Units);
        // Space ends a run, and only '+' joins it to another, possibly on a later line. So ('a'
        // 'b') is a list of two strings, but ('a' + 'b') holds one.
        SkipSpace(P);
        if (Peek(P) != '+')
            break;
        ++P.Pos;
        SkipSpace(P);
        if (!AtStringStart(P))
            Fail(P, "string expected after '+'");
    }
    TStoredValue V;
    bool Wide = false;
    // One unit above $FF makes the whole string wide: 'A'#200 stays as bytes 41 C8, while 'A'#1046
    // becomes units 0041 0416.
    for (char16_t U : Units)
        Wide = Wide || U > 0xFF;
    if (Wide) {
        V.Kind = TValueKind::WString;
        V.Wide = Units;
    } else {
        V.Kind = TValueKind::String;
        for (char16_t U : Units)
            V.Bytes += static_cast<char>(U);
    }
    return V;
}

// ---- Values -----------------------------------------------------------------------------------

TStoredValue ParseValue(Parser& P, int Depth);
TStoredProperty ParseProperty(Parser& P, const std::string& Name, int Depth);

// Entered with the cursor on '['. After a comma another name is required, so "[a,]" is refused.
TStoredValue ParseSet(Parser& P) {
    TStoredValue V;
    V.Kind = TValueKind::Set;
    ++P.Pos;
    SkipSpace(P);
    if (Peek(P) == ']') {
        ++P.Pos;
        return V;
    }
    for (;;) {
        std::string Name = ExpectIdent(P, "set element");
        CountItem(P);
        V.Names.push_back(std::move(Name));
        SkipSpace(P);
        if (Peek(P) == ']') {
            ++P.Pos;
            return V;
        }
        if (Peek(P) != ',')
            Fail(P, "',' or ']' expected");
        ++P.Pos;
    }
}

TStoredValue ParseList(Parser& P, int Depth) {
    CheckDepth(P, Depth);
    TStoredValue V;
    V.Kind = TValueKind::List;
    ++P.Pos;
    for (;;) {
        SkipSpace(P);
        if (Peek(P) == ')') {
            ++P.Pos;
            return V;
        }
        // Checked before ParseValue so that an unclosed list is reported as such, not as a missing
        // value.
        if (AtEnd(P))
            Fail(P, "')' expected");
        V.Items.push_back(ParseValue(P, Depth));
    }
}

TStoredValue ParseCollection(Parser& P, int Depth) {
    CheckDepth(P, Depth);
    TStoredValue V;
    V.Kind = TValueKind::Collection;
    ++P.Pos;
    for (;;) {
        SkipSpace(P);
        if (Peek(P) == '>') {
            ++P.Pos;
            return V;
        }
        if (!SameText(ReadIdent(P), "item"))
            Fail(P, "'item' or '>' expected");
        CountItem(P);
        TStoredCollectionItem Item;
        SkipSpace(P);
        if (Peek(P) == '[') {
            ++P.Pos;
            Item.HasIndex = true;
            Item.Index = ParseInteger(P);
            Expect(P, ']');
        }
        // "end" closes the item and so cannot name a property. Properties get the collection's own
        // depth, as an item adds no level.
        for (;;) {
            const std::string Name = ExpectIdent(P, "property name or 'end'");
            if (SameText(Name, "end"))
                break;
            Item.Properties.push_back(ParseProperty(P, Name, Depth));
        }
        V.CollectionItems.push_back(std::move(Item));
    }
}

TStoredValue ParseBinary(Parser& P) {
    TStoredValue V;
    V.Kind = TValueKind::Binary;
    ++P.Pos;
    for (;;) {
        SkipSpace(P);
        if (Peek(P) == '}') {
            ++P.Pos;
            return V;
        }
        const int High = HexDigit(Peek(P));
        if (High < 0)
            Fail(P, "hex digit or '}' expected");
        ++P.Pos;
        // No space is skipped between the two digits: "0A FF" gives two bytes, but "0 A" is
        // refused. Each pair is high digit first, so "4a" is 4 * 16 + 10 = 74.
        const int Low = HexDigit(Peek(P));
        if (Low < 0)
            Fail(P, "hex digits must come in pairs");
        ++P.Pos;
        V.Bytes += static_cast<char>(High << 4 | Low);
    }
}

TStoredValue ParseIdentValue(Parser& P) {
    TStoredValue V;
    const std::string Ident = ReadIdent(P);
    if (SameText(Ident, "true")) {
        V.Kind = TValueKind::True;
    } else if (SameText(Ident, "false")) {
        V.Kind = TValueKind::False;
    } else if (SameText(Ident, "nil")) {
        V.Kind = TValueKind::Nil;
    } else {
        V.Kind = TValueKind::Ident;
        V.Bytes = Ident;
    }
    return V;
}

// Depth is that of the object, list or collection holding the value.
TStoredValue ParseValue(Parser& P, int Depth) {
    SkipSpace(P);
    // The one count for a value of any kind; list members are counted here too, through
    // ParseList's calls back.
    CountItem(P);
    const char C = Peek(P);
    if (AtStringStart(P))
        return ParseString(P);
    if (IsDigit(C) || C == '-' || C == '+' || C == '$')
        return ParseNumber(P);
    if (IsIdentStart(C))
        return ParseIdentValue(P);
    switch (C) {
    case '[':
        return ParseSet(P);
    case '(':
        return ParseList(P, Depth + 1);
    case '<':
        return ParseCollection(P, Depth + 1);
    case '{':
        return ParseBinary(P);
    default:
        Fail(P, "value expected");
    }
}

TStoredProperty ParseProperty(Parser& P, const std::string& Name, int Depth) {
    CountItem(P);
    Expect(P, '=');
    TStoredProperty Prop;
    Prop.Name = Name;
    Prop.Value = ParseValue(P, Depth);
    return Prop;
}

// ---- Objects ----------------------------------------------------------------------------------

bool ObjectKeyword(const std::string& Word, uint8_t& Flags) {
    if (SameText(Word, "object"))
        Flags = 0;
    else if (SameText(Word, "inherited"))
        Flags = ffInherited;
    else if (SameText(Word, "inline"))
        Flags = ffInline;
    else
        return false;
    return true;
}

// Called after the opening keyword: "Name: TClass [pos]", or just "TClass" for an unnamed one.
TStoredObject ParseObject(Parser& P, uint8_t Flags, int Depth) {
    CheckDepth(P, Depth);
    CountItem(P);
    TStoredObject O;
    O.Flags = Flags;
    const std::string First = ExpectIdent(P, "object name");
    SkipSpace(P);
    if (Peek(P) == ':') {
        ++P.Pos;
        O.Name = First;
        O.ClassName = ExpectIdent(P, "class name");
    } else {
        O.ClassName = First;
    }
    SkipSpace(P);
    if (Peek(P) == '[') {
        ++P.Pos;
        // Added with |= to keep the flag set by the opening keyword.
        O.Flags |= ffChildPos;
        O.ChildPos = ParseInteger(P);
        Expect(P, ']');
    }
    for (;;) {
        const std::string Word = ExpectIdent(P, "property, object or 'end'");
        uint8_t ChildFlags = 0;
        if (SameText(Word, "end"))
            return O;
        // Properties and children may be mixed in the text; each kind keeps its own order, but how
        // they were interleaved is not recorded.
        if (ObjectKeyword(Word, ChildFlags))
            O.Children.push_back(ParseObject(P, ChildFlags, Depth + 1));
        else
            O.Properties.push_back(ParseProperty(P, Word, Depth));
    }
}

} // namespace

TStoredObject ParseFormText(const std::string& Text) {
    Parser P{Text, 0, 1, {}};
    if (Text.compare(0, 3, "\xEF\xBB\xBF") == 0) // editors may save a UTF-8 mark
        P.Pos = 3;
    uint8_t Flags = 0;
    if (!ObjectKeyword(ReadIdent(P), Flags))
        Fail(P, "'object' expected");
    TStoredObject Root = ParseObject(P, Flags, 1);
    // Only white space may follow the root object, so a second object or a stray "end" is an
    // error.
    SkipSpace(P);
    if (!AtEnd(P))
        Fail(P, "text after the final 'end'");
    return Root;
}
