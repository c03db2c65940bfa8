/*
 * Checks the functions that search, trim, squeeze, slice, replace and parse texts. Tables of
 * chosen inputs come first and fix the edge cases. The namespace plain then restates several of
 * the operations one character at a time, and random texts from fixed seeds run through both
 * forms, which must agree. A deliberate change of behaviour therefore has to be made in the tables
 * and in the plain form alike. The word picking in plain calls CharPosFrom, so it relies on the
 * tests of that function.
 */
#include "support/text_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/utf8.h"

namespace tagmend {
namespace {

// Positions count from one and the start itself is looked at, so a comma at 2 is found from 2. A
// start of 5 in a text of five is still valid and fails only because no comma is there, while 6 is
// out of range.
TEST(CharPosFrom, FindsFromStartAndGivesMinusOneOutOfRange) {
  struct Case {
    char ch;
    int start;
    const char* text;
    int expected;
  };
  const Case cases[] = {
      {',', 1, "a,b,c", 2},  {',', 3, "a,b,c", 4},   {',', 5, "a,b,c", -1},
      {',', 0, "a,b,c", -1}, {',', -3, "a,b,c", -1}, {'c', 3, "abc", 3},
      {',', 2, "a,b,c", 2},  {',', 6, "a,b,c", -1},  {',', 1, "", -1},
      {'x', 1, "abc", -1},   {'a', 1, "a", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.ch) + " from " + std::to_string(c.start) +
                 " in '" + c.text + "'");
    EXPECT_EQ(c.expected, CharPosFrom(c.ch, c.start, c.text));
  }
}

// A text of one character can never match, because the start 1 already equals its length.
// Otherwise a match may begin at the start itself or later: "ab" from 3 in "xabab" passes over the
// one at 2 and gives 4.
TEST(StrPosFrom, FindsFromStartAndStopsBeforeTheLastPosition) {
  struct Case {
    const char* pattern;
    int start;
    const char* text;
    int expected;
  };
  const Case cases[] = {
      // A start equal to the length gives -1 where CharPosFrom would look.
      {"c", 3, "abc", -1},    {"c", 2, "abc", 3},    {"bc", 1, "abc", 2},
      {"ab", 1, "xabab", 2},  {"ab", 3, "xabab", 4}, {"ab", 5, "xabab", -1},
      {"ab", 0, "xabab", -1}, {"", 1, "abc", -1},    {"a", 1, "", -1},
      {"abcd", 1, "abc", -1}, {"zz", 1, "abc", -1},  {"a", 1, "a", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.pattern + "' from " +
                 std::to_string(c.start) + " in '" + c.text + "'");
    EXPECT_EQ(c.expected, StrPosFrom(c.pattern, c.start, c.text));
  }
}

TEST(StrPosFrom, OnlyTheFirst31PatternCharactersTakePart) {
  const std::string head(31, 'p');
  const std::string pattern = head + "123456789";  // 40 characters
  // The text holds the first 31 characters, followed by something else.
  const std::string text = "xx" + head + "zz";
  // The two leading characters put the match at 3. Comparing all 40 pattern characters would fail
  // at the 32nd, where the text has a 'z' and the pattern a '1'.
  EXPECT_EQ(3, StrPosFrom(pattern, 1, text));
  // With 30 of the 31 the pattern is not there.
  EXPECT_EQ(-1, StrPosFrom(pattern, 1, "xx" + std::string(30, 'p') + "zz"));
}

// LastCharPos gives 0 when the character is absent, where CharPosFrom gives -1, so a caller must
// not test both results in the same way.
TEST(LastCharPosAndCountChar, CountOverTheWholeText) {
  struct Case {
    char ch;
    const char* text;
    int last;
    int count;
  };
  const Case cases[] = {
      {'.', "a.b.c", 4, 2}, {'.', "abc", 0, 0}, {'.', "", 0, 0},
      {'a', "a", 1, 1},     {'c', "abc", 3, 1}, {' ', " a  ", 4, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.ch) + " in '" + c.text + "'");
    EXPECT_EQ(c.last, LastCharPos(c.ch, c.text));
    EXPECT_EQ(c.count, CountChar(c.ch, c.text));
  }
  EXPECT_EQ(255, CountChar('z', std::string(255, 'z')));
  EXPECT_EQ(255, LastCharPos('z', std::string(255, 'z')));
}

