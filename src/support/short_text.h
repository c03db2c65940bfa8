#pragma once

// A short text: 0 to its capacity of bytes (255 unless a field declares
// less), with 1-based positions. Every store keeps at most the capacity and
// drops the rest, so a field declared with 31 or 127 characters can never
// hold more; a cut never keeps part of a multi-byte UTF-8 character (see
// support/utf8.h), so it may keep a few bytes less. Copy construction keeps
// the source's capacity; assignment keeps the target's and cuts.

#include <cstddef>
#include <string>
#include <string_view>

namespace tagmend {

inline constexpr std::size_t kShortTextCapacity = 255;

class ShortText {
 public:
  ShortText() = default;
  explicit ShortText(std::size_t capacity) : capacity_(capacity) {}
  // Implicit so that literals can be passed where a short text is wanted.
  ShortText(std::string_view text, std::size_t capacity = kShortTextCapacity);
  ShortText(const char* text) : ShortText(std::string_view(text)) {}

  ShortText(const ShortText&) = default;
  ShortText(ShortText&&) = default;
  ShortText& operator=(const ShortText& other);
  ShortText& operator=(ShortText&& other);
  ShortText& operator=(std::string_view text);
  ShortText& operator=(const char* text) {
    return *this = std::string_view(text);
  }

  // Stores `text`, cut to the capacity.
  void Assign(std::string_view text);
  // Gives the text the capacity `capacity` and then stores `text`, cut to it.
  void Reset(std::string_view text, std::size_t capacity);

  std::size_t length() const { return text_.size(); }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return text_.empty(); }
  bool full() const { return text_.size() >= capacity_; }

  std::string_view view() const { return text_; }
  const std::string& str() const { return text_; }
  operator std::string_view() const { return text_; }

  // The byte at 1-based `position`; 0 out of range.
  unsigned char At(std::size_t position) const;
  // Overwrites the byte at 1-based `position`; nothing out of range.
  void SetAt(std::size_t position, char ch);

  // Shortens to `length` bytes; a larger `length` changes nothing.
  void Truncate(std::size_t length);
  // Cuts a text that an in-place edit lengthened back to the capacity, as a
  // store would.
  void CutToCapacity();

  // Direct access for in-place algorithms that only shorten or overwrite the
  // text. A caller that lengthens it must call CutToCapacity() after.
  std::string& Mutable() { return text_; }

  friend bool operator==(const ShortText& a, const ShortText& b) {
    return a.text_ == b.text_;
  }
  friend bool operator==(const ShortText& a, std::string_view b) {
    return a.text_ == b;
  }
  friend bool operator==(const ShortText& a, const char* b) {
    return a.text_ == std::string_view(b);
  }

 private:
  std::string text_;
  std::size_t capacity_ = kShortTextCapacity;
};

}  // namespace tagmend
