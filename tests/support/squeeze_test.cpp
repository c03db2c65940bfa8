#include "support/squeeze.h"

#include <gtest/gtest.h>

#include <cstddef>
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

// Bytes that share the blank's or the tab's low seven bits or differ from
// them by one bit, which a faulty eight-at-a-time test would take for them.
const std::string kLookalikes("x\xa0\x89\0!\xe9\x08\x1f\x21", 9);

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
  } cases[] = {{"", 0},          {" ", 0},          {"a ", 2},
               {"abcdefg ", 8},  {"abcdefgh ", 9},  {"abcdefghijklmno ", 16},
               {"abcdefg  ", 8}, {"abcdefgh\t", 8}, {"abcdefghijklmnop", 16}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    const std::string text = row.text;
    EXPECT_EQ(row.offset, FirstToSqueeze(text.data(), text.size()));
  }
}

TEST(SqueezeInPlace, MatchesThePlainDefinitionOnRandomTexts) {
  std::mt19937 random(41);
  for (int round = 0; round < 20000; ++round) {
    const std::string text = RandomText(random);
    SCOPED_TRACE(::testing::PrintToString(text));
    ASSERT_EQ(plain::FirstToSqueeze(text),
              FirstToSqueeze(text.data(), text.size()));
    ASSERT_EQ(plain::Squeeze(text),
              SqueezeInBuffer(text, static_cast<std::size_t>(round % 8)));
  }
}

}  // namespace
}  // namespace tagmend