TEST(AppendStr, KeepsTheCapacityOfTheText) {
  struct Case {
    std::size_t capacity;
    std::size_t startLength;
    std::size_t tailLength;
    std::size_t expectedLength;
  };
  const Case cases[] = {
      {255, 250, 10, 255}, {255, 255, 1, 255}, {255, 0, 300, 255},
      {127, 120, 10, 127}, {31, 30, 5, 31},    {31, 0, 31, 31},
      {31, 10, 0, 10},     {127, 3, 4, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("capacity " + std::to_string(c.capacity) + ", " +
                 std::to_string(c.startLength) + " + " +
                 std::to_string(c.tailLength));
    ShortText text(std::string(c.startLength, 'x'), c.capacity);
    std::string tail;
    for (std::size_t i = 0; i < c.tailLength; ++i) {
      // The digits change from place to place, so a tail cut at its front instead of its end would
      // not compare equal.
      tail.push_back(static_cast<char>('0' + i % 10));
    }
    AppendStr(text, tail);
    EXPECT_EQ(c.capacity, text.capacity());
    // What fits is the room left before the call: 250 characters in a capacity of 255 leave 5, so
    // "01234" is taken from a tail of ten.
    const std::size_t taken = c.expectedLength - c.startLength;
    EXPECT_EQ(std::string(c.startLength, 'x') + tail.substr(0, taken),
              text.str());
  }
}

TEST(AppendStr, TakesOnlyWholeCharactersOfTheTail) {
  // Two of five bytes are used, so one three-byte sign fits and the second is dropped. In the
  // capacity of 4 below only two bytes are left, and nothing is added rather than part of a sign.
  ShortText text("ab", 5);
  AppendStr(text, "\xE2\x82\xAC\xE2\x82\xAC");  // two euro signs
  EXPECT_EQ("ab\xE2\x82\xAC", text.str());
  ShortText room("ab", 4);
  AppendStr(room, "\xE2\x82\xAC");
  EXPECT_EQ("ab", room.str());
}

TEST(StrPosFrom, PatternCountsCharactersNotBytes) {
  // 31 two-byte letters take part whole; a 32nd does not.
  std::string pattern;
  for (int i = 0; i < 32; ++i) {
    pattern += "\xD0\x9C";
  }
  // The 62 bytes are 31 letters of two bytes each. If the 32nd letter took part, it would meet the
  // 'b' and the search would give -1.
  const std::string text = "a" + pattern.substr(0, 62) + "b";
  EXPECT_EQ(2, StrPosFrom(pattern, 1, text));
}

TEST(AppendStr, AppendsATextToItself) {
  ShortText text("abc", 31);
  // The tail lies in the text that grows, so its bytes may move or be overwritten while they are
  // still needed. The result must be the old content twice.
  AppendStr(text, text);
  EXPECT_EQ("abcabc", text);
}

TEST(AppendChar, LeavesAFullTextUnchanged) {
  for (const std::size_t capacity : {31, 127, 255}) {
    SCOPED_TRACE(capacity);
    // Starting one short of the capacity lets the first append fill the text exactly, so that the
    // second meets a full one and is dropped.
    ShortText text(std::string(capacity - 1, 'x'), capacity);
    AppendChar(text, 'y');
    EXPECT_EQ(std::string(capacity - 1, 'x') + "y", text.str());
    AppendChar(text, 'z');
    EXPECT_EQ(std::string(capacity - 1, 'x') + "y", text.str());
  }
  ShortText empty;
  AppendChar(empty, '\0');
  // The zero byte counts as a character. The expected string needs its length given, since a
  // literal would compare as empty.
  EXPECT_EQ(std::string(1, '\0'), empty.str());
}

TEST(SetStrLength, KeepsCharactersAndStopsAtTheCapacity) {
  ShortText text("abcdef", 31);
  SetStrLength(text, 3);
  EXPECT_EQ("abc", text);
  SetStrLength(text, 5);
  ASSERT_EQ(5u, text.length());
  // After growing from 3 to 5 only the old three characters are checked; what the two new places
  // hold is left open.
  EXPECT_EQ("abc", text.view().substr(0, 3));
  SetStrLength(text, 40);
  EXPECT_EQ(31u, text.length());
  SetStrLength(text, 0);
  EXPECT_TRUE(text.empty());
}

TEST(SliceText, TakesInclusiveZeroBasedOffsetsClippedToTheSource) {
  struct Case {
    const char* source;
    long first;
    long last;
    const char* expected;
  };
  // The offsets are clipped before anything is counted. For -2 to 1 the part inside the source is
  // 0 to 1, which gives "ab"; taking four characters from the clipped start would give "abcd".
  const Case cases[] = {
      {"abcdef", 3, 2, ""},  // last is first - 1
      {"abcdef", 0, 0, "a"},      {"abcdef", 1, 3, "bcd"},
      {"abcdef", 0, 5, "abcdef"}, {"abcdef", 4, 99, "ef"},
      {"abcdef", -2, 1, "ab"},    {"abcdef", 6, 9, ""},
      {"abcdef", 5, 0, ""},       {"", 0, 3, ""},
      {"[\"x\"]", 1, 3, "\"x\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.source + "' " + std::to_string(c.first) +
                 ".." + std::to_string(c.last));
    EXPECT_EQ(c.expected, SliceText(c.source, c.first, c.last));
  }
}

TEST(SliceText, GivesAtMost255Characters) {
  std::string source;
  for (int i = 0; i < 400; ++i) {
    source.push_back(static_cast<char>('a' + i % 26));
  }
  // Offsets 10 to 309 are both included, which makes 300 characters. The cut keeps the first 255
  // of them, so the last one copied is at offset 264.
  const ShortText slice = SliceText(source, 10, 309);  // 300 characters
  EXPECT_EQ(source.substr(10, 255), slice.str());
  EXPECT_EQ(255u, slice.capacity());
}

TEST(SliceText, CopiesEveryByteAsItStands) {
  // The literal is split because a 'b' directly after \xff would be read as a further hex digit of
  // the escape. The length of 5 keeps the zero byte inside.
  const std::string source(
      "a\0\t\xff"
      "b",
      5);
  EXPECT_EQ(source.substr(1, 3), SliceText(source, 1, 3).str());
}

// A missing value stands for the empty text, so callers have to test for it before reading. Blanks
// are content: " a b " comes back with both ends intact.
TEST(NewHeapStr, CopiesTheTextOrGivesNothingForAnEmptyOne) {
  EXPECT_FALSE(NewHeapStr("").has_value());
  const auto copy = NewHeapStr(ShortText(" a b "));
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(" a b ", *copy);
}

TEST(TrimBlanks, RemovesBlanksButNotTabs) {
  struct Case {
    const char* text;
    const char* leading;
    const char* trailing;
  };
  // A tab stops the trimming even when blanks lie behind it: " \ta" loses one blank at the front,
  // and "a\t " loses one at the back and keeps its tab.
  const Case cases[] = {
      {"  a b  ", "a b  ", "  a b"},
      {"    ", "", ""},
      {"", "", ""},
      {"a", "a", "a"},
      {"\t a \t", "\t a \t", "\t a \t"},
      {" \ta", "\ta", " \ta"},
      {"a\t ", "a\t ", "a\t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    ShortText leading(c.text, 31);
    TrimLeadingBlanks(leading);
    EXPECT_EQ(c.leading, leading);
    ShortText trailing(c.text, 31);
    TrimTrailingBlanks(trailing);
    EXPECT_EQ(c.trailing, trailing);
  }
}

TEST(CollapseBlanks, MakesEveryRunOneBlankAndKeepsTheEnds) {
  const std::string run40(40, ' ');
  // A tab is not a blank here and splits a run in two, so "a \t  b" keeps one blank on each side
  // of it. A run at either end shrinks to one blank and stays, where SqueezeStr would remove it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  a   b  ", " a b "},
      {"a b", "a b"},
      {"", ""},
      {"   ", " "},
      {"a\t\tb", "a\t\tb"},
      {"a \t  b", "a \t b"},
      {"a" + run40 + "b" + std::string(9, ' ') + "c", "a b c"},
      {std::string(255, ' '), " "},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE("'" + text + "'");
    ShortText collapsed(text);
    CollapseBlanks(collapsed);
    EXPECT_EQ(expected, collapsed);
  }
}

// The texts SqueezeStr works on, with what it leaves of them.
const std::pair<std::string, std::string> kSqueezeCases[] = {
    {"  a \t b  ", "a b"},
    {" \t \t  ", ""},
    {"a b", "a b"},
    {"", ""},
    {" ", ""},
    {"\t", ""},
    {"a", "a"},
    {"a ", "a"},
    {" a", "a"},
    {"a\tb", "a b"},
    {"a  b", "a b"},
    {"ab \t", "ab"},
    {"[Site \"x  y\"]", "[Site \"x y\"]"},
    {std::string("a\0 \0b", 5), std::string("a\0 \0b", 5)},
    {"\xe9  \xff", "\xe9 \xff"},
    {"a b c d e f g h i j", "a b c d e f g h i j"},
    {"a b c d e f g  h", "a b c d e f g h"},
    {"abcdefg ", "abcdefg"},
    {"abcdefgh ", "abcdefgh"},
    {"abcdefg  h", "abcdefg h"},
    {"abcdefgh\tij", "abcdefgh ij"},
    {"abcdefghi  j", "abcdefghi j"},
    {"a cdefghijklm\t", "a cdefghijklm"},
};

TEST(SqueezeStr, TabsBecomeBlanksAndBlankRunsGo) {
  for (const auto& [text, expected] : kSqueezeCases) {
    SCOPED_TRACE(::testing::PrintToString(text));
    // Each text in the table is shorter than 31 characters, so nothing is cut and the same
    // expected value serves for the ShortText and the std::string.
    ShortText shortText(text, 31);
    SqueezeStr(shortText);
    EXPECT_EQ(expected, shortText);
    EXPECT_EQ(31u, shortText.capacity());
    std::string line = text;
    SqueezeStr(line);
    EXPECT_EQ(expected, line);
    // Appending squeezed leaves what was there, a trailing blank included.
    std::string appended = "x ";
    AppendSqueezed(appended, text);
    EXPECT_EQ("x " + expected, appended);
    // IsSqueezed holds exactly when squeezing changes nothing.
    EXPECT_EQ(text == expected, IsSqueezed(text));
    // A squeezed result must itself count as squeezed, so squeezing a second time changes nothing.
    EXPECT_TRUE(IsSqueezed(expected));
  }
}

TEST(SqueezeStr, KeepsALongLineWhole) {
  std::string line;
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    // The closing tab of one piece and the two blanks that open the next form one run of three,
    // which has to become a single blank. The line reaches 35000 characters, far beyond what a
    // ShortText holds by default.
    line += "  word\t";
    expected += "word ";
  }
  // The tab after the last word ends the line and leaves no blank, so the one added in the loop is
  // taken off again.
  expected.pop_back();
  SqueezeStr(line);
  EXPECT_EQ(expected, line);
}

