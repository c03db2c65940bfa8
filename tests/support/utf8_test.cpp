/*
 * Pins down how the UTF-8 helpers size, count and cut text that may be malformed. One rule links
 * the tables: a byte that does not begin a complete, well-formed sequence counts as a character of
 * one byte. Length, prefix and cut results all follow from that rule, so broken input still gets a
 * definite answer.
 */
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace tagmend {
namespace {

TEST(Utf8CharSize, WellFormedSequencesAndStrayBytes) {
  const struct {
    const char* name;
    // The NUL row builds its string from a count, because the literal "\0" would convert as a C
    // string and arrive empty.
    std::string text;
    std::size_t size;
  } cases[] = {
      {"ASCII", "a", 1},
      {"two bytes", "\xC3\xB3", 2},
      {"three bytes", "\xE2\x82\xAC", 3},
      {"four bytes", "\xF0\x9F\x98\x80", 4},
      {"lowest two-byte", "\xC2\x80", 2},
      {"lowest three-byte", "\xE0\xA0\x80", 3},
      {"highest code point", "\xF4\x8F\xBF\xBF", 4},
      {"lone continuation", "\x80", 1},
      {"lead without its continuation", "\xC3", 1},
      {"lead followed by ASCII", "\xC3x", 1},
      {"three-byte lead cut short", "\xE2\x82", 1},
      {"overlong two-byte", "\xC0\xAF", 1},
      {"overlong two-byte C1", "\xC1\xBF", 1},
      {"overlong three-byte", "\xE0\x9F\xBF", 1},
      {"overlong four-byte", "\xF0\x8F\xBF\xBF", 1},
      {"surrogate", "\xED\xA0\x80", 1},
      {"last before surrogates", "\xED\x9F\xBF", 3},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 1},
      {"F5 lead", "\xF5\x80\x80\x80", 1},
      {"FF byte", "\xFF", 1},
      {"third byte not a continuation", "\xE2\x82x", 1},
      {"NUL", std::string(1, '\0'), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.size, Utf8CharSize(c.text, 0));
  }
}

TEST(Utf8Length, CountsCharactersAndStrayBytesOneEach) {
  // The mixed row is split into two literals because "a" is a hex digit and would otherwise be
  // read as part of the \xFF escape.
  const struct {
    const char* name;
    std::string text;
    std::size_t length;
  } cases[] = {
      {"empty", "", 0},
      {"ASCII", "Krakow", 6},
      {"Polish", "Krak\xC3\xB3w", 6},
      {"Russian", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", 6},
      {"Latin-1 bytes", "Krak\xF3w", 6},
      {"stray continuation bytes", "\x80\x80\x80", 3},
      {"lead cut at the end", "ab\xE2\x82", 4},
      {"mixed",
       "\xE2\x82\xAC\xFF"
       "a",
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.length, Utf8Length(c.text));
  }
}

TEST(Utf8PrefixSize, BytesOfTheFirstCharacters) {
  const std::string text = "a\xC3\xB3\xE2\x82\xAC\x80z";  // a ó € stray z
  // Running byte totals for 0, 1, 2... characters: 1, then 1+2=3, 3+3=6, the stray byte 7, z 8.
  // Counts beyond the five characters stay at the full size.
  const std::size_t expected[] = {0, 1, 3, 6, 7, 8, 8, 8};
  for (std::size_t count = 0; count < std::size(expected); ++count) {
    SCOPED_TRACE(count);
    EXPECT_EQ(expected[count], Utf8PrefixSize(text, count));
  }
}

TEST(Utf8CutSize, NeverSplitsACharacter) {
  const std::string text = "a\xC3\xB3\xE2\x82\xAC\xF0\x9F\x98\x80z";
  // Byte offsets: a 0, ó 1-2, € 3-5, the emoji 6-9, z 10.
  const std::size_t expected[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 11, 11};
  // Capacity 8 falls inside the emoji, so the cut drops back to its start at 6; only capacity 10
  // lets it in whole.
  for (std::size_t capacity = 0; capacity < std::size(expected); ++capacity) {
    SCOPED_TRACE(capacity);
    EXPECT_EQ(expected[capacity], Utf8CutSize(text, capacity));
    EXPECT_EQ(text.substr(0, expected[capacity]), Utf8Cut(text, capacity));
  }
}

// Backing up applies only to complete characters. In "a\xE2\x82z" the lead lacks a third byte, so
// a cut at 2, between E2 and 82, stands.
TEST(Utf8CutSize, StrayBytesCutAnywhere) {
  const struct {
    const char* name;
    std::string text;
    std::size_t capacity;
    std::size_t cut;
  } cases[] = {
      {"continuation bytes alone", "ab\x80\x80\x80\x80", 4, 4},
      {"lead with too few continuations", "a\xE2\x82z", 2, 2},
      {"a character that ends before the cut", "\xC3\xB3\x80\x80", 3, 3},
      {"overlong form", "\xC0\xAF\xC0\xAF", 1, 1},
      {"Latin-1 text", "Krak\xF3w", 5, 5},
      {"capacity beyond the text", "\xC3\xB3", 9, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.cut, Utf8CutSize(c.text, c.capacity));
  }
}

}  // namespace
}  // namespace tagmend
