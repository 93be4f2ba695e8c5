// The text form of a stored form, as kept in res/*.dfm:
//
//   object MainForm: TMainForm
//     Caption = 'Main'
//     Color = clBtnFace
//     Font.Style = []
//     object Timer: TTimer
//       Interval = 50
//     end
//   end
//
// Values: integers (decimal, optionally signed, or $hex), floats (stored as 80-bit Extended),
// strings ('..' with '' for a quote and #nn character codes, joined by +), identifiers
// (True, False and nil become their own kinds), sets [a, b], lists ( v v ), collections
// < item ... end >, binary { hex }. "inherited" and "inline" open objects like "object", and an
// object may carry a child position: "object Name: TClass [3]".
#pragma once

#include "StoredForm.h"
#include "StoredFormat.h"

#include <string>

// Parses a text form. Errors raise EReadError naming the line: "Line 3: ...". What the stream's
// reader would refuse for its size (more than MaxStoredItems items, nesting deeper than
// MaxStoredDepth) is refused while it is parsed, within the reader's own memory bound.
TStoredObject ParseFormText(const std::string& Text);