// Squeezing tests eight characters at a time: a tab, a single blank or a
// pair of blanks at every offset of a longer text, across the eight-byte
// boundaries.
TEST(SqueezeStr, FindsBlanksAndTabsAtEveryOffset) {
  // This is three words of eight bytes and a rest of three, so the offsets cover whole words,
  // their borders and the tail.
  constexpr std::size_t kLength = 27;
  // Neighbours of the blank and the tab in their low or high bits.
  const std::string pattern("x\xa0\x89\0!\xe9\x08\x1f\x21", 9);
  std::string letters;
  while (letters.size() < kLength) {
    letters += pattern;
  }
  letters.resize(kLength);
  for (std::size_t k = 0; k < kLength; ++k) {
    const std::string left = letters.substr(0, k);
    SCOPED_TRACE("offset " + std::to_string(k));
    const struct {
      std::string inserted;
      std::size_t taken;
    } kinds[] = {{"\t", 1}, {" ", 1}, {"  ", 2}, {"\t ", 2}, {" \t", 2}};
    for (const auto& kind : kinds) {
      // A pair does not fit at offset 26, the last one, because it would make the line longer than
      // the others.
      if (k + kind.taken > kLength) {
        continue;
      }
      const std::string right = letters.substr(k + kind.taken);
      std::string line = left + kind.inserted + right;
      // At either end the inserted blanks vanish; between two characters they leave one blank,
      // whatever their kind.
      std::string expected =
          left.empty() || right.empty() ? left + right : left + " " + right;
      SqueezeStr(line);
      EXPECT_EQ(expected, line) << ::testing::PrintToString(kind.inserted);
    }
  }
}

