// The stored form as a plain tree: a form, its components and their property values, as the
// binary stream ("TPF0") holds them. StoredFormReader.h reads the stream into this tree (the
// program, from its RCDATA resource), StoredFormWriter.h writes it (the build tool, from the text
// form), and StoredFormat.h is what both agree on. Portable: tested and fuzzed on the host.
#pragma once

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
