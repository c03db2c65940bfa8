#include "support/squeeze.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace tagmend {
namespace {

namespace plain {

// The first tab, leading blank or blank after a blank, one at a time.
std::size_t FirstToSqueeze(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\t' || (text[i] == ' ' && (i == 0 || text[i - 1] == ' '))) {
      return i;
    }
  }
  return text.size();
}

// Blank runs and tabs become one blank, then the blanks at both ends go.
std::string Squeeze(const std::string& text) {
  std::string result;
  for (const char ch : text) {
    const bool blank = ch == ' ' || ch == '\t';
    if (!blank) {
      result += ch;
    } else if (result.empty() || result.back() != ' ') {
      result += ' ';
    }
  }
  if (!result.empty() && result.front() == ' ') {
    result.erase(0, 1);
  }
  if (!result.empty() && result.back() == ' ') {
    result.pop_back();
  }
  return result;
}

}  // namespace plain

// Bytes that share the blank's, the tab's or the LF's low seven bits or
// differ from them by one bit, which a faulty test of several characters at
// a time would take for them, and the CR and the highest byte.
const std::string kLookalikes("x\xa0\x89\0!\xe9\x08\x1f\x21\x8a\x0b\r\xff", 13);

// Random texts of blanks, tabs and lookalikes, in runs so that blank
// stretches span the eight-character words; mostly short, some long.
std::string RandomText(std::mt19937& random) {
  const std::string alphabet = "  \t\t  ab" + kLookalikes;
  std::size_t length = random() % 300;
  if (random() % 4 != 0) {
    length %= 24;
  }
  std::string text;
  while (text.size() < length) {
    const char ch = alphabet[random() % alphabet.size()];
    text.append(1 + random() % (random() % 3 == 0 ? 12 : 2), ch);
  }
  text.resize(length);
  return text;
}

// Squeezes `text` placed at `offset` in a buffer with guard bytes around
// it, checks that nothing outside it was written, and gives the result.
std::string SqueezeInBuffer(const std::string& text, std::size_t offset) {
  const std::string guard = "\t  \t";
  std::string buffer = std::string(offset, ' ') + text + guard;
  const std::size_t length =
      SqueezeInPlace(buffer.data() + offset, text.size());
  EXPECT_EQ(std::string(offset, ' '), buffer.substr(0, offset));
  EXPECT_EQ(guard, buffer.substr(offset + text.size()));
  EXPECT_LE(length, text.size());
  return buffer.substr(offset, length);
}

TEST(FirstToSqueeze, FindsEachKindAtEveryOffset) {
  constexpr std::size_t kLength = 27;
  std::string letters;
  while (letters.size() < kLength) {
    letters += kLookalikes;
  }
  letters.resize(kLength);
  const std::string kinds[] = {"\t", " ", "  ", "\t ", " \t"};
  for (std::size_t k = 0; k < kLength; ++k) {
    for (const std::string& kind : kinds) {
      SCOPED_TRACE("offset " + std::to_string(k) + " " +
                   ::testing::PrintToString(kind));
      std::string text = letters;
      text.replace(k, kind.size(), kind);
      text.resize(kLength);
      ASSERT_EQ(plain::FirstToSqueeze(text),
                FirstToSqueeze(text.data(), text.size()));
      ASSERT_EQ(plain::FirstToSqueeze(text),
                FirstToSqueezeByWords(text.data(), text.size()));
      for (std::size_t offset = 0; offset < 8; ++offset) {
        ASSERT_EQ(plain::Squeeze(text), SqueezeInBuffer(text, offset));
      }
    }
  }
}

TEST(FirstToSqueeze, ATrailingBlankIsLeftToTheCaller) {
  const struct {
    const char* text;
    std::size_t offset;
  } cases[] = {{"", 0},
               {" ", 0},
               {"a ", 2},
               {"abcdefg ", 8},
               {"abcdefgh ", 9},
               {"abcdefghijklmno ", 16},
               {"abcdefg  ", 8},
               {"abcdefgh\t", 8},
               {"abcdefghijklmnop", 16},
               {"abcdefghijklmnop ", 17},
               {"abcdefghijklmnopqrstuvwxyz01234 ", 32},
               {"abcdefghijklmno  ", 16}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    const std::string text = row.text;
    EXPECT_EQ(row.offset, FirstToSqueeze(text.data(), text.size()));
    EXPECT_EQ(row.offset, FirstToSqueezeByWords(text.data(), text.size()));
  }
}