TEST(UpperStrAndLowerStr, ChangeOnlyAsciiLetters) {
  // The four characters at the end are the direct neighbours of the letter ranges: '@' and '['
  // around the capitals, the backquote and '{' around the small letters. A range test that is off
  // by one would change them. The bytes \xe9 and \xc9 differ by 0x20 just as the two cases of an
  // ASCII letter do, yet must stay.
  const std::string text = "aZ09 m-N\t\xe9\xc9\xff{@[`";
  ShortText upper(text);
  UpperStr(upper);
  EXPECT_EQ("AZ09 M-N\t\xe9\xc9\xff{@[`", upper);
  ShortText lower(text);
  LowerStr(lower);
  EXPECT_EQ("az09 m-n\t\xe9\xc9\xff{@[`", lower);
  std::string line = text;
  UpperStr(line);
  EXPECT_EQ(upper.str(), line);
  LowerStr(line);
  EXPECT_EQ(lower.str(), line);
}

TEST(NormalizeReply, EqualsSqueezeFollowedByUpper) {
  const std::pair<const char*, const char*> cases[] = {
      {" y ", "Y"},
      {"\tq", "Q"},
      {"", ""},
      {" \t ", ""},
      {"a  b\tc", "A B C"},
      {"N", "N"},
      {"\t 3 x ", "3 X"},
      {"\xe9t\xe9", "\xe9T\xe9"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(text)));
    ShortText reply(text, 127);
    NormalizeReply(reply);
    EXPECT_EQ(expected, reply);
  }
  // Only the inputs of the table are used; the reference is computed below by squeezing and
  // upper-casing in two steps.
  for (const auto& [text, unused] : kSqueezeCases) {
    SCOPED_TRACE(::testing::PrintToString(text));
    ShortText reply(text);
    NormalizeReply(reply);
    ShortText twoSteps(text);
    SqueezeStr(twoSteps);
    UpperStr(twoSteps);
    EXPECT_EQ(twoSteps, reply);
  }
}

