/*
 * Follows a pattern entry through its steps: the pattern becomes a mask, the mask is searched in a
 * value, and a template takes over characters of the match. Positions in a text count from 1, so
 * the opening double quote of a value is position 1. The search that jumps to anchors is compared
 * with a plain scan on random input, since both must find the same matches. PatternRule then joins
 * the steps, tested both alone and through ApplyRuleToValue.
 */
#include "review/mask_patterns.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "test_support.h"

namespace tagmend {
namespace {

using testing::FatalMessageOf;
using testing::Quoted;

// Bit p stands for a match that starts at character p; an empty set gives an empty string.
std::string Positions(const MatchPositions& positions) {
  std::string list;
  for (std::size_t p = 0; p < positions.size(); ++p) {
    if (positions.test(p)) {
      list += (list.empty() ? "" : ",") + std::to_string(p);
    }
  }
  return list;
}

TEST(MatchMaskAt, EachMaskCharacter) {
  struct Case {
    const char* mask;
    // Where the mask has E, the text must hold this character at the same offset; under A, a, N
    // and X it has no say.
    const char* exact;
    const char* text;
    int start;
    bool matches;
  };
  // Bytes such as 0xC9 and 0xE9 are no letters for A, a or X, yet ? and E accept them. A mask that
  // runs past the end of the text fails, as NN does on 1.
  const Case cases[] = {
      {"NnN", "???", "a109", 2, true}, {"N", "?", "x", 1, false},
      {"A", "?", "Q", 1, true},        {"A", "?", "q", 1, false},
      {"a", "?", "q", 1, true},        {"a", "?", "Q", 1, false},
      {"XxX", "???", "a9Z", 1, true},  {"X", "?", "-", 1, false},
      {"EeE", "a/b", "a/b", 1, true},  {"E", "/", "-", 1, false},
      {"?", "?", "\x01", 1, true},     {"A", "?", "\xC9", 1, false},
      {"a", "?", "\xE9", 1, false},    {"X", "?", "\xE9", 1, false},
      {"?", "?", "\xE9", 1, true},     {"E", "\xE9", "\xE9", 1, true},
      {"NN", "??", "1", 1, false},     {"A", "?", "xGx", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " on " + c.text);
    EXPECT_EQ(c.matches, MatchMaskAt(c.mask, c.exact, c.text, c.start));
  }
}

TEST(MatchMaskAt, BadMaskOnlyWhenTheTestReachesIt) {
  // B is no mask character. On x1 the first N already fails, so B is not reached; on 12 the 1 fits
  // N and the test comes to B.
  EXPECT_EQ("", FatalMessageOf([] { MatchMaskAt("NB", "??", "x1", 1); }));
  EXPECT_EQ("Bad Mask",
            FatalMessageOf([] { MatchMaskAt("NB", "??", "12", 1); }));
}

TEST(FindMaskMatches, MatchesNeverOverlap) {
  const struct {
    const char* mask;
    const char* exact;
    const char* text;
    const char* positions;
  } cases[] = {
      {"AA", "??", "ABCDE", "1,3"},
      {"AAA", "???", "\"BERLIN GER\"", "2,5,9"},
      {"NNNNENN", "nnnn/nn", "\"Hastings 1895/96\"", "11"},
      {"NEN", "n.n", "1.2.3.4", "1,5"},
      {"N", "n", "\"12\"", "2,3"},
      {"E", "x", "abc", ""},
      {"AAAA", "????", "ABC", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    MatchPositions positions;
    positions.set(200);  // cleared by the search
    EXPECT_EQ(*c.positions != '\0',
              FindMaskMatches(c.mask, c.exact, c.text, positions));
    EXPECT_EQ(c.positions, Positions(positions));
  }
}

TEST(FindMaskMatches, MaskAndPatternOfDifferentLengthsAreFatal) {
  MatchPositions positions;
  EXPECT_EQ("Pattern does not match mask", FatalMessageOf([&] {
              FindMaskMatches("AA", "???", "ABC", positions);
            }));
  // Both are cut to 31 characters first.
  EXPECT_EQ("", FatalMessageOf([&] {
              FindMaskMatches(std::string(40, 'A'), std::string(31, '?'), "ABC",
                              positions);
            }));
}

// Every start tested in turn, continuing after each match.
MatchPositions PlainScan(std::string_view mask, std::string_view exact,
                         std::string_view text) {
  MatchPositions positions;
  std::size_t start = 1;
  // The last start with room for the mask is text.size() + 1 - mask.size(). Written as a sum, the
  // unsigned test cannot wrap when the text is shorter than the mask.
  while (start + mask.size() <= text.size() + 1) {
    if (MatchMaskAt(mask, exact, text, static_cast<int>(start))) {
      positions.set(start);
      start += mask.size();
    } else {
      ++start;
    }
  }
  return positions;
}

TEST(FindMaskMatches, AnchorJumpFindsWhatEveryStartFinds) {
  std::mt19937 random(4242);
  // Few characters, so that masks and exact characters match often.
  const std::string alphabet = "aZ9/. \"\xE9";
  const std::string maskChars = "NnAaXxEEEee?";
  const auto pick = [&](const std::string& from) {
    return from[std::uniform_int_distribution<std::size_t>(
        0, from.size() - 1)(random)];
  };
  int withMatches = 0;
  for (int round = 0; round < 20000; ++round) {
    const std::size_t maskLength =
        std::uniform_int_distribution<std::size_t>(1, 6)(random);
    std::string mask;
    std::string exact;
    for (std::size_t i = 0; i < maskLength; ++i) {
      mask += pick(maskChars);
      exact += pick(alphabet);
    }
    const std::size_t textLength =
        std::uniform_int_distribution<std::size_t>(0, 60)(random);
    std::string text;
    for (std::size_t i = 0; i < textLength; ++i) {
      text += pick(alphabet);
    }
    SCOPED_TRACE(mask + " / " + exact + " on " + text);
    const MatchPositions expected = PlainScan(mask, exact, text);
    MatchPositions positions;
    EXPECT_EQ(expected.any(), FindMaskMatches(mask, exact, text, positions));
    EXPECT_EQ(Positions(expected), Positions(positions));
    withMatches += expected.any() ? 1 : 0;
  }
  // With too few matches the two searches could agree merely by finding nothing.
  EXPECT_GT(withMatches, 2000);
}

TEST(FindMaskMatches, LongTextsAreSearchedWhole) {
  // GER starts after 300 x and a blank, at 302. URS starts at 302 + 3 + 1 + 100 + 1 = 407.
  const std::string text =
      std::string(300, 'x') + " GER " + std::string(100, 'y') + " URS";
  MatchPositions positions;
  EXPECT_TRUE(FindMaskMatches("AAA", "AAA", text, positions));
  EXPECT_EQ("302,407", Positions(positions));
  EXPECT_TRUE(FindMaskMatches("EEE", "URS", text, positions));
  EXPECT_EQ("407", Positions(positions));
  // A short text after a long one uses the fixed set again.
  EXPECT_TRUE(FindMaskMatches("A", "A", "aB", positions));
  EXPECT_EQ("2", Positions(positions));
}

TEST(PatternRule, LongValueIsMatchedWhole) {
  RuleContext context;
  context.fromText = "AAA";
  context.toText = "(AAA)";
  // The value has 306 characters and the result 308, so the work text needs more room than the
  // usual 127.
  context.workText.Reset("\"" + std::string(300, 'x') + " GER\"", 427);
  EXPECT_TRUE(PatternRule(context));
  EXPECT_EQ("\"" + std::string(300, 'x') + " (GER)\"", context.workText);
}

// N and n both become N, while A and a keep their case. The n in Round is taken as a digit too, so
// EEENEEN does not fit the word Round itself.
TEST(BuildPatternMask, LettersAndDigitsStandForTheirClass) {
  const std::pair<const char*, const char*> cases[] = {
      {"AAA", "AAA"},     {"nnnn/nn", "NNNNENN"},
      {"(AAA)", "EAAAE"}, {"Nn.aX", "NNEaE"},
      {"n", "N"},         {"Round n", "EEENEEN"},
  };
  for (const auto& [pattern, mask] : cases) {
    SCOPED_TRACE(pattern);
    const PatternMask built = BuildPatternMask(pattern);
    EXPECT_EQ(mask, built.mask);
    EXPECT_EQ(pattern, built.exact);
  }
}

// A placeholder takes the next character of its class and passes over others on the way, without
// going back: AAn on G1E takes G, skips 1, takes E and finds no digit left, so n stays.
TEST(FillTemplate, PlaceholdersTakeTheMatchedCharactersInOrder) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"nnnn", "1895/96", "1895"},
      {"nnnn-nn", "1895/96", "1895-96"},
      {"nnn", "1.2", "12n"},
      {"n", "1.2", "1"},
      {"(AAA)", "GER", "(GER)"},
      {"N", "1", "N"},
      {"a-A", "xY", "x-Y"},
      {"Aa", "ab", "Aa"},  // no capital: filling stops at once
      {"AAn", "G1E", "GEn"},
      {"A", "(GER)", "G"},
      {"", "GER", ""},
  };
  for (const auto& [templateText, matched, filled] : cases) {
    SCOPED_TRACE(std::string(templateText) + " with " + matched);
    EXPECT_EQ(filled, FillTemplate(templateText, matched));
  }
}

