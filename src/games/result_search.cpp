#include "games/result_search.h"

#include <cstring>

namespace tagmend {

namespace {

// The offset in `value` of its first character that is rare in movetext,
// which is mostly move numbers, letters, dots and blanks: the "-" of "1-0",
// the "/" of "1/2-1/2". 0 when every character is common.
std::size_t RareCharacterOffset(std::string_view value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char ch = value[i];
    const bool common = (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') ||
                        (ch >= 'A' && ch <= 'Z') || ch == '.' || ch == ' ';
    if (!common) {
      return i;
    }
  }
  return 0;
}

}  // namespace

bool ContainsAround(std::string_view text, std::string_view part,
                    std::size_t anchor) {
  if (part.size() > text.size()) {
    return false;
  }
  const std::size_t lastStart = text.size() - part.size();
  std::size_t start = 0;
  while (start <= lastStart) {
    const void* found = std::memchr(text.data() + start + anchor, part[anchor],
                                    lastStart - start + 1);
    if (found == nullptr) {
      return false;
    }
    start = static_cast<std::size_t>(static_cast<const char*>(found) -
                                     text.data()) -
            anchor;
    if (text.substr(start, part.size()) == part) {
      return true;
    }
    ++start;
  }
  return false;
}

void ResultSearch::SetValue(std::string_view value) {
  value_.assign(value);
  anchor_ = RareCharacterOffset(value_);
}

bool ResultSearch::FoundIn(std::string_view line) const {
  return !value_.empty() && ContainsAround(line, value_, anchor_);
}

}  // namespace tagmend
