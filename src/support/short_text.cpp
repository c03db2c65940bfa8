/*
 * Keeps a string within a per-object byte limit: constructing from text, copy assignment and Reset
 * all store through Assign, which cuts to the target's own capacity_.
 */
#include "support/short_text.h"

#include "support/utf8.h"

namespace tagmend {

ShortText::ShortText(std::string_view text, std::size_t capacity)
    : capacity_(capacity) {
  Assign(text);
}

ShortText& ShortText::operator=(const ShortText& other) {
  if (this != &other) {
    Assign(other.text_);
  }
  return *this;
}

ShortText& ShortText::operator=(ShortText&& other) {
  if (this != &other) {
    // The string is taken over only when it fits: 40 bytes moved into a capacity of 31 are cut by
    // Assign instead, and the source keeps its text.
    if (other.text_.size() <= capacity_) {
      text_ = std::move(other.text_);
    } else {
      Assign(other.text_);
    }
  }
  return *this;
}

ShortText& ShortText::operator=(std::string_view text) {
  Assign(text);
  return *this;
}

void ShortText::Assign(std::string_view text) {
  text_.assign(Utf8Cut(text, capacity_));
}

void ShortText::Reset(std::string_view text, std::size_t capacity) {
  // Must precede Assign, which would otherwise cut to the old capacity.
  capacity_ = capacity;
  Assign(text);
}

void ShortText::CutToCapacity() {
  Truncate(Utf8CutSize(text_, capacity_));
}

unsigned char ShortText::At(std::size_t position) const {
  if (position < 1 || position > text_.size()) {
    return 0;
  }
  return static_cast<unsigned char>(text_[position - 1]);
}

void ShortText::SetAt(std::size_t position, char ch) {
  if (position >= 1 && position <= text_.size()) {
    text_[position - 1] = ch;
  }
}

void ShortText::Truncate(std::size_t length) {
  // Without this test, resize would lengthen the text with NUL bytes.
  if (length < text_.size()) {
    text_.resize(length);
  }
}

}  // namespace tagmend
