// What the stored form's reader, its writer and the text-form compiler agree on: the stream's
// signature and value tags, and its limits, the item-counting rule included. Portable.
#pragma once

#include <cstddef>
#include <cstdint>

namespace StoredFormat {

constexpr char Signature[4] = {'T', 'P', 'F', '0'};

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

// An Extended value: the 10 bytes of an 80-bit float.
constexpr size_t ExtendedSize = 10;
// A byte of this high nibble before an object's class name is its prefix; the low nibble holds
// the object's TFilerFlag bits.
constexpr uint8_t PrefixMark = 0xF0;
// A short string (a name, a short string value) has a one-byte length.
constexpr size_t MaxShortString = 255;

} // namespace StoredFormat

// Objects, lists and collections nest at most this deep, which keeps a hostile stream from
// exhausting the stack.
constexpr int MaxStoredDepth = 64;

// A stream holds at most this many items (a stored form has dozens). Without a limit each byte
// of a list could cost a whole node of the tree.
constexpr size_t MaxStoredItems = 65536;

// The item-counting rule, the same wherever a stream or its text form is made or taken apart.
// These are items: each object, property, value, set element and collection item (a property
// counts once for its name and once for its value). Each is counted before it is made, so a
// stream or a text over the limit is refused before it costs more.
class TStoredItemCount {
public:
    // Counts one more item: false once there are more than MaxStoredItems.
    bool Add() { return ++FItems <= MaxStoredItems; }

private:
    size_t FItems = 0;
};
