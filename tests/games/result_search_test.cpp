#include "games/result_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tagmend {
namespace {

// The definition: the value occurs anywhere in the line, and is not empty.
bool PlainFoundIn(const std::string& line, const std::string& value) {
  return !value.empty() && line.find(value) != std::string::npos;
}

TEST(ResultSearch, FindsTheValueAnywhereCaseAndBlanksCounting) {
  const struct {
    const char* value;
    const char* line;
    bool found;
  } cases[] = {
      {"1-0", "23. Qh7# 1-0", true},
      {"1-0", "1-0", true},
      {"1-0", "{White won 1-0 on time} 41. Kg2", true},
      {"1-0", "11-01", true},
      {"1-0", "1- 0", false},
      {"1-0", "1-", false},
      {"1/2-1/2", "41. Kg2 1/2-1/2", true},
      {"1/2-1/2", "1/2-1/", false},
      {"1/2-1/2", "1/2-1/2-1/2", true},
      {"*", "12. e4 *", true},
      {"Draw", "a draw was agreed", false},
      {"0-1", "10-10-1", true},
      {"abc", "ab abc", true},
      {"", "1-0", false},
      {"", "", false},
      {"1-0", "", false},
  };
  ResultSearch search;
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.value) + " in " + row.line);
    search.SetValue(row.value);
    EXPECT_EQ(row.value, search.value());
    EXPECT_EQ(row.found, search.FoundIn(row.line));
  }
}

// Texts over a few characters, so that values occur and nearly occur often.
std::string RandomText(std::mt19937& random, std::size_t maxLength) {
  static const std::string kAlphabet = "01-/2 .a*";
  std::string text(random() % (maxLength + 1), ' ');
  for (char& ch : text) {
    ch = kAlphabet[random() % kAlphabet.size()];
  }
  return text;
}

TEST(ResultSearch, MatchesThePlainDefinitionOnRandomTexts) {
  std::mt19937 random(41);
  ResultSearch search;
  for (int round = 0; round < 20000; ++round) {
    const std::string line = RandomText(random, 60);
    // Half of the values are taken from the line itself.
    std::string value = RandomText(random, 8);
    if (round % 2 == 0 && !line.empty()) {
      const std::size_t start = random() % line.size();
      value = line.substr(start, random() % 9);
    }
    SCOPED_TRACE(::testing::PrintToString(value) + " in " +
                 ::testing::PrintToString(line));
    search.SetValue(value);
    ASSERT_EQ(PlainFoundIn(line, value), search.FoundIn(line));
    // Every anchor gives the same answer; only the speed differs.
    for (std::size_t anchor = 0; anchor < value.size(); ++anchor) {
      ASSERT_EQ(PlainFoundIn(line, value), ContainsAround(line, value, anchor))
          << "anchor " << anchor;
    }
  }
}

}  // namespace
}  // namespace tagmend
