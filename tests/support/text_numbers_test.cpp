/*
 * Checks that texts get numbers from zero in order of first appearance and that a repeated text
 * gets its old number back. NumberTexts does this for a whole list with several threads and must
 * give what the single pass of PlainNumbers gives. The table it returns is then checked in both
 * directions, from number to text and from text and hash to number.
 */
#include "support/text_numbers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tagmend {
namespace {

// Numbers in order of first appearance, one item after the other.
std::vector<std::uint32_t> PlainNumbers(const std::vector<std::string>& items) {
  std::map<std::string, std::uint32_t> numbers;
  std::vector<std::uint32_t> result;
  for (const std::string& item : items) {
    // The size is taken before the insertion, so a new text gets the count of texts seen so far,
    // while a known one keeps its entry. The items b, a, b give 0, 1, 0.
    const auto [at, added] =
        numbers.try_emplace(item, static_cast<std::uint32_t>(numbers.size()));
    result.push_back(at->second);
  }
  return result;
}

TEST(NumberTexts, GivesTheNumbersOfOnePassWhateverTheThreads) {
  std::mt19937 rng(7);
  // Counts below, at and well above the size of one thread's stretch.
  for (const std::size_t count : {0, 1, 5, 16384, 16385, 100000}) {
    for (const std::size_t distinct : {1, 3, 500, 40000}) {
      std::vector<std::string> items;
      std::uniform_int_distribution<std::size_t> pick(0, distinct - 1);
      // The first item has no predecessor to repeat, so the test on i must come before the call of
      // back().
      for (std::size_t i = 0; i < count; ++i) {
        // Runs of equal texts, as games of one tournament hold, and
        // texts that share a prefix.
        items.push_back(i > 0 && rng() % 3 == 0
                            ? items.back()
                            : "v" + std::to_string(pick(rng)));
      }
      const std::vector<std::uint32_t> expected = PlainNumbers(items);
      for (const std::size_t threads : {1, 2, 7, 15}) {
        SCOPED_TRACE(std::to_string(count) + " items, " +
                     std::to_string(distinct) + " texts, " +
                     std::to_string(threads) + " threads");
        const NumberedTexts numbered = NumberTexts(
            count, threads,
            [&](std::size_t i) { return std::string_view(items[i]); });
        ASSERT_EQ(expected, numbered.numbers);
        const TextNumbers& table = numbered.table;
        ASSERT_EQ(table.texts().size(), table.hashes().size());
        for (std::size_t i = 0; i < count; ++i) {
          ASSERT_EQ(items[i], table.texts()[numbered.numbers[i]]);
        }
        for (std::size_t n = 0; n < table.texts().size(); ++n) {
          const std::string_view text = table.texts()[n];
          ASSERT_EQ(TextNumbers::HashOf(text), table.hashes()[n]);
          // Finding n again for each entry also shows that no text was entered twice, since Find
          // could give only one of the two numbers.
          ASSERT_EQ(n, table.Find(text, table.hashes()[n]));
        }
      }
    }
  }
}

TEST(TextNumbers, FindsOnlyWhatWasNumbered) {
  TextNumbers numbers;
  EXPECT_EQ(TextNumbers::kNone, numbers.Find("a", TextNumbers::HashOf("a")));
  const std::vector<std::string> texts = {"a", "", "ab", "a"};
  // The empty text takes a number like any other, and the second "a" gets 0 again without using up
  // a number.
  const std::uint32_t expected[] = {0, 1, 2, 0};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(expected[i], numbers.NumberOf(texts[i]));
  }
  // Growing keeps every number.
  std::vector<std::string> many;
  for (int i = 0; i < 1000; ++i) {
    many.push_back("t" + std::to_string(i));
  }
  for (const std::string& text : many) {
    numbers.NumberOf(text);
  }
  EXPECT_EQ(2u, numbers.Find("ab", TextNumbers::HashOf("ab")));
  // Three texts were numbered before the loop, so "t0" has number 3 and "t999" has 1002.
  EXPECT_EQ(3u + 999, numbers.Find("t999", TextNumbers::HashOf("t999")));
  EXPECT_EQ(TextNumbers::kNone,
            numbers.Find("abc", TextNumbers::HashOf("abc")));
}

}  // namespace
}  // namespace tagmend
