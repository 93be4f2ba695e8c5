#include "StoredFormReader.h"

#include "SysUtils.h"

#include <cstring>
#include <type_traits>

using namespace StoredFormat;

namespace {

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
    TStoredItemCount Items;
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

void CountItem(Cursor& C) {
    if (!C.Items.Add())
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

} // namespace

TStoredObject ReadStoredForm(const void* Data, size_t Size) {
    Cursor C{static_cast<const uint8_t*>(Data), Size, 0, {}};
    if (std::memcmp(Take(C, sizeof Signature), Signature, sizeof Signature) != 0)
        InvalidFormat();
    TStoredObject Root = ReadObject(C, 1);
    if (C.Pos != C.Size)
        InvalidFormat();
    return Root;
}
