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
// of the one-character answers "*", "H" or "Q" (a typed "h" or "q" is
// upper-cased). Writes an empty line and " Underwrite with changes or press
// Enter to accept.", then in every round an empty line, " LABEL > VALUE"
// (with " (press Enter if ok)" from the second round on) and the prompt under
// it; rounds 3, 5 and 7 begin with a hint on the asterisks, 5 and 7 also with
// one on restoring.
// Reads one reply per round (cut to 127): an empty reply accepts the value;
// any other is laid under the value and the result squeezed, and a result
// that is empty restores the value as it came in. The end of input takes the
// quit path. `label` is shown cut to 63 characters.
void Underwrite(Console& console, std::string_view label, ShortText& value);

// SetStrLength with the length also held to 255: new positions hold blanks,
// or `fill`.
void PadStr(ShortText& text, std::size_t length);
void PadStrWith(ShortText& text, std::size_t length, char fill);

}  // namespace tagmend
