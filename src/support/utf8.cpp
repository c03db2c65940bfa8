#include "support/utf8.h"

namespace tagmend {

namespace {

bool IsContinuation(unsigned char ch) {
  return (ch & 0xC0) == 0x80;
}

}  // namespace

std::size_t Utf8CharSize(std::string_view text, std::size_t at) {
  const auto byte = [text](std::size_t i) {
    return static_cast<unsigned char>(text[i]);
  };
  const unsigned char lead = byte(at);
  std::size_t size = 0;
  // The range the second byte must lie in; it excludes overlong forms,
  // surrogates and code points above U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    if (lead == 0xE0) {
      low = 0xA0;
    } else if (lead == 0xED) {
      high = 0x9F;
    }
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    if (lead == 0xF0) {
      low = 0x90;
    } else if (lead == 0xF4) {
      high = 0x8F;
    }
  } else {
    return 1;
  }
  if (text.size() - at < size) {
    return 1;
  }
  const unsigned char second = byte(at + 1);
  if (second < low || second > high) {
    return 1;
  }
  for (std::size_t i = 2; i < size; ++i) {
    if (!IsContinuation(byte(at + i))) {
      return 1;
    }
  }
  return size;
}

std::size_t Utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += Utf8CharSize(text, at)) {
    ++count;
  }
  return count;
}

std::size_t Utf8PrefixSize(std::string_view text, std::size_t count) {
  if (text.size() <= count) {
    return text.size();  // no more characters than bytes
  }
  std::size_t at = 0;
  for (; count > 0 && at < text.size(); --count) {
    at += Utf8CharSize(text, at);
  }
  return at;
}

std::size_t Utf8CutSize(std::string_view text, std::size_t capacity) {
  if (capacity >= text.size()) {
    return text.size();
  }
  if (!IsContinuation(static_cast<unsigned char>(text[capacity]))) {
    return capacity;
  }
  // A byte that is not a continuation byte always begins a character, so
  // the character that holds the byte at `capacity`, if it is a multi-byte
  // one, begins at the nearest such byte up to three places before it.
  for (std::size_t back = 1; back <= 3 && back <= capacity; ++back) {
    const std::size_t at = capacity - back;
    if (!IsContinuation(static_cast<unsigned char>(text[at]))) {
      return Utf8CharSize(text, at) > back ? at : capacity;
    }
  }
  return capacity;
}

}  // namespace tagmend
