#pragma once

// The underwrite editor: shows a value and lets the user type beneath it; a
// blank keeps the character above, an asterisk deletes it, any other
// character replaces it, and typing past the end extends the value.

#include <cstddef>
#include <string_view>

#include "console/console.h"
#include "support/short_text.h"

namespace tagmend {

// Edits `value` (capacity 127) in place; it ends as the accepted text or one
// of the one-character answers "*", "H" or "Q".
void Underwrite(Console& console, std::string_view label, ShortText& value);

// Sets the length of `text` to `length` (at most 255), filling new positions
// with blanks, or with `fill`.
void PadStr(ShortText& text, std::size_t length);
void PadStrWith(ShortText& text, std::size_t length, char fill);

}  // namespace tagmend
