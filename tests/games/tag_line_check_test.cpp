/*
 * Holds the tag line check to a table of hand-written lines and to a slow model that applies one
 * rule at a time. The random test gives the same text to the model, to CheckTagLine and to
 * JudgePlainTagLine, then compares verdicts, repaired line and console output. JudgePlainTagLine
 * may decline to judge; where it does judge, the model must agree and must have repaired nothing.
 * A changed rule, repair or message therefore has to be changed in the table and the model too.
 */
#include "games/tag_line_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <random>
#include <string>

#include "test_support.h"

namespace tagmend {
namespace {

using testing::ConsoleHarness;

TEST(CheckTagLine, JudgesAndRepairsTagLines) {
  const struct {
    // A std::string, since one row holds a zero byte: the 13 given there is the full length, where
    // a C string would stop after 9 characters.
    std::string line;
    // The verdict after the repairs, so a repaired row can be good; the last row is repaired and
    // still refused for the blank after its opening quote.
    bool good;
    std::string repaired;
    const char* output;
  } cases[] = {
      {R"([Event "A"])", true, R"([Event "A"])", ""},
      {R"([Event ""])", true, R"([Event ""])", ""},
      {R"([Event "A "])", false, R"([Event "A "])", ""},
      {R"([Event " A"])", false, R"([Event " A"])", ""},
      {R"([event "A"])", false, R"([event "A"])", ""},
      {R"([Event "A"]x)", false, R"([Event "A"]x)", ""},
      {R"([Event  "A"])", false, R"([Event  "A"])", ""},
      {R"([White Elo "A"])", false, R"([White Elo "A"])", ""},
      {R"([Event A])", false, R"([Event A])", ""},
      {"[", false, "[", ""},
      {R"([A "x"])", true, R"([A "x"])", ""},
      {R"([Event "])", false, R"([Event "])", ""},
      {R"([ "A"])", false, R"([ "A"])", ""},
      {R"([Event "A" ])", false, R"([Event "A" ])", ""},
      {R"([Event ""A"])", true, R"([Event "'A"])",
       "\n embedded quote changed to single quote at Line:7\n"
       " [Event \"'A\"]\n"},
      {R"([Event "A [B] C"])", true, R"([Event "A {B} C"])",
       "\n embedded bracket changed to { at Line:7\n"
       " [Event \"A {B] C\"]\n"
       "\n embedded bracket changed to } at Line:7\n"
       " [Event \"A {B} C\"]\n"},
      {R"([Event "The "Big" Open"])", true, R"([Event "The 'Big' Open"])",
       "\n embedded quote changed to single quote at Line:7\n"
       " [Event \"The 'Big' Open\"]\n"},
      {R"([Event "x" "y"])", true, R"([Event "x' 'y"])",
       "\n embedded quote changed to single quote at Line:7\n"
       " [Event \"x' 'y\"]\n"},
      {R"([Event "A [B] "C""])", true, R"([Event "A {B} 'C'"])",
       "\n embedded bracket changed to { at Line:7\n"
       " [Event \"A {B] \"C\"\"]\n"
       "\n embedded bracket changed to } at Line:7\n"
       " [Event \"A {B} \"C\"\"]\n"
       "\n embedded quote changed to single quote at Line:7\n"
       " [Event \"A {B} 'C'\"]\n"},
      // The quote repair takes away the quote of a quote and blank pair.
      {R"([Event "a" b"])", true, R"([Event "a' b"])",
       "\n embedded quote changed to single quote at Line:7\n"
       " [Event \"a' b\"]\n"},
      {R"([Event "A"] "])", false, R"([Event "A"] "])", ""},
      {std::string("[Event \"a\0b\"]", 13), true,
       std::string("[Event \"a\0b\"]", 13), ""},
      // Repaired and still bad: the messages stand.
      {R"([Event " [a]"])", false, R"([Event " {a}"])",
       "\n embedded bracket changed to { at Line:7\n"
       " [Event \" {a]\"]\n"
       "\n embedded bracket changed to } at Line:7\n"
       " [Event \" {a}\"]\n"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.line);
    ConsoleHarness harness;
    std::string line = row.line;
    EXPECT_EQ(row.good, CheckTagLine(harness.console, line, 7));
    EXPECT_EQ(row.repaired, line);
    EXPECT_EQ(row.output, harness.Output());
  }
}