TEST(ReplaceFirst, ReplacesTheFirstOccurrence) {
  struct Case {
    const char* newText;
    const char* oldText;
    const char* text;
    bool expectedResult;
    const char* expectedText;
  };
  const Case cases[] = {
      {"x", "", "abc", false, "abc"},  // an empty oldText is never found
      {"x", "z", "abc", false, "abc"},
      {"x", "b", "abcb", true, "axcb"},
      {"XY", "b", "abcb", true, "aXYcb"},
      {"", "b", "abcb", true, "acb"},
      {"b", "bc", "abcb", true, "abb"},
      {"New York", "NY", "NY City", true, "New York City"},
      {" ", "\t", "a\tb\t", true, "a b\t"},
      {"abc", "abc", "abc", true, "abc"},
      {"x", "abcd", "abc", false, "abc"},
      {"y", "x", "", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.oldText + "' by '" + c.newText +
                 "' in '" + c.text + "'");
    ShortText text(c.text, 31);
    // The new text comes before the old one. Both are plain strings, so swapping them would still
    // compile.
    EXPECT_EQ(c.expectedResult, ReplaceFirst(c.newText, c.oldText, text));
    EXPECT_EQ(c.expectedText, text);
  }
}

TEST(ReplaceFirst, CutsALongerResultToTheCapacity) {
  for (const std::size_t capacity : {31, 127, 255}) {
    SCOPED_TRACE(capacity);
    // The text is full from the start. Putting four characters for one makes it three too long, so
    // "34" and the final 'b' fall off and "12" remains.
    ShortText text(std::string(capacity - 2, 'a') + "#b", capacity);
    EXPECT_TRUE(ReplaceFirst("1234", "#", text));
    EXPECT_EQ(std::string(capacity - 2, 'a') + "12", text.str());
    EXPECT_EQ(capacity, text.capacity());
  }
  // A full text that does not re-create the pattern is replaced and cut.
  ShortText full(std::string(30, 'a') + "#", 31);
  EXPECT_TRUE(ReplaceFirst("xy", "#", full));
  EXPECT_EQ(std::string(30, 'a') + "x", full.str());
  // A full text whose replacement re-creates the pattern but is shorter.
  ShortText shrinking(std::string(29, 'a') + "##", 31);
  EXPECT_TRUE(ReplaceFirst("#", "##", shrinking));
  EXPECT_EQ(std::string(29, 'a') + "#", shrinking.str());
}

TEST(ReplaceFirst, TakesItsNewTextFromTheTextItself) {
  ShortText text("ab#", 31);
  // The new text is a view into the text being changed, so it has to be read before the characters
  // under it move or are overwritten.
  ReplaceFirst(text.view().substr(0, 2), "#", text);
  EXPECT_EQ("abab", text);
}

TEST(ReplaceFirst, OneCharacterOverwritesEvenInAFullText) {
  ShortText text(std::string(31, 'a'), 31);
  // The text is full and the new text begins with the old one, which would otherwise set off the
  // guard. An exchange of one character for one cannot lengthen the text, so it is carried out and
  // gives true.
  EXPECT_TRUE(ReplaceFirst("a", "a", text));
  EXPECT_EQ(std::string(31, 'a'), text.str());
  EXPECT_TRUE(ReplaceFirst("b", "a", text));
  EXPECT_EQ("b" + std::string(30, 'a'), text.str());
}

TEST(ReplaceFirst, ALoopThatRecreatesItsPatternEndsWithTheGuard) {
  for (const std::size_t capacity : {31, 127, 255}) {
    SCOPED_TRACE(capacity);
    ShortText text("a", capacity);
    std::size_t calls = 0;
    std::size_t lengthBeforeGuard = 0;
    for (;;) {
      // The length must be noted before each call, because the guard overwrites the text with its
      // message.
      lengthBeforeGuard = text.length();
      if (!ReplaceFirst("ab", "a", text)) {
        break;
      }
      ++calls;
      // Without this bound a guard that failed to act would leave the loop running forever.
      ASSERT_LE(calls, capacity);
    }
    EXPECT_EQ(capacity, lengthBeforeGuard);
    // Each call turns the first "a" into "ab" and adds one character. From length 1 a capacity of
    // 31 is reached after 30 calls, and the next one meets the guard and gives false.
    EXPECT_EQ(capacity - 1, calls);
    EXPECT_EQ("***programmer error***", text);
  }
}

// Words count from one, and a number below 1 or past the last word gives an empty text instead of
// an error. Leading blanks do not make an empty first word, so word 1 of this text is "alpha".
TEST(WordOfStr, TakesTheWordsOfTheSqueezedText) {
  const std::string text = " alpha\t beta ";
  const std::pair<int, const char*> cases[] = {
      {1, "alpha"}, {2, "beta"}, {0, ""}, {3, ""}, {-1, ""},
  };
  for (const auto& [n, expected] : cases) {
    SCOPED_TRACE(n);
    EXPECT_EQ(expected, WordOfStr(text, n));
  }
  EXPECT_EQ(" alpha\t beta ", text);
  const ShortText argument(text, 31);
  EXPECT_EQ("beta", WordOfStr(argument, 2));
  EXPECT_EQ(" alpha\t beta ", argument);
}

