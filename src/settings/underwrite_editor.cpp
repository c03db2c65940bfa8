/*
 * Lays each typed reply under the current value, position by position, and repeats until an empty
 * reply or a one-character answer ends the loop. An edit does not return by itself: the merged
 * text is squeezed, shown again and open to further edits in the next round. The padding helpers
 * first bring value and reply to one width.
 */
#include "settings/underwrite_editor.h"

#include <algorithm>
#include <string>

#include "support/text_utils.h"
#include "support/utf8.h"

namespace tagmend {

namespace {

constexpr std::size_t kLabelCapacity = 63;
constexpr std::size_t kValueCapacity = 127;
constexpr std::size_t kPadLimit = 255;

}  // namespace

void PadStr(ShortText& text, std::size_t length) {
  PadStrWith(text, length, ' ');
}

void PadStrWith(ShortText& text, std::size_t length, char fill) {
  SetStrLength(text, std::min(length, kPadLimit), fill);
}

void Underwrite(Console& console, std::string_view label, ShortText& value) {
  const std::string_view shownLabel = Utf8Cut(label, kLabelCapacity);
  // The typed text starts in the column of the value's first character.
  std::string prompt(" ");
  prompt.append(std::max<std::size_t>(shownLabel.size(), 1), ' ');
  prompt += " > ";

  // Taken before the first round, so a result that squeezes to nothing goes back to the caller's
  // text, not to that of the previous round.
  const ShortText valueAtEntry = value;
  console.BlankLine();
  console.WriteLine(" Underwrite with changes or press Enter to accept.");
  std::string_view suffix;
  for (int cycle = 1;; ++cycle) {
    if (cycle == 3 || cycle == 5 || cycle == 7) {
      console.BlankLine();
      console.WriteLine(
          " (use asterisks (*) to blank-out, delete, collapse, and shorten)");
      if (cycle != 3) {
        console.WriteLine(
            " (fill the entire field with spaces to restore the original "
            "text)");
      }
    }
    console.BlankLine();
    std::string display(" ");
    display += shownLabel;
    display += " > ";
    display += value.view();
    display += suffix;
    console.WriteLine(display);
    suffix = " (press Enter if ok)";

    console.Write(prompt);
    ShortText typed = console.ReadReply(kValueCapacity);
    if (typed.empty()) {
      return;
    }
    // Tested before the merge, so these answers replace the whole value; another single character
    // just edits position 1.
    if (typed.length() == 1) {
      const unsigned char answer = typed.At(1);
      if (answer == '*' || answer == 'H' || answer == 'h' || answer == 'Q' ||
          answer == 'q') {
        UpperStr(typed);
        value = typed.view();
        return;
      }
    }

    // A whole new name with an extension replaces a longer old one entirely.
    if (typed.length() >= 4 && value.length() > typed.length() &&
        typed.At(typed.length() - 3) == '.') {
      // With value "Trialout.txt" (12) and typed "new.txt" (7), position 4 is the dot, so five
      // asterisks are added and wipe the old tail.
      PadStrWith(typed, value.length(), '*');
    }
    // Trailing blanks delete what stands above them.
    for (std::size_t i = typed.length(); i >= 1 && typed.At(i) == ' '; --i) {
      // Must precede the padding below, whose blanks mean keep.
      typed.SetAt(i, '*');
    }
    const std::size_t width = std::max(value.length(), typed.length());
    PadStr(value, width);
    PadStr(typed, width);
    // The second bound covers a value that its capacity kept shorter than width.
    for (std::size_t i = 1; i <= width && i <= value.length(); ++i) {
      const char typedChar = static_cast<char>(typed.At(i));
      if (typedChar == '*') {
        value.SetAt(i, ' ');
      } else if (typedChar != ' ') {
        value.SetAt(i, typedChar);
      }
    }
    SqueezeStr(value);
    if (value.empty()) {
      value = valueAtEntry.view();
    }
  }
}

}  // namespace tagmend