namespace plain {

struct Checked {
  bool good = false;
  std::string line;    // the line after its repairs
  std::string output;  // the repair messages
};

// The check one rule at a time: the shape test, then the three repairs in
// their order, each announced, then the quote and blank test.
Checked Check(std::string line, int lineNumber) {
  Checked checked;
  // Reads `line` by reference, so each call must come after its repair loop to show the repaired
  // text.
  const auto announce = [&](const std::string& message) {
    checked.output +=
        "\n" + message + std::to_string(lineNumber) + "\n " + line + "\n";
  };
  // The size test comes first because it keeps line[1] in range. The first blank must stand
  // directly before a quote: in [White Elo "A"] the first blank is at 6 and the pair at 10, so the
  // line is refused. The pair needs its own test against npos, or a line without a blank would
  // pass with npos on both sides.
  const bool shaped = line.size() >= 2 && line.front() == '[' &&
                      line.back() == ']' && line[1] >= 'A' && line[1] <= 'Z' &&
                      line.find(" \"]") == std::string::npos &&
                      line.find("\"]") != std::string::npos &&
                      line.find(" \"") != std::string::npos &&
                      line.find(" \"") == line.find(' ');
  if (!shaped) {
    checked.line = line;
    return checked;
  }
  // The shape test has shown a bracket at the front, so a count above one means an embedded one,
  // and the loop starts at 1 to keep the first. One message covers the whole loop, however many it
  // changed.
  if (std::count(line.begin(), line.end(), '[') > 1) {
    for (std::size_t i = 1; i < line.size(); ++i) {
      if (line[i] == '[') {
        line[i] = '{';
      }
    }
    announce(" embedded bracket changed to { at Line:");
  }
  if (std::count(line.begin(), line.end(), ']') > 1) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      if (line[i] == ']') {
        line[i] = '}';
      }
    }
    announce(" embedded bracket changed to } at Line:");
  }
  // The outermost quotes are kept and those between them changed: in [Event "x" "y"] the quotes
  // stand at 7, 9, 11 and 13, and the ones at 9 and 11 become apostrophes.
  if (std::count(line.begin(), line.end(), '"') > 2) {
    const std::size_t first = line.find('"');
    const std::size_t last = line.rfind('"');
    for (std::size_t i = first + 1; i < last; ++i) {
      if (line[i] == '"') {
        line[i] = '\'';
      }
    }
    announce(" embedded quote changed to single quote at Line:");
  }
  // Must follow the quote repair: [Event "a" b"] has lost its inner pair of quote and blank by now
  // and passes, while [Event " A"] still has one and fails.
  checked.good = line.find("\" ") == std::string::npos;
  checked.line = line;
  return checked;
}

}  // namespace plain

// Tag-like lines: a bracket, a name, blanks, a quoted value and a bracket,
// then a few characters changed to the ones the check looks at.
std::string RandomTagLine(std::mt19937& random) {
  static const std::string kNames[] = {"Event", "Site",  "A",  "event",
                                       "",      "W Elo", "[B", "Round\""};
  static const std::string kMarks = "[]\" '\tEa";
  const auto mark = [&] { return kMarks[random() % kMarks.size()]; };
  std::string line = "[" + kNames[random() % std::size(kNames)];
  line += std::string(random() % 4 == 0 ? random() % 3 : 1, ' ');
  line += '"';
  for (std::size_t n = random() % 12; n > 0; --n) {
    line += random() % 3 == 0 ? mark() : static_cast<char>('a' + random() % 3);
  }
  line += "\"]";
  // The line holds at least four characters here, so the modulus is not zero.
  for (std::size_t n = random() % 4; n > 0 && random() % 2 == 0; --n) {
    line[random() % line.size()] = mark();
  }
  if (random() % 8 == 0) {
    line.resize(random() % (line.size() + 1));
  }
  return line;
}

TEST(CheckTagLine, MatchesThePlainDefinitionOnRandomLines) {
  // The seed is fixed and mt19937 gives the same sequence everywhere, so a failing round comes
  // back on the next run.
  std::mt19937 random(41);
  int plainVerdicts = 0;
  for (int round = 0; round < 30000; ++round) {
    const std::string text = RandomTagLine(random);
    SCOPED_TRACE(::testing::PrintToString(text));
    const plain::Checked expected = plain::Check(text, 12);
    ConsoleHarness harness;
    std::string line = text;
    ASSERT_EQ(expected.good, CheckTagLine(harness.console, line, 12));
    ASSERT_EQ(expected.line, line);
    ASSERT_EQ(expected.output, harness.Output());
    // The fast verdict, when it gives one, is the check's on a line that
    // needs no repair.
    if (const std::optional<bool> verdict = JudgePlainTagLine(text)) {
      ++plainVerdicts;
      ASSERT_EQ(expected.good, *verdict);
      ASSERT_EQ(text, expected.line);
      ASSERT_EQ("", expected.output);
    }
  }
  // The generator makes plain lines often enough to test the fast verdict.
  EXPECT_GT(plainVerdicts, 3000);
}

TEST(JudgePlainTagLine, JudgesTheCommonLinesAndLeavesTheRest) {
  const struct {
    const char* line;
    // Empty means no verdict, not a bad line: [Event "a"b"] is left to the full check, which
    // repairs and then accepts it. Two blanks before the value also give no verdict, though the
    // full check refuses that line.
    std::optional<bool> verdict;
  } cases[] = {
      {R"([Event "Open"])", true},
      {R"([Result "1/2-1/2"])", true},
      {R"([WhiteElo "2500"])", true},
      {R"([A "x"])", true},
      {R"([event "Open"])", false},
      {R"([Event " Open"])", false},
      {R"([Event "Open "])", false},
      {R"([Event  "Open"])", std::nullopt},
      {R"([Event ""])", true},
      {R"([Event "a"b"])", std::nullopt},
      {R"([Event "a[b"])", std::nullopt},
      {R"([Event "a]b"])", std::nullopt},
      {R"([Event "Open"] )", std::nullopt},
      {R"([Event Open])", std::nullopt},
      {"[\"]", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(row.verdict, JudgePlainTagLine(row.line));
  }
}

}  // namespace
}  // namespace tagmend
