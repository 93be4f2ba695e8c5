#include "StoredForm.h"

#include "SysUtils.h"

#include <cstring>
#include <limits>
#include <type_traits>

namespace {

// Value tags as they appear in the stream.
enum : uint8_t {
    vaNull = 0x00,
    vaList = 0x01,
    vaInt8 = 0x02,
    vaInt16 = 0x03,
    vaInt32 = 0x04,
    vaExtended = 0x05,
    vaString = 0x06,
    vaIdent = 0x07,
    vaFalse = 0x08,
    vaTrue = 0x09,
    vaBinary = 0x0A,
    vaSet = 0x0B,
    vaLString = 0x0C,
    vaNil = 0x0D,
    vaCollection = 0x0E,
    vaWString = 0x12,
    vaInt64 = 0x13,
    vaUtf8String = 0x14,
};

const char Signature[4] = {'T', 'P', 'F', '0'};
const size_t ExtendedSize = 10;
const uint8_t PrefixMark = 0xF0;

// ---- Reading ----------------------------------------------------------------------------------

// A growing vector moves its nodes instead of copying their strings; the reader's memory bound
// counts on it.
static_assert(std::is_nothrow_move_constructible_v<TStoredValue> &&
              std::is_nothrow_move_constructible_v<TStoredProperty> &&
              std::is_nothrow_move_constructible_v<TStoredObject> &&
              std::is_nothrow_move_constructible_v<TStoredCollectionItem>);

[[noreturn]] void InvalidFormat() { throw EReadError("Invalid stream format"); }

[[noreturn]] void ReadPastEnd() { throw EReadError("Stream read error"); }

struct Cursor {
    const uint8_t* Data;
    size_t Size;
    size_t Pos;
    size_t Items = 0; // objects, properties, values, set elements and collection items so far
};

// Every read goes through here, so a length taken from the stream is checked against what is
// left before anything gets allocated for it.
const uint8_t* Take(Cursor& C, size_t N) {
    if (N > C.Size - C.Pos)
        ReadPastEnd();
    const uint8_t* P = C.Data + C.Pos;
    C.Pos += N;
    return P;
}

uint8_t ReadByte(Cursor& C) { return *Take(C, 1); }

uint8_t PeekByte(const Cursor& C) {
    if (C.Pos >= C.Size)
        ReadPastEnd();
    return C.Data[C.Pos];
}

uint64_t ReadLE(Cursor& C, size_t N) {
    const uint8_t* P = Take(C, N);
    uint64_t V = 0;
    for (size_t I = N; I-- > 0;)
        V = V << 8 | P[I];
    return V;
}

bool IsIntTag(uint8_t Tag) { return Tag == vaInt8 || Tag == vaInt16 || Tag == vaInt32 || Tag == vaInt64; }

int64_t ReadIntPayload(Cursor& C, uint8_t Tag) {
    switch (Tag) {
    case vaInt8:
        return static_cast<int8_t>(ReadLE(C, 1));
    case vaInt16:
        return static_cast<int16_t>(ReadLE(C, 2));
    case vaInt32:
        return static_cast<int32_t>(ReadLE(C, 4));
    case vaInt64:
        return static_cast<int64_t>(ReadLE(C, 8));
    default:
        InvalidFormat();
    }
}

int64_t ReadIntValue(Cursor& C) {
    const uint8_t Tag = ReadByte(C);
    return ReadIntPayload(C, Tag);
}

size_t ReadLength(Cursor& C) {
    const int32_t N = static_cast<int32_t>(ReadLE(C, 4));
    if (N < 0)
        InvalidFormat();
    return static_cast<size_t>(N);
}

std::string ReadBytes(Cursor& C, size_t N) {
    const uint8_t* P = Take(C, N);
    return std::string(reinterpret_cast<const char*>(P), N);
}

std::string ReadShortString(Cursor& C) {
    const uint8_t N = ReadByte(C);
    return ReadBytes(C, N);
}

std::u16string ReadWide(Cursor& C) {
    const size_t Count = ReadLength(C);
    const uint8_t* P = Take(C, Count * 2); // Count < 2^31, so this cannot wrap
    std::u16string S(Count, u'\0');
    for (size_t I = 0; I < Count; ++I)
        S[I] = static_cast<char16_t>(P[2 * I] | P[2 * I + 1] << 8);
    return S;
}

void CheckDepth(int Depth) {
    if (Depth > MaxStoredDepth)
        InvalidFormat();
}

// Called before each item is made, so a stream over the limit is refused before it costs more.
void CountItem(Cursor& C) {
    if (++C.Items > MaxStoredItems)
        InvalidFormat();
}

TStoredValue ReadValue(Cursor& C, int Depth);

void ReadProperties(Cursor& C, std::vector<TStoredProperty>& Props, int Depth) {
    for (;;) {
        TStoredProperty Prop;
        Prop.Name = ReadShortString(C);
        if (Prop.Name.empty())
            return;
        CountItem(C);
        Prop.Value = ReadValue(C, Depth);
        Props.push_back(std::move(Prop));
    }
}

void ReadList(Cursor& C, std::vector<TStoredValue>& Items, int Depth) {
    CheckDepth(Depth);
    while (PeekByte(C) != vaNull)
        Items.push_back(ReadValue(C, Depth));
    Take(C, 1);
}

void ReadCollection(Cursor& C, std::vector<TStoredCollectionItem>& Items, int Depth) {
    CheckDepth(Depth);
    for (;;) {
        uint8_t Tag = ReadByte(C);
        if (Tag == vaNull)
            return;
        CountItem(C);
        TStoredCollectionItem Item;
        if (Tag == vaInt8 || Tag == vaInt16 || Tag == vaInt32) {
            Item.HasIndex = true;
            Item.Index = ReadIntPayload(C, Tag);
            Tag = ReadByte(C);
        }
        if (Tag != vaList)
            InvalidFormat();
        ReadProperties(C, Item.Properties, Depth);
        Items.push_back(std::move(Item));
    }
}

void ReadSet(Cursor& C, std::vector<std::string>& Names) {
    for (;;) {
        std::string Name = ReadShortString(C);
        if (Name.empty())
            return;
        CountItem(C);
        Names.push_back(std::move(Name));
    }
}

// Depth is that of the object, list or collection holding the value.
TStoredValue ReadValue(Cursor& C, int Depth) {
    CountItem(C);
    TStoredValue V;
    const uint8_t Tag = ReadByte(C);
    if (IsIntTag(Tag)) {
        V.Kind = TValueKind::Integer;
        V.Int = ReadIntPayload(C, Tag);
        return V;
    }
    switch (Tag) {
    case vaNull:
        V.Kind = TValueKind::Null;
        break;
    case vaList:
        V.Kind = TValueKind::List;
        ReadList(C, V.Items, Depth + 1);
        break;
    case vaExtended:
        V.Kind = TValueKind::Extended;
        V.Bytes = ReadBytes(C, ExtendedSize);
        break;
    case vaString:
        V.Kind = TValueKind::String;
        V.Bytes = ReadShortString(C);
        break;
    case vaLString:
        V.Kind = TValueKind::String;
        V.Bytes = ReadBytes(C, ReadLength(C));
        break;
    case vaIdent:
        V.Kind = TValueKind::Ident;
        V.Bytes = ReadShortString(C);
        break;
    case vaFalse:
        V.Kind = TValueKind::False;
        break;
    case vaTrue:
        V.Kind = TValueKind::True;
        break;
    case vaBinary:
        V.Kind = TValueKind::Binary;
        V.Bytes = ReadBytes(C, ReadLength(C));
        break;
    case vaSet:
        V.Kind = TValueKind::Set;
        ReadSet(C, V.Names);
        break;
    case vaNil:
        V.Kind = TValueKind::Nil;
        break;
    case vaCollection:
        V.Kind = TValueKind::Collection;
        ReadCollection(C, V.CollectionItems, Depth + 1);
        break;
    case vaWString:
        V.Kind = TValueKind::WString;
        V.Wide = ReadWide(C);
        break;
    case vaUtf8String:
        V.Kind = TValueKind::Utf8String;
        V.Bytes = ReadBytes(C, ReadLength(C));
        break;
    default:
        InvalidFormat();
    }
    return V;
}

TStoredObject ReadObject(Cursor& C, int Depth) {
    CheckDepth(Depth);
    CountItem(C);
    TStoredObject O;
    if ((PeekByte(C) & 0xF0) == PrefixMark) {
        O.Flags = static_cast<uint8_t>(ReadByte(C) & 0x0F);
        if (O.Flags & ffChildPos)
            O.ChildPos = ReadIntValue(C);
    }
    O.ClassName = ReadShortString(C);
    O.Name = ReadShortString(C);
    ReadProperties(C, O.Properties, Depth);
    while (PeekByte(C) != 0)
        O.Children.push_back(ReadObject(C, Depth + 1));
    Take(C, 1);
    return O;
}

// ---- Writing ----------------------------------------------------------------------------------

[[noreturn]] void CannotWrite(const std::string& What) { throw Exception(What); }

void PutLE(std::string& Out, uint64_t V, size_t N) {
    for (size_t I = 0; I < N; ++I, V >>= 8)
        Out += static_cast<char>(V & 0xFF);
}

// The smallest tag that holds the value, so a canonical stream comes back byte for byte.
void PutInt(std::string& Out, int64_t V) {
    const uint64_t Bits = static_cast<uint64_t>(V);
    if (V >= INT8_MIN && V <= INT8_MAX) {
        Out += static_cast<char>(vaInt8);
        PutLE(Out, Bits, 1);
    } else if (V >= INT16_MIN && V <= INT16_MAX) {
        Out += static_cast<char>(vaInt16);
        PutLE(Out, Bits, 2);
    } else if (V >= INT32_MIN && V <= INT32_MAX) {
        Out += static_cast<char>(vaInt32);
        PutLE(Out, Bits, 4);
    } else {
        Out += static_cast<char>(vaInt64);
        PutLE(Out, Bits, 8);
    }
}

void PutLength(std::string& Out, size_t N) {
    if (N > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        CannotWrite("Value too long for the stream: " + std::to_string(N) + " bytes");
    PutLE(Out, N, 4);
}

void PutShortString(std::string& Out, const std::string& S) {
    if (S.size() > 255)
        CannotWrite("Name too long for the stream: " + S.substr(0, 32) + "...");
    Out += static_cast<char>(S.size());
    Out += S;
}

void CheckWriteDepth(int Depth) {
    if (Depth > MaxStoredDepth)
        CannotWrite("Nesting deeper than " + std::to_string(MaxStoredDepth) + " levels cannot be read back");
}

// Counted as the reader counts.
void CountWrittenItem(size_t& Items) {
    if (++Items > MaxStoredItems)
        CannotWrite("More than " + std::to_string(MaxStoredItems) + " items cannot be read back");
}

void WriteValue(std::string& Out, const TStoredValue& V, int Depth, size_t& Items);

// A property with an empty name would read back as the end of the list.
void WriteProperties(std::string& Out, const std::vector<TStoredProperty>& Props, int Depth, size_t& Items) {
    for (const TStoredProperty& Prop : Props) {
        if (Prop.Name.empty())
            CannotWrite("A property without a name cannot be written");
        CountWrittenItem(Items);
        PutShortString(Out, Prop.Name);
        WriteValue(Out, Prop.Value, Depth, Items);
    }
    Out += '\0';
}

void WriteList(std::string& Out, const std::vector<TStoredValue>& Values, int Depth, size_t& Items) {
    CheckWriteDepth(Depth);
    for (const TStoredValue& Value : Values) {
        if (Value.Kind == TValueKind::Null)
            CannotWrite("A list cannot hold a Null value: it would end the list");
        WriteValue(Out, Value, Depth, Items);
    }
    Out += '\0';
}

void WriteCollection(std::string& Out, const std::vector<TStoredCollectionItem>& CollectionItems, int Depth,
                     size_t& Items) {
    CheckWriteDepth(Depth);
    for (const TStoredCollectionItem& Item : CollectionItems) {
        CountWrittenItem(Items);
        if (Item.HasIndex) {
            if (Item.Index < INT32_MIN || Item.Index > INT32_MAX)
                CannotWrite("Collection index out of range: " + std::to_string(Item.Index));
            PutInt(Out, Item.Index);
        }
        Out += static_cast<char>(vaList);
        WriteProperties(Out, Item.Properties, Depth, Items);
    }
    Out += '\0';
}

void WriteSet(std::string& Out, const std::vector<std::string>& Names, size_t& Items) {
    for (const std::string& Name : Names) {
        if (Name.empty())
            CannotWrite("A set element without a name cannot be written");
        CountWrittenItem(Items);
        PutShortString(Out, Name);
    }
    Out += '\0';
}

void WriteLongBytes(std::string& Out, uint8_t Tag, const std::string& Bytes) {
    Out += static_cast<char>(Tag);
    PutLength(Out, Bytes.size());
    Out += Bytes;
}

void WriteWide(std::string& Out, const std::u16string& S) {
    Out += static_cast<char>(vaWString);
    PutLength(Out, S.size());
    for (char16_t Unit : S)
        PutLE(Out, Unit, 2);
}

void WriteValue(std::string& Out, const TStoredValue& V, int Depth, size_t& Items) {
    CountWrittenItem(Items);
    switch (V.Kind) {
    case TValueKind::Null:
        Out += static_cast<char>(vaNull);
        return;
    case TValueKind::List:
        Out += static_cast<char>(vaList);
        WriteList(Out, V.Items, Depth + 1, Items);
        return;
    case TValueKind::Integer:
        PutInt(Out, V.Int);
        return;
    case TValueKind::Extended:
        if (V.Bytes.size() != ExtendedSize)
            CannotWrite("An Extended value must be 10 bytes, not " + std::to_string(V.Bytes.size()));
        Out += static_cast<char>(vaExtended);
        Out += V.Bytes;
        return;
    case TValueKind::String:
        if (V.Bytes.size() <= 255) {
            Out += static_cast<char>(vaString);
            PutShortString(Out, V.Bytes);
        } else {
            WriteLongBytes(Out, vaLString, V.Bytes);
        }
        return;
    case TValueKind::Ident:
        Out += static_cast<char>(vaIdent);
        PutShortString(Out, V.Bytes);
        return;
    case TValueKind::False:
        Out += static_cast<char>(vaFalse);
        return;
    case TValueKind::True:
        Out += static_cast<char>(vaTrue);
        return;
    case TValueKind::Binary:
        WriteLongBytes(Out, vaBinary, V.Bytes);
        return;
    case TValueKind::Set:
        Out += static_cast<char>(vaSet);
        WriteSet(Out, V.Names, Items);
        return;
    case TValueKind::Nil:
        Out += static_cast<char>(vaNil);
        return;
    case TValueKind::Collection:
        Out += static_cast<char>(vaCollection);
        WriteCollection(Out, V.CollectionItems, Depth + 1, Items);
        return;
    case TValueKind::WString:
        WriteWide(Out, V.Wide);
        return;
    case TValueKind::Utf8String:
        WriteLongBytes(Out, vaUtf8String, V.Bytes);
        return;
    }
    CannotWrite("Unknown value kind " + std::to_string(static_cast<int>(V.Kind)));
}

// Without a prefix, a class name whose length byte is 0 would read as the end of the children
// and one of 240 bytes or more as a prefix; an empty prefix keeps both readable.
bool NeedsPrefix(const TStoredObject& O) {
    return O.Flags != 0 || O.ClassName.empty() || O.ClassName.size() >= PrefixMark;
}

void WriteObject(std::string& Out, const TStoredObject& O, int Depth, size_t& Items) {
    CheckWriteDepth(Depth);
    CountWrittenItem(Items);
    if (O.Flags > 0x0F)
        CannotWrite("Object flags " + std::to_string(O.Flags) + " do not fit the stream");
    if (NeedsPrefix(O)) {
        Out += static_cast<char>(PrefixMark | O.Flags);
        if (O.Flags & ffChildPos)
            PutInt(Out, O.ChildPos);
    }
    PutShortString(Out, O.ClassName);
    PutShortString(Out, O.Name);
    WriteProperties(Out, O.Properties, Depth, Items);
    for (const TStoredObject& Child : O.Children)
        WriteObject(Out, Child, Depth + 1, Items);
    Out += '\0';
}

} // namespace

TStoredObject ReadStoredForm(const void* Data, size_t Size) {
    Cursor C{static_cast<const uint8_t*>(Data), Size, 0};
    if (std::memcmp(Take(C, sizeof Signature), Signature, sizeof Signature) != 0)
        InvalidFormat();
    TStoredObject Root = ReadObject(C, 1);
    if (C.Pos != C.Size)
        InvalidFormat();
    return Root;
}

std::string WriteStoredForm(const TStoredObject& Root) {
    std::string Out(Signature, sizeof Signature);
    size_t Items = 0;
    WriteObject(Out, Root, 1, Items);
    return Out;
}

// Only what the kind gives meaning to is compared, so a value equals itself read back.
bool operator==(const TStoredValue& A, const TStoredValue& B) {
    if (A.Kind != B.Kind)
        return false;
    switch (A.Kind) {
    case TValueKind::List:
        return A.Items == B.Items;
    case TValueKind::Integer:
        return A.Int == B.Int;
    case TValueKind::Extended:
    case TValueKind::String:
    case TValueKind::Ident:
    case TValueKind::Binary:
    case TValueKind::Utf8String:
        return A.Bytes == B.Bytes;
    case TValueKind::Set:
        return A.Names == B.Names;
    case TValueKind::Collection:
        return A.CollectionItems == B.CollectionItems;
    case TValueKind::WString:
        return A.Wide == B.Wide;
    case TValueKind::Null:
    case TValueKind::False:
    case TValueKind::True:
    case TValueKind::Nil:
        return true;
    }
    return false;
}

bool operator==(const TStoredCollectionItem& A, const TStoredCollectionItem& B) {
    return A.HasIndex == B.HasIndex && (!A.HasIndex || A.Index == B.Index) && A.Properties == B.Properties;
}

bool operator==(const TStoredProperty& A, const TStoredProperty& B) { return A.Name == B.Name && A.Value == B.Value; }

bool operator==(const TStoredObject& A, const TStoredObject& B) {
    const bool HasPos = (A.Flags & ffChildPos) != 0;
    return A.Flags == B.Flags && (!HasPos || A.ChildPos == B.ChildPos) && A.ClassName == B.ClassName &&
           A.Name == B.Name && A.Properties == B.Properties && A.Children == B.Children;
}