// In "1-2-" the match 1- is followed by 2, which is no delimiter, while 2- ends at the closing
// quote. Replacing 2- first gives "1- 2", so 1- now ends at a blank and is replaced too. Going
// from right to left also keeps the positions of the matches further left valid.
TEST(PatternRule, ReplacesMatchesRightToLeft) {
  const struct {
    const char* pattern;
    const char* templateText;
    int separator;
    const char* before;
    const char* after;
    bool changed;
  } cases[] = {
      {"AAA", "(AAA)", 1, "Berlin GER", "Berlin (GER)", true},
      {"AAA", "(AAA)", 1, "BERLIN GER", "BERLIN (GER)", true},
      {"AAA", "(AAA)", 0, "BERLIN GER", "(BER)(LIN) (GER)", true},
      {"nnnn/nn", "nnnn", 1, "Hastings 1895/96", "Hastings 1895", true},
      {"nnnn/nn", "nnnn-nn", 1, "Hastings 1895/96", "Hastings 1895-96", true},
      {"n.n", "n", 1, "1.2", "1", true},
      {"n.n", "n", 1, "3", "3", false},
      {"(AAA)", "", 1, "Berlin (GER)", "Berlin", true},
      {"n", "n.", 1, "12", "12", false},
      {"n", "n.", 1, "3", "3.", true},
      {"n", "n.", 0, "12", "1.2.", true},
      {"Nn", "x", 1, "12", "x", true},
      {"AAA", "(AAA)", 1, "ger", "ger", false},
      // The match on the left becomes a whole word only through the
      // replacement on its right.
      {"n-", " n", 1, "1-2-", "1 2", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + (c.separator ? " > " : " : ") +
                 c.templateText + " on " + c.before);
    testing::ConsoleHarness harness;
    RuleContext context;
    context.fromText = c.pattern;
    context.toText = c.templateText;
    context.separator = static_cast<std::uint8_t>(c.separator);
    std::string value = Quoted(c.before);
    bool fieldChanged = false;
    EXPECT_EQ(c.changed, ApplyRuleToValue(harness.console, &PatternRule, value,
                                          fieldChanged, context));
    EXPECT_EQ(Quoted(c.after), value);
  }
}

TEST(PatternRule, KeepsTheFirst127Characters) {
  RuleContext context;
  context.fromText = "AAA";
  context.toText = "(AAA)";
  context.separator = 0;
  context.workText = Quoted("GER" + std::string(150, 'x'));
  EXPECT_TRUE(PatternRule(context));
  // The quote, (GER) and 121 x make 1 + 5 + 121 = 127; the other x and the closing quote are lost.
  EXPECT_EQ("\"(GER)" + std::string(121, 'x'), context.workText);
}

}  // namespace
}  // namespace tagmend
