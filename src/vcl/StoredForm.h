// The stored form: the binary stream ("TPF0") that describes a form, its components and their
// property values, as a plain tree. Portable: the program reads it from its RCDATA resource, the
// build tool writes it from the text form, and both are tested and fuzzed on the host.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a value means; the writer chooses the encoding (the smallest integer tag, a short or
// long string), so a value read and written again comes back the same.
enum class TValueKind : uint8_t {
    Null,     // the empty value that ends lists
    List,     // Items
    Integer,  // Int
    Extended, // Bytes: the 10 bytes of an 80-bit float, kept as they are
    String,   // Bytes
    Ident,    // Bytes: an identifier such as clBtnFace or FormCreate
    False,
    True,
    Binary, // Bytes
    Set,    // Names
    Nil,
    Collection, // CollectionItems
    WString,    // Wide: UTF-16 code units
    Utf8String, // Bytes
};

struct TStoredProperty;

struct TStoredCollectionItem {
    bool HasIndex = false;
    int64_t Index = 0;
    std::vector<TStoredProperty> Properties;
};

struct TStoredValue {
    TValueKind Kind = TValueKind::Null;
    int64_t Int = 0;
    std::string Bytes;
    std::u16string Wide;
    std::vector<std::string> Names;
    std::vector<TStoredValue> Items;
    std::vector<TStoredCollectionItem> CollectionItems;
};

struct TStoredProperty {
    std::string Name; // may be dotted: "Font.Height"
    TStoredValue Value;
};

enum TFilerFlag : uint8_t { ffInherited = 1, ffChildPos = 2, ffInline = 4 };

struct TStoredObject {
    uint8_t Flags = 0;    // TFilerFlag bits; written as a 0xF0|Flags prefix when non-zero
    int64_t ChildPos = 0; // only with ffChildPos
    std::string ClassName;
    std::string Name;
    std::vector<TStoredProperty> Properties;
    std::vector<TStoredObject> Children;
};

bool operator==(const TStoredValue& A, const TStoredValue& B);
bool operator==(const TStoredCollectionItem& A, const TStoredCollectionItem& B);
bool operator==(const TStoredProperty& A, const TStoredProperty& B);
bool operator==(const TStoredObject& A, const TStoredObject& B);

// Reads a whole stream. Anything malformed (wrong signature, truncation, an unknown value tag,
// nesting deeper than MaxStoredDepth, more than MaxStoredItems items, bytes left after the root
// object) raises EReadError; nothing is ever read outside [Data, Data + Size).
TStoredObject ReadStoredForm(const void* Data, size_t Size);

// Writes the stream for Root, signature included. A tree the reader would refuse (too deep, too
// many items, names too long) raises Exception instead.
std::string WriteStoredForm(const TStoredObject& Root);

// Objects, lists and collections nest at most this deep, which keeps a hostile stream from
// exhausting the stack.
constexpr int MaxStoredDepth = 64;

// A stream holds at most this many items: objects, properties, values, set elements and
// collection items, counted together (a stored form has dozens). Without a limit each byte of a
// list could cost a whole TStoredValue. The text-form compiler counts its items the same way.
constexpr size_t MaxStoredItems = 65536;

// The largest node of the tree; each item is one node.
constexpr size_t MaxStoredNodeSize = std::max({sizeof(TStoredValue), sizeof(TStoredProperty), sizeof(TStoredObject),
                                               sizeof(TStoredCollectionItem), sizeof(std::string)});

// The most heap that reading a stream of Size bytes holds at once: a vector holds at most twice
// the nodes it needs, plus its old block while it grows, so three nodes for every item; names,
// strings and binary data add at most about the stream's own size. No single block is larger than
// MaxStoredItems nodes. Parsing a text form of Size bytes stays within the same bound.
constexpr size_t MaxStoredReadBytes(size_t Size) { return 3 * MaxStoredItems * MaxStoredNodeSize + Size; }
