#pragma once

// The search that ends a game's movetext: whether a line holds the value of
// the game's Result tag. A line holds it when the value occurs anywhere in
// it, case and blanks counting; an empty value is held by no line. Movetext
// is full of the value's first character (a move number's digit), so the
// search steps from one of the value's rare characters to the next.

#include <cstddef>
#include <string>
#include <string_view>

namespace tagmend {

// Whether `text` holds `part`, which is not empty, with `anchor` a 0-based
// offset in `part`: the character there is looked for with memchr and the
// whole part compared around each one found, so an anchor that is rare in
// `text` makes the search about as fast as memchr.
// REQUIRES: anchor < part.size()
bool ContainsAround(std::string_view text, std::string_view part,
                    std::size_t anchor);

// The Result value of one game and the search for it.
class ResultSearch {
 public:
  // Searches for `value` from now on; keeps the storage it has.
  void SetValue(std::string_view value);
  const std::string& value() const { return value_; }

  // Whether `line` holds the value; false for every line when it is empty.
  bool FoundIn(std::string_view line) const;

 private:
  std::string value_;
  std::size_t anchor_ = 0;  // offset of the character ContainsAround seeks
};

}  // namespace tagmend
