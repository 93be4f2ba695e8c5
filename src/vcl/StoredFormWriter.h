// Writing a stored form's tree as its stream, in the one encoding that reads back to the same
// bytes: what the build tool puts into the program's resource.
#pragma once

#include "StoredForm.h"

#include <string>

// Writes the stream for Root, signature included. A tree the reader would refuse (too deep, too
// many items, names too long) raises Exception instead.
std::string WriteStoredForm(const TStoredObject& Root);
