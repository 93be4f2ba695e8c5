// Reading the stored form's stream into its tree, safely for any bytes: the program reads its own
// resource with it, and the fuzzers feed it whatever they make.
#pragma once

#include "StoredForm.h"
#include "StoredFormat.h"

#include <algorithm>
#include <cstddef>
#include <string>

// Reads a whole stream. Anything malformed (wrong signature, truncation, an unknown value tag,
// nesting deeper than MaxStoredDepth, more than MaxStoredItems items, bytes left after the root
// object) raises EReadError; nothing is ever read outside [Data, Data + Size).
TStoredObject ReadStoredForm(const void* Data, size_t Size);

// The largest node of the tree; each item is one node.
constexpr size_t MaxStoredNodeSize = std::max({sizeof(TStoredValue), sizeof(TStoredProperty), sizeof(TStoredObject),
                                               sizeof(TStoredCollectionItem), sizeof(std::string)});

// The most heap that reading a stream of Size bytes holds at once: a vector holds at most twice
// the nodes it needs, plus its old block while it grows, so three nodes for every item; names,
// strings and binary data add at most about the stream's own size. No single block is larger than
// MaxStoredItems nodes. Parsing a text form of Size bytes stays within the same bound.
constexpr size_t MaxStoredReadBytes(size_t Size) { return 3 * MaxStoredItems * MaxStoredNodeSize + Size; }
