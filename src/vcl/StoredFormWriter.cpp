#include "StoredFormWriter.h"

#include "StoredFormat.h"
#include "SysUtils.h"

#include <limits>

using namespace StoredFormat;

namespace {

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
    if (S.size() > MaxShortString)
        CannotWrite("Name too long for the stream: " + S.substr(0, 32) + "...");
    Out += static_cast<char>(S.size());
    Out += S;
}

void CheckWriteDepth(int Depth) {
    if (Depth > MaxStoredDepth)
        CannotWrite("Nesting deeper than " + std::to_string(MaxStoredDepth) + " levels cannot be read back");
}

void CountItem(TStoredItemCount& Items) {
    if (!Items.Add())
        CannotWrite("More than " + std::to_string(MaxStoredItems) + " items cannot be read back");
}

void WriteValue(std::string& Out, const TStoredValue& V, int Depth, TStoredItemCount& Items);

// A property with an empty name would read back as the end of the list.
void WriteProperties(std::string& Out, const std::vector<TStoredProperty>& Props, int Depth, TStoredItemCount& Items) {
    for (const TStoredProperty& Prop : Props) {
        if (Prop.Name.empty())
            CannotWrite("A property without a name cannot be written");
        CountItem(Items);
        PutShortString(Out, Prop.Name);
        WriteValue(Out, Prop.Value, Depth, Items);
    }
    Out += '\0';
}

void WriteList(std::string& Out, const std::vector<TStoredValue>& Values, int Depth, TStoredItemCount& Items) {
    CheckWriteDepth(Depth);
    for (const TStoredValue& Value : Values) {
        if (Value.Kind == TValueKind::Null)
            CannotWrite("A list cannot hold a Null value: it would end the list");
        WriteValue(Out, Value, Depth, Items);
    }
    Out += '\0';
}

void WriteCollection(std::string& Out, const std::vector<TStoredCollectionItem>& CollectionItems, int Depth,
                     TStoredItemCount& Items) {
    CheckWriteDepth(Depth);
    for (const TStoredCollectionItem& Item : CollectionItems) {
        CountItem(Items);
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

void WriteSet(std::string& Out, const std::vector<std::string>& Names, TStoredItemCount& Items) {
    for (const std::string& Name : Names) {
        if (Name.empty())
            CannotWrite("A set element without a name cannot be written");
        CountItem(Items);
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

void WriteValue(std::string& Out, const TStoredValue& V, int Depth, TStoredItemCount& Items) {
    CountItem(Items);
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
        if (V.Bytes.size() <= MaxShortString) {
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

void WriteObject(std::string& Out, const TStoredObject& O, int Depth, TStoredItemCount& Items) {
    CheckWriteDepth(Depth);
    CountItem(Items);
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

std::string WriteStoredForm(const TStoredObject& Root) {
    std::string Out(Signature, sizeof Signature);
    TStoredItemCount Items;
    WriteObject(Out, Root, 1, Items);
    return Out;
}
