#pragma once

// Characters of UTF-8 text held as bytes. A character is one code point of
// well-formed UTF-8 with all its bytes (no overlong forms, no surrogates,
// nothing above U+10FFFF); every other byte is a character of its own, so
// any text of bytes has a length in characters and a cut between any two of
// them.

#include <cstddef>
#include <string_view>

namespace tagmend {

// The number of bytes of the character that begins at 0-based `at` of
// `text`: 2 to 4 for a well-formed multi-byte sequence, otherwise 1.
// REQUIRES: `at` lies in `text`.
std::size_t Utf8CharSize(std::string_view text, std::size_t at);

// The number of characters of `text`.
std::size_t Utf8Length(std::string_view text);

// The byte length of the first `count` characters of `text` (all of it when
// it has fewer).
std::size_t Utf8PrefixSize(std::string_view text, std::size_t count);

// The longest length of at most `capacity` bytes at which `text` can be cut
// without splitting a character: `capacity` itself unless a multi-byte
// character runs across it, else where that character begins.
std::size_t Utf8CutSize(std::string_view text, std::size_t capacity);

// `text` cut to at most `capacity` bytes at a character boundary.
inline std::string_view Utf8Cut(std::string_view text, std::size_t capacity) {
  return text.substr(0, Utf8CutSize(text, capacity));
}

}  // namespace tagmend