TEST(WordOfStr, GivesEmptyForEmptyOrBlankTexts) {
  const std::pair<const char*, int> cases[] = {
      {"", 1}, {" ", 1}, {"\t \t", 1}, {"a", 2}, {"a b", 3},
  };
  for (const auto& [text, n] : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(text)));
    EXPECT_EQ("", WordOfStr(text, n));
  }
  EXPECT_EQ("a", WordOfStr("a", 1));
  EXPECT_EQ("3", WordOfStr("*  BC\t3  Kiev", 3));
  EXPECT_EQ("*", WordOfStr("*  BC\t3  Kiev", 1));
}

TEST(StrToLong, SpelledNumbers) {
  // The accepted form is blanks, then at most one sign, then decimal digits or '$' with hex
  // digits, up to the very end; a trailing blank or a leading tab already spoils it. Failure gives
  // 0, which cannot be told from a real zero. A value out of range also gives 0 and is not
  // clamped. The negative side reaches one further: "-$80000000" is valid while "$80000000" is
  // not.
  const std::pair<const char*, std::int32_t> cases[] = {
      {" 42", 42},
      {"42 ", 0},
      {"-7", -7},
      {"$1f", 31},
      {"", 0},
      {"+", 0},
      {"4x", 0},
      {"0", 0},
      {"+12", 12},
      {"   -0012", -12},
      {"$FF", 255},
      {"-$10", -16},
      {"$", 0},
      {"-$", 0},
      {"$g", 0},
      {"1f", 0},
      {"\t5", 0},
      {"   ", 0},
      {"- 5", 0},
      {"+-5", 0},
      {"5 5", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", 0},
      {"-2147483649", 0},
      {"99999999999999999999999", 0},
      {"$7FFFFFFF", 2147483647},
      {"-$80000000", INT32_MIN},
      {"$80000000", 0},
      {"$FFFFFFFFF", 0},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(text)));
    EXPECT_EQ(expected, StrToLong(text));
  }
}

// Straightforward definitions, one character at a time, against which the
// operations are compared on random texts.
namespace plain {

bool IsBlankOrTab(char ch) {
  return ch == ' ' || ch == '\t';
}

// A left-to-right pass with a flag that starts set, so that leading blanks
// go; a tab counts as a blank; one trailing blank may remain and is removed.
std::string Squeeze(const std::string& text) {
  std::string result;
  bool previousBlank = true;
  for (const char ch : text) {
    // For " a\t b " the first blank is skipped, the tab after the 'a' gives one blank, the blank
    // behind it is skipped, and the last one is added and then popped, which leaves "a b".
    if (IsBlankOrTab(ch)) {
      if (!previousBlank) {
        result += ' ';
        previousBlank = true;
      }
    } else {
      result += ch;
      previousBlank = false;
    }
  }
  if (!result.empty() && result.back() == ' ') {
    result.pop_back();
  }
  return result;
}

std::string Collapse(const std::string& text) {
  std::string result;
  for (const char ch : text) {
    // A blank is dropped only behind another blank already in the result, so a leading one is
    // kept, and a tab is copied and lets the next blank in.
    if (ch == ' ' && !result.empty() && result.back() == ' ') {
      continue;
    }
    result += ch;
  }
  return result;
}

// Words between the single blanks of the squeezed text, found with
// CharPosFrom as the blanks are walked from the left.
std::string Word(const std::string& text, int n) {
  if (text.empty() || n < 1) {
    return {};
  }
  const std::string squeezed = Squeeze(text);
  if (squeezed.empty()) {
    return {};
  }
  // This is the one-based position where the current word starts. For word 2 of "alpha beta" the
  // blank is at 6, so it moves to 7.
  int begin = 1;
  for (int k = 1; k < n; ++k) {
    // Squeezed text does not end in a blank, so the place after a blank is still inside the text
    // and the start stays valid.
    const int blank = CharPosFrom(' ', begin, squeezed);
    if (blank < 0) {
      return {};
    }
    begin = blank + 1;
  }
  const int end = CharPosFrom(' ', begin, squeezed);
  // The last word has no blank behind it, so its stop is one past the text: 11 for "alpha beta",
  // which gives a length of 11 - 7 = 4.
  const int stop = end < 0 ? static_cast<int>(squeezed.size()) + 1 : end;
  return squeezed.substr(static_cast<std::size_t>(begin - 1),
                         static_cast<std::size_t>(stop - begin));
}

int CharPos(char ch, int start, const std::string& text) {
  if (start < 1 || text.empty() || start > static_cast<int>(text.size())) {
    return -1;
  }
  for (int i = start; i <= static_cast<int>(text.size()); ++i) {
    if (text[static_cast<std::size_t>(i - 1)] == ch) {
      return i;
    }
  }
  return -1;
}

int StrPos(std::string pattern, int start, const std::string& text) {
  pattern = pattern.substr(0, 31);
  if (pattern.empty() || text.empty() || start < 1 ||
      start >= static_cast<int>(text.size())) {
    return -1;
  }
  // The last start tried is where the pattern ends exactly at the end of the text: position 4 for
  // two characters in five. A pattern longer than what is left is not compared at all.
  for (int i = start; i + static_cast<int>(pattern.size()) - 1 <=
                      static_cast<int>(text.size());
       ++i) {
    if (text.compare(static_cast<std::size_t>(i - 1), pattern.size(),
                     pattern) == 0) {
      return i;
    }
  }
  return -1;
}

// Gives the result and sets `text`, with `capacity` the text's capacity.
bool Replace(const std::string& newText, const std::string& oldText,
             std::string& text, std::size_t capacity) {
  // An empty pattern has to be ruled out by hand, since std::string::find would report it at
  // offset 0.
  const std::size_t found =
      oldText.empty() ? std::string::npos : text.find(oldText);
  if (found == std::string::npos) {
    return false;
  }
  // This must come before the guard, or replacing "a" by "a" in a full text would be refused
  // although the length cannot change.
  if (newText.size() == 1 && oldText.size() == 1) {
    text[found] = newText[0];
    return true;
  }
  // In a full text the cut would hold the length, and a new text that begins with the old one
  // would be found again at the same place, so a caller looping until false would never stop. With
  // "ab" for "a" at capacity 31 this is the 31st call.
  if (text.size() == capacity && newText.size() >= oldText.size() &&
      newText.compare(0, oldText.size(), oldText) == 0) {
    text = "***programmer error***";
    return false;
  }
  // The new value is built completely from the old parts before it is assigned, so the offsets
  // still refer to the unchanged text.
  text = text.substr(0, found) + newText + text.substr(found + oldText.size());
  text.resize(Utf8CutSize(text, capacity));  // whole characters
  return true;
}

}  // namespace plain