// Copies `text` into memory of exactly its size, so that a read beyond it
// is caught under AddressSanitizer, and scans it as ScanLine does.
std::size_t ScanCopy(const std::string& text, std::size_t& firstToSqueeze) {
  const auto copy = std::make_unique<char[]>(text.size());
  std::memcpy(copy.get(), text.data(), text.size());
  return ScanLine(copy.get(), text.size(), firstToSqueeze);
}

TEST(ScanLine, FindsTheLineEndAndWhatToSqueezeBeforeIt) {
  const std::string sixteen = "0123456789abcdef";
  const struct {
    std::string text;
    std::size_t lineEnd;
    std::size_t firstToSqueeze;
  } cases[] = {
      {"", 0, 0},
      {"\n", 0, 0},
      {"abc", 3, 3},
      {" abc\n", 4, 0},
      {"a  b\n", 4, 2},
      {"a\tb", 3, 1},
      {"abc \r\n", 5, 5},  // a single trailing blank is the caller's
      {"abc  \r\n", 6, 4},
      {"ab\n  c", 2, 2},  // blanks and tabs after the LF do not count
      {"ab\n\tc", 2, 2},
      {"ab \n c", 3, 3},  // nor does a blank before and one after it
      {"\r\n", 1, 1},
      {std::string("a\0 \xff \n", 6), 5, 5},
      {std::string("\0  \n", 4), 3, 2},
      // At the edges of sixteen-character blocks.
      {sixteen.substr(0, 15) + "  x\n", 18, 16},
      {sixteen.substr(0, 15) + " \n  ", 16, 16},
      {sixteen.substr(0, 15) + "\n", 15, 15},
      {sixteen + "\n", 16, 16},
      {sixteen + "\t\n", 17, 16},
      {sixteen + sixteen.substr(0, 15) + "\t" + "\n", 32, 31},
      {sixteen + sixteen + " ", 33, 33},
      {sixteen + sixteen + "  ", 34, 33},
      {"\t" + sixteen + sixteen + "\n", 33, 0},
      {sixteen + "\t" + sixteen + sixteen, 49, 16},
      {sixteen + sixteen + sixteen + "ab\n", 50, 50},
      {" " + sixteen + "\n" + sixteen, 17, 0},
      {"ab\n  " + sixteen, 2, 2},
      {"ab\n\t" + sixteen, 2, 2},
      {"ab \n " + sixteen, 3, 3},
      {sixteen + "ab\n  " + sixteen, 18, 18},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(::testing::PrintToString(row.text));
    std::size_t firstToSqueeze = 99;
    EXPECT_EQ(row.lineEnd, ScanCopy(row.text, firstToSqueeze));
    EXPECT_EQ(row.firstToSqueeze, firstToSqueeze);
  }
}

TEST(ScanLine, MatchesTheLineEndAndFirstToSqueezeOnRandomTexts) {
  std::mt19937 random(43);
  const std::string lineEnds[] = {"\n", "\r\n", "\r", " \n", "\n "};
  for (int round = 0; round < 20000; ++round) {
    // A few lines, so that the text after the first line end differs.
    std::string text = RandomText(random);
    for (std::size_t lines = random() % 3; lines > 0; --lines) {
      text += lineEnds[random() % std::size(lineEnds)] + RandomText(random);
    }
    SCOPED_TRACE(::testing::PrintToString(text));
    const std::size_t lineEnd = std::min(text.find('\n'), text.size());
    std::size_t firstToSqueeze = 99;
    ASSERT_EQ(lineEnd, ScanCopy(text, firstToSqueeze));
    ASSERT_EQ(plain::FirstToSqueeze(text.substr(0, lineEnd)), firstToSqueeze);
  }
}

TEST(SqueezeInPlace, MatchesThePlainDefinitionOnRandomTexts) {
  std::mt19937 random(41);
  for (int round = 0; round < 20000; ++round) {
    const std::string text = RandomText(random);
    SCOPED_TRACE(::testing::PrintToString(text));
    ASSERT_EQ(plain::FirstToSqueeze(text),
              FirstToSqueeze(text.data(), text.size()));
    ASSERT_EQ(plain::FirstToSqueeze(text),
              FirstToSqueezeByWords(text.data(), text.size()));
    ASSERT_EQ(plain::Squeeze(text),
              SqueezeInBuffer(text, static_cast<std::size_t>(round % 8)));
  }
}

}  // namespace
}  // namespace tagmend