// Random texts over characters that matter to blank handling and to the
// eight-at-a-time search: blanks, tabs, and bytes that share the blank's or
// the tab's low seven bits or differ from them by one bit.
std::string RandomText(std::mt19937& random, std::size_t maxLength) {
  // Four of the sixteen entries are blanks and two are tabs, so both turn up often. The length is
  // given because of the zero byte inside.
  static const std::string kAlphabet("  \t\t  ab\xa0\x89\0!\x08\x1f\x21\xe9",
                                     16);
  std::size_t length = random() % (maxLength + 1);
  // Many short texts and a few long ones.
  if (random() % 4 != 0) {
    length %= 20;
  }
  std::string text;
  // Runs make the long blank stretches that span eight-byte words.
  while (text.size() < length) {
    const char ch = kAlphabet[random() % kAlphabet.size()];
    // In about a third of the passes the run has 1 to 12 characters, otherwise 1 or 2.
    text.append(1 + random() % (random() % 3 == 0 ? 12 : 2), ch);
  }
  // The last run may go past the wanted length by up to eleven characters, which are cut off here.
  text.resize(length);
  return text;
}

TEST(SqueezeStr, MatchesThePlainDefinitionOnRandomTexts) {
  std::mt19937 random(2024);
  for (int round = 0; round < 20000; ++round) {
    const std::string text = RandomText(random, 600);
    SCOPED_TRACE(::testing::PrintToString(text));
    const std::string expected = plain::Squeeze(text);

    std::string line = text;
    SqueezeStr(line);
    ASSERT_EQ(expected, line);
    ASSERT_EQ(text == expected, IsSqueezed(text));

    for (const std::size_t capacity : {31, 127, 255}) {
      const ShortText stored(text, capacity);
      // The reference starts from the stored text because the cut happens first. Forty blanks and
      // an "a" at capacity 31 are stored as blanks alone and squeeze to nothing, whereas squeezing
      // first would give "a".
      const std::string storedExpected = plain::Squeeze(stored.str());
      ShortText squeezed = stored;
      SqueezeStr(squeezed);
      ASSERT_EQ(storedExpected, squeezed.str());

      ShortText reply = stored;
      NormalizeReply(reply);
      std::string upper = storedExpected;
      UpperStr(upper);
      ASSERT_EQ(upper, reply.str());

      ShortText collapsed = stored;
      CollapseBlanks(collapsed);
      ASSERT_EQ(plain::Collapse(stored.str()), collapsed.str());
    }
    // The range includes numbers that are invalid and, for short texts, numbers past the last
    // word, which must both give an empty text.
    for (int n = -1; n <= 6; ++n) {
      ASSERT_EQ(plain::Word(text, n), WordOfStr(text, n).str()) << n;
    }
  }
}

TEST(TextSearches, MatchThePlainDefinitionsOnRandomTexts) {
  std::mt19937 random(99);
  for (int round = 0; round < 5000; ++round) {
    const std::string text = RandomText(random, 60);
    std::string pattern = RandomText(random, 40);
    if (random() % 2 == 0 && !text.empty()) {
      // A pattern taken from the text, so that it is often found.
      const std::size_t from = random() % text.size();
      // The length runs from 0 to 39 and is clipped at the end of the text. Thus an empty pattern,
      // which is never found, and one above the limit of 31 can both occur.
      pattern = text.substr(from, random() % 40);
    }
    SCOPED_TRACE(::testing::PrintToString(text) + " " +
                 ::testing::PrintToString(pattern));
    const char ch = pattern.empty() ? ' ' : pattern[0];
    // The starts go one past the text on the right and two below the first position on the left,
    // so the range checks are compared as well.
    for (int start = -1; start <= static_cast<int>(text.size()) + 1; ++start) {
      ASSERT_EQ(plain::CharPos(ch, start, text), CharPosFrom(ch, start, text))
          << start;
      ASSERT_EQ(plain::StrPos(pattern, start, text),
                StrPosFrom(pattern, start, text))
          << start;
    }
  }
}

TEST(ReplaceFirst, MatchesThePlainDefinitionOnRandomTexts) {
  std::mt19937 random(5);
  for (int round = 0; round < 20000; ++round) {
    const std::size_t capacity =
        std::vector<std::size_t>{31, 127, 255}[round % 3];
    // Full texts often, so that the guard is met.
    std::string start = RandomText(random, capacity);
    if (random() % 3 == 0) {
      // A random text may be empty and add nothing, so the loop goes on until the capacity is
      // reached or passed, and the resize then makes it exact.
      while (start.size() < capacity) {
        start += RandomText(random, capacity);
      }
      start.resize(capacity);
    }
    std::string oldText = RandomText(random, 4);
    // Up to three characters are taken from the text itself, so that the pattern is often there to
    // replace; a length of 0 tests the empty pattern.
    if (random() % 2 == 0 && !start.empty()) {
      oldText = start.substr(random() % start.size(), random() % 4);
    }
    std::string newText = RandomText(random, 6);
    if (random() % 3 == 0) {
      // A new text that begins with the old one is what the guard looks for, so together with the
      // full texts above this makes it act.
      newText = oldText + newText;
    }
    SCOPED_TRACE(::testing::PrintToString(newText) + " for " +
                 ::testing::PrintToString(oldText) + " in " +
                 ::testing::PrintToString(start) + " capacity " +
                 std::to_string(capacity));
    // The start is at most as long as the capacity, so the ShortText stores it uncut and both
    // sides begin with the same content.
    std::string expected = start;
    const bool expectedResult =
        plain::Replace(newText, oldText, expected, capacity);
    ShortText text(start, capacity);
    ASSERT_EQ(expectedResult, ReplaceFirst(newText, oldText, text));
    ASSERT_EQ(expected, text.str());
    ASSERT_EQ(capacity, text.capacity());
  }
}

TEST(IsAllDigits, NeedsDigitsOnly) {
  // The ':' and '/' are the neighbours of '9' and '0' and catch a range test that is off by one. A
  // sign or a blank also makes the answer false, and so does an empty text.
  const std::pair<const char*, bool> cases[] = {
      {"", false},   {"0", true},   {"007", true}, {"12a", false},
      {" 1", false}, {"-1", false}, {"+1", false}, {"3:", false},
      {"9", true},   {"/", false},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(expected, IsAllDigits(text));
  }
}

TEST(CountWords, CountsAsSqueezed) {
  // Only blanks and tabs separate words, so "3:games.pgn" is one. Blanks at the ends add no empty
  // words: " a  b " has two.
  const std::pair<const char*, int> cases[] = {
      {"", 0},      {"   ", 0},         {"\t \t", 0},
      {"a", 1},     {" a  b ", 2},      {"a\tb", 2},
      {"1 2 3", 3}, {"3:games.pgn", 1}, {"  3 x\t", 2},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(expected, CountWords(text));
  }
}

TEST(CompareNoCase, UpperCasesASCIILettersOnly) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // When one text is the beginning of the other, the shorter one comes first. Folding to small
  // letters instead of capitals would turn the '[' row round, since '[' lies between the two
  // ranges. Read as a signed char, \x80 would be negative and sort before 'a'.
  const Case cases[] = {
      {"SiteTab.txt", "sitetab.txt", 0},
      {"", "", 0},
      {"a", "b", -1},
      {"B", "a", 1},
      {"ab", "abc", -1},
      {"abc", "AB", 1},
      {"", "a", -1},
      {"[", "a", 1},  // 'a' compares as 'A', below '['
      {"trial.txt", "dir/trial.txt", 1},
      {"\xe9", "\xc9", 1},  // no case beyond ASCII
      {"a", "\x80", -1},    // bytes compare unsigned
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(c.expected, CompareNoCase(c.a, c.b));
  }
}

}  // namespace
}  // namespace tagmend
