/*
 * Checks how a replace or substitution entry changes a quoted value. A value is copied to a work
 * text of limited capacity, the rule edits it there, and if something changed, the text is tidied,
 * printed and stored back. The helpers for delimiters, capacity, tidying and headings are tested
 * on their own, the rules through tables and at the capacity limit. A random test compares the
 * anywhere replacement with a simple repetition of ReplaceFirst, which serves as the reference
 * where it does not feed on its own output.
 */
#include "review/replace_rules.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "review/mask_patterns.h"
#include "support/text_utils.h"
#include "test_support.h"

namespace tagmend {
namespace {

using testing::FatalMessageOf;
using testing::Quoted;

// One rule applied to one quoted value, as the review applies it.
struct RuleCase {
  const char* from;
  const char* to;
  // 1 replaces whole words only and is shown as >; 0 replaces the text anywhere and is shown as a
  // colon.
  int separator;
  const char* before;  // unquoted
  const char* after;   // unquoted; equal to `before` when nothing changed
  bool changed;
};

// Each case gets its own console and context, so no output or state passes to the next. The flag
// starts as false and must therefore end equal to the returned value.
void CheckRuleCases(Rule rule, const RuleCase* begin, const RuleCase* end) {
  for (const RuleCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(std::string(c->from) + (c->separator ? " > " : " : ") + c->to +
                 " on " + c->before);
    testing::ConsoleHarness harness;
    RuleContext context;
    context.fromText = c->from;
    context.toText = c->to;
    context.separator = static_cast<std::uint8_t>(c->separator);
    std::string value = Quoted(c->before);
    bool fieldChanged = false;
    EXPECT_EQ(c->changed, ApplyRuleToValue(harness.console, rule, value,
                                           fieldChanged, context));
    EXPECT_EQ(c->changed, fieldChanged);
    EXPECT_EQ(Quoted(c->after), value);
    EXPECT_EQ(c->changed ? " " + Quoted(c->after) + "\n" : "",
              harness.Output());
  }
}

TEST(DelimitedStr, DelimiterClassesOnBothSides) {
  // The delimiters are not simply all punctuation: [, \, _ and ` do not bound a word, while {, |,
  // ~ and 0x7F do. Tab, the zero byte and the tested bytes from 0x80 up do not bound either.
  const std::pair<unsigned char, bool> bytes[] = {
      {0x1F, false}, {' ', true},   {'!', true},   {'"', true},   {'\'', true},
      {',', true},   {'-', true},   {'.', true},   {'/', true},   {'0', false},
      {'9', false},  {':', true},   {';', true},   {'?', true},   {'@', true},
      {'A', false},  {'Z', false},  {'[', false},  {'\\', false}, {'_', false},
      {'`', false},  {'a', false},  {'z', false},  {'{', true},   {'|', true},
      {'~', true},   {0x7F, true},  {0x80, false}, {0xE9, false}, {0xFF, false},
      {0x00, false}, {'\t', false},
  };
  for (const auto& [byte, bounds] : bytes) {
    SCOPED_TRACE(static_cast<int>(byte));
    // Built with a count, so that the zero byte gives a string of one character and not an empty
    // one.
    const std::string ch(1, static_cast<char>(byte));
    // An end of the text bounds as well, so the first two lines each test one side alone.
    EXPECT_EQ(bounds, DelimitedStr("GER" + ch, 1, 3));
    EXPECT_EQ(bounds, DelimitedStr(ch + "GER", 2, 3));
    EXPECT_EQ(bounds, DelimitedStr(ch + "GER" + ch, 2, 3));
  }
}

TEST(DelimitedStr, EndsOfTheTextBound) {
  EXPECT_TRUE(DelimitedStr("GER", 1, 3));
  EXPECT_TRUE(DelimitedStr("Berlin GER", 8, 3));
  EXPECT_FALSE(DelimitedStr("GERONA", 1, 3));
  EXPECT_FALSE(DelimitedStr("BGER", 2, 3));
}

TEST(DelimitedStr, SpanPastTheEndIsFatal) {
  // Characters 5 to 7 go past the 6 of Berlin; 4 to 6 end exactly at its end.
  EXPECT_EQ("DelimitedStr prog err.1",
            FatalMessageOf([] { DelimitedStr("Berlin", 5, 3); }));
  EXPECT_EQ("", FatalMessageOf([] { DelimitedStr("Berlin", 4, 3); }));
}

TEST(ReplaceRule, WholeWordsAndAnywhere) {
  // With ab : ba, aabb becomes abab, then baab, then baba: the second and third steps join an
  // inserted character with one of the value. The ab left in baba is made of inserted text alone,
  // so the rule stops. An emptied value ends as a question mark, because tidying fills an empty
  // pair of quotes.
  const RuleCase cases[] = {
      {"GER", "Germany", 1, "Berlin GER", "Berlin Germany", true},
      {"GER", "Germany", 1, "GERONA", "GERONA", false},
      {"GER", "Germany", 0, "GERONA", "GermanyONA", true},
      {"ger", "Germany", 1, "Berlin GER", "Berlin GER", false},
      {"ger", "Germany", 0, "Berlin GER", "Berlin GER", false},
      {"GER", "", 1, "Berlin GER", "Berlin", true},
      {"GER", "", 1, "GER", "?", true},
      {"GER", "Germany", 1, "GER-GER_GER", "Germany-GER_GER", true},
      {"GER", "Germany", 1, "GER/GER", "Germany/Germany", true},
      {"GER", "Germany", 0, "GER/GER_GER", "Germany/Germany_Germany", true},
      {"aa", "a", 0, "aaaa", "a", true},
      {"aa", "a", 1, "aaaa", "aaaa", false},
      {"Berlin GER", "Berlin", 1, "Berlin GER Open", "Berlin Open", true},
      // A replacement equal to the old text is still a replacement.
      {"GER", "GER", 1, "Berlin GER", "Berlin GER", true},
      {"GER", "GER", 0, "Berlin GER", "Berlin GER", true},
      {"R", "R", 0, "Berlin GER", "Berlin GER", true},
      // Occurrences that a replacement creates with characters of the
      // value are replaced too; one made only of inserted text is not.
      {"ab", "b", 0, "aaab", "b", true},
      {"ab", "ba", 0, "aabb", "baba", true},
      {"St.", "Saint", 0, "St. St.", "Saint Saint", true},
      // A new text that holds the old one is not searched again.
      {"Hague NED", "The Hague NED", 1, "Hague NED", "The Hague NED", true},
      {"Hague NED", "The Hague NED", 1, "The Hague NED", "The The Hague NED",
       true},
      {"Hague NED", "The Hague NED", 0, "The Hague NED", "The The Hague NED",
       true},
      {"Belgrad", "Belgrade", 0, "Belgrad", "Belgrade", true},
      {"Belgrad", "Belgrade", 0, "Belgrade", "Belgradee", true},
      {"Belgrad", "Belgrade", 1, "Belgrade", "Belgrade", false},
      {"GER", "West GER", 1, "Bonn GER GER", "Bonn West GER West GER", true},
      {"a", "ab", 0, "aaa", "ababab", true},
      {"A", "B A", 1, "A", "B A", true},
  };
  CheckRuleCases(&ReplaceRule, std::begin(cases), std::end(cases));
}

TEST(ReplaceRule, GrowingTextEndsAtTheRunawayGuard) {
  // Every a of the value grows by one; the work text fills up at 127 and
  // the next replacement meets the guard.
  testing::ConsoleHarness harness;
  RuleContext context;
  context.fromText = "a";
  context.toText = "ab";
  context.separator = 0;
  // With its quotes the value has 102 characters, so 25 replacements fill the 127 and the 26th
  // meets the guard.
  std::string value = Quoted(std::string(100, 'a'));
  bool fieldChanged = false;
  EXPECT_TRUE(ApplyRuleToValue(harness.console, &ReplaceRule, value,
                               fieldChanged, context));
  // Replacements came before the guard, so the call still counts as a change and the error text is
  // stored. It has no quotes for tidying to work on.
  EXPECT_EQ("***programmer error***", value);
  EXPECT_EQ(" ***programmer error***\n", harness.Output());
}

TEST(ReplaceRule, RunawayOnTheFirstCallIsNoChange) {
  testing::ConsoleHarness harness;
  RuleContext context;
  context.fromText = "a";
  context.toText = "ab";
  context.separator = 0;
  // The value is full from the start, with 1 + 1 + 124 + 1 = 127 characters, so the guard is met
  // before anything was replaced and the error text must not reach the value.
  const std::string full = Quoted("a" + std::string(124, 'b'));
  ASSERT_EQ(kWorkTextCapacity, full.size());
  std::string value = full;
  bool fieldChanged = false;
  EXPECT_FALSE(ApplyRuleToValue(harness.console, &ReplaceRule, value,
                                fieldChanged, context));
  EXPECT_EQ(full, value);
  EXPECT_FALSE(fieldChanged);
  EXPECT_EQ("", harness.Output());
}

// The repetition of ReplaceFirst as the anywhere rule is defined without
// its own-output rule, noting whether it ever replaced an occurrence made
// only of characters that it had inserted itself.
struct PlainRepetition {
  ShortText text;
  bool changed = false;
  bool fedOnItself = false;
  // Set when 20000 steps did not end the repetition, as with a new text equal to the old.
  bool endless = false;
};

PlainRepetition RepeatReplaceFirst(const std::string& newText,
                                   const std::string& oldText,
                                   const std::string& start) {
  PlainRepetition plain{ShortText(start, kWorkTextCapacity)};
  // Holds one mark for each character of the text: 0 for a character of the value, 1 for an
  // inserted one.
  std::string inserted(start.size(), '\0');
  for (int steps = 0;; ++steps) {
    if (steps == 20000) {
      plain.endless = true;
      return plain;
    }
    // ReplaceFirst does not tell where it replaced, so the place is looked up before the call
    // changes the text.
    const std::size_t found = plain.text.str().find(oldText);
    // The test for npos must come first, as compare throws for a position past the end. The old
    // text must not be empty, or it would count as inserted at once.
    if (found != std::string::npos &&
        inserted.compare(found, oldText.size(),
                         std::string(oldText.size(), '\1')) == 0) {
      plain.fedOnItself = true;
    }
    if (!ReplaceFirst(newText, oldText, plain.text)) {
      return plain;
    }
    plain.changed = true;
    // The marks get the same edit as the text: for ab : b on aab, 000 becomes 01. The resize then
    // drops the marks of characters cut off at the capacity.
    inserted.replace(found, oldText.size(), newText.size(), '\1');
    inserted.resize(plain.text.length());
  }
}

// On many generated texts and entries: a Replace always ends, and wherever
// the plain repetition ends by itself without replacing an occurrence of
// its own inserted text, the result is the plain one.
TEST(ReplaceRule, AnywhereKeepsEveryResultThatDoesNotFeedOnItself) {
  std::mt19937 random(20240607);
  const std::string alphabet = "ab\"";
  // The maximum comes first: make(3, 1) gives one to three characters. Three letters to pick from
  // make occurrences frequent.
  const auto make = [&](std::size_t maxLength, std::size_t minLength) {
    std::uniform_int_distribution<std::size_t> length(minLength, maxLength);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string text(length(random), ' ');
    for (char& ch : text) {
      ch = alphabet[pick(random)];
    }
    return text;
  };
  int kept = 0;
  int fed = 0;
  for (int round = 0; round < 5000; ++round) {
    const std::string oldText = make(3, 1);
    const std::string newText = make(4, 0);
    std::string start = make(12, 0);
    // Every 50th text has 120 to 132 characters, on both sides of the 127 that fit.
    if (round % 50 == 0) {
      start = std::string(120, 'a') + start;  // near the capacity
    }
    const PlainRepetition plain = RepeatReplaceFirst(newText, oldText, start);
    RuleContext context;
    context.fromText = oldText;
    context.toText = newText;
    context.separator = 0;
    context.workText = start;
    const bool changed = ReplaceRule(context);
    SCOPED_TRACE(oldText + " : " + newText + " on " + start);
    // Here the repetition is no reference for the result. The round still shows that the rule
    // comes to an end, and equal texts must leave the value as it was.
    if (plain.fedOnItself || plain.endless) {
      ++fed;
      // Never more replacements than the value has characters, and never
      // an occurrence of its own text: a new text equal to the old leaves
      // the value as it was.
      if (newText == oldText) {
        EXPECT_EQ(ShortText(start, kWorkTextCapacity), context.workText);
      }
      continue;
    }
    ++kept;
    EXPECT_EQ(plain.changed, changed);
    EXPECT_EQ(plain.text, context.workText);
  }
  // Both kinds of round must occur often enough for the comparison to mean something.
  EXPECT_GT(kept, 2000);
  EXPECT_GT(fed, 100);
}

TEST(ReplaceRule, WholeWordsNeverFeedOnTheirOwnText) {
  // The design's search resumes one character after an occurrence and so
  // would find these words again in what it inserted, until the work text
  // is full.
  const RuleCase cases[] = {
      {"A", "B A", 1, "A A", "B A B A", true},
      {"GER", "GER GER", 1, "GER", "GER GER", true},
      {"NED", "The NED NED", 1, "x NED y", "x The NED NED y", true},
  };
  CheckRuleCases(&ReplaceRule, std::begin(cases), std::end(cases));
}

TEST(SubstituteRule, DropsTheRestFromTheFirstWholeWord) {
  // Moscowa is passed over because an a follows the word; the Moscow after it is replaced and the
  // rest of the value goes. A new text that brings its own closing quote does not end up with two.
  const RuleCase cases[] = {
      {"Moscow", "Moscow URS", 1, "Moscow Central Club", "Moscow URS", true},
      {"Moscow", "Moscow URS", 0, "Moscow Central Club", "Moscow URS", true},
      {"Moscow", "Moscow URS", 1, "Moscowa Moscow Club", "Moscowa Moscow URS",
       true},
      {"Moscow", "Moscow URS", 1, "Moscowa", "Moscowa", false},
      {"Club", "", 1, "Moscow Club", "Moscow", true},
      {"Moscow", "", 1, "Moscow Club", "?", true},
      {"Moscow", "URS\"", 1, "Moscow Club", "URS", true},
      {"moscow", "URS", 1, "Moscow Club", "Moscow Club", false},
  };
  CheckRuleCases(&SubstituteRule, std::begin(cases), std::end(cases));
}

TEST(SubstituteRule, NoQuoteBeyondTheCapacity) {
  RuleContext context;
  context.fromText = "GER";
  context.toText = std::string(31, 'x');
  // The quote, 95 b and the blank take 97 characters, which leaves 30 for the 31 x and none for
  // the closing quote.
  context.workText = Quoted(std::string(95, 'b') + " GER");
  ASSERT_EQ(101u, context.workText.length());
  EXPECT_TRUE(SubstituteRule(context));
  EXPECT_EQ("\"" + std::string(95, 'b') + " " + std::string(30, 'x'),
            context.workText);

  // Two b fewer: 95 + 31 = 126, so the closing quote just fits as character 127.
  context.workText = Quoted(std::string(93, 'b') + " GER");
  EXPECT_TRUE(SubstituteRule(context));
  EXPECT_EQ("\"" + std::string(93, 'b') + " " + std::string(31, 'x') + "\"",
            context.workText);
}

TEST(WorkTextCapacity, ValuesUpTo127KeepTheDesignedCapacity) {
  // Above 127 the capacity is the length plus 127, so it jumps from 127 to 255 at a length of 128.
  const std::pair<std::size_t, std::size_t> cases[] = {
      {0, 127}, {2, 127}, {127, 127}, {128, 255}, {150, 277}, {1000, 1127}};
  for (const auto& [length, capacity] : cases) {
    SCOPED_TRACE(length);
    EXPECT_EQ(capacity, WorkTextCapacity(length));
  }
}

TEST(ApplyRuleToValue, LongValueIsKeptWhole) {
  const std::string tail(144, 'x');
  const struct {
    const char* name;
    const char* from;
    const char* to;
    int separator;
    std::string before;
    std::string after;
  } cases[] = {
      {"a rule that lengthens it", "GER", "Germany", 1, "GER " + tail,
       "Germany " + tail},
      {"a rule that shortens it", "Germany", "GER", 0, "Germany " + tail,
       "GER " + tail},
      {"a substitution", "GER", "West", 1, "GER " + tail, "West"},
      {"a pattern rule", "AAA", "(AAA)", 1, tail + " GER", tail + " (GER)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ConsoleHarness harness;
    RuleContext context;
    context.fromText = c.from;
    context.toText = c.to;
    context.separator = static_cast<std::uint8_t>(c.separator);
    std::string value = Quoted(c.before);
    ASSERT_LT(kWorkTextCapacity, value.size());
    bool fieldChanged = false;
    // The name also selects the rule, so a renamed case would fall through to ReplaceRule. The
    // string_view makes == compare the characters and not the pointers.
    const Rule rule =
        std::string_view(c.name) == "a substitution"   ? &SubstituteRule
        : std::string_view(c.name) == "a pattern rule" ? &PatternRule
                                                       : &ReplaceRule;
    EXPECT_TRUE(
        ApplyRuleToValue(harness.console, rule, value, fieldChanged, context));
    EXPECT_EQ(Quoted(c.after), value);
    EXPECT_EQ(" " + Quoted(c.after) + "\n", harness.Output());
  }
}

TEST(ApplyRuleToValue, LongValueGrownByMoreThan127IsCut) {
  // Each x of a value of 150 characters grows by three; the work text holds
  // 150 + 127 characters and keeps the first of them.
  testing::ConsoleHarness harness;
  RuleContext context;
  context.fromText = "x";
  context.toText = "yyyy";
  context.separator = 0;
  std::string value = Quoted(std::string(148, 'x'));
  bool fieldChanged = false;
  EXPECT_TRUE(ApplyRuleToValue(harness.console, &ReplaceRule, value,
                               fieldChanged, context));
  // The opening quote and 276 y fill the 277 characters. They come from the first 69 x; the rest
  // and the closing quote are cut.
  EXPECT_EQ("\"" + std::string(276, 'y'), value);
}

TEST(ApplyRuleToValue, QuestionMarkOfAFullTextIsCut) {
  // Found by the rules fuzz target: fifteen a, each grown by seven, fill the
  // work text exactly; tidying then turns the first pair of double quotes
  // into a quoted question mark, and the text keeps its first 127
  // characters, so the closing quote goes.
  const std::string piece = "ce\xff\x89\"\"\023a";
  testing::ConsoleHarness harness;
  RuleContext context;
  context.fromText = "a";
  context.toText = piece;
  context.separator = 0;
  // Fifteen a in 22 characters with the quotes: 22 + 15 * 7 = 127. The a after \023 is a character
  // of its own, since an octal escape ends after three digits.
  std::string value = Quoted("a{ aaaaaaaai \023aaaaaa");
  bool fieldChanged = false;
  EXPECT_TRUE(ApplyRuleToValue(harness.console, &ReplaceRule, value,
                               fieldChanged, context));
  // The question mark adds one character, so the closing quote would be number 128. What is built
  // here has 1 + 9 + 2 + 64 + 3 + 48 = 127.
  std::string expected = "\"ce\xff\x89\"?\"\023a{ ";
  for (int i = 0; i < 8; ++i) {
    expected += piece;
  }
  expected += "i \023";
  for (int i = 0; i < 6; ++i) {
    expected += piece;
  }
  EXPECT_EQ(expected.substr(0, kWorkTextCapacity), value);
  EXPECT_NE('"', value.back());
}

TEST(ApplyRuleToValue, NoChangeKeepsTheValueAndTheFlag) {
  testing::ConsoleHarness harness;
  RuleContext context;
  context.fromText = "GER";
  context.toText = "Germany";
  std::string value = Quoted("Berlin  ");  // not tidy, and left so
  // Starts as true to show that a rule without effect does not clear the mark of an earlier
  // change.
  bool fieldChanged = true;
  EXPECT_FALSE(ApplyRuleToValue(harness.console, &ReplaceRule, value,
                                fieldChanged, context));
  EXPECT_EQ(Quoted("Berlin  "), value);
  EXPECT_TRUE(fieldChanged);
  EXPECT_FALSE(context.anyProposal);
}

TEST(TidyValue, BlanksInsideTheQuotesAndEmptyValues) {
  // Blanks next to a quote go first and empty pairs are filled afterwards: "a" "b" becomes "a""b",
  // and the pair in the middle then gets the question mark. This is also why a value of one blank
  // ends as a question mark.
  const std::pair<const char*, const char*> cases[] = {
      {"\" Berlin \"", "\"Berlin\""},
      {"\"Berlin  GER\"", "\"Berlin GER\""},
      {"\"\t Berlin\"", "\"Berlin\""},
      {"\"\"", "\"?\""},
      {"\" \"", "\"?\""},
      {"\"a\" \"b\"", "\"a\"?\"b\""},
      {"\"Berlin\"", "\"Berlin\""},
      {"***programmer error***", "***programmer error***"},
  };
  for (const auto& [before, after] : cases) {
    SCOPED_TRACE(before);
    ShortText text(before, kWorkTextCapacity);
    TidyValue(text);
    EXPECT_EQ(after, text);
  }
}

TEST(ProposeValue, ShowsAndStoresTheTidiedValue) {
  testing::ConsoleHarness harness;
  RuleContext context;
  context.workText = "\"Berlin \"";
  std::string value = "\"old\"";
  ProposeValue(harness.console, value, context);
  EXPECT_EQ("\"Berlin\"", value);
  EXPECT_TRUE(context.anyProposal);
  EXPECT_EQ(" \"Berlin\"\n", harness.Output());

  // Silent stops the printing but not the storing. The harness keeps earlier output, so the
  // unchanged line below shows that nothing was added.
  context.silent = true;
  context.workText = "\"\"";
  ProposeValue(harness.console, value, context);
  EXPECT_EQ("\"?\"", value);
  EXPECT_EQ(" \"Berlin\"\n", harness.Output());
}

TEST(RuleHeading, NamesTheEntry) {
  // A missing new text is shown as an empty pair of quotes, and blanks inside a text are kept. The
  // last number is the separator, 1 for > and 0 for a colon.
  const std::pair<ChangeEntry, const char*> cases[] = {
      {{"Berlin GER", "Berlin", SectionKind::SiteReplace, 1},
       " 'Berlin GER' > 'Berlin'  (Site Replace)"},
      {{"GER", std::nullopt, SectionKind::SiteEventReplace, 0},
       " 'GER' : ''  (S/E Replace)"},
      {{"n.n", std::nullopt, SectionKind::RoundDrop, 1},
       " 'n.n' > ''  (Round Drop)"},
      {{"Open ", " ", SectionKind::EventSubstitution, 1},
       " 'Open ' > ' '  (Event Substitution)"},
      {{"a", "b", SectionKind::UnknownSection, 1},
       " 'a' > 'b'  (***maxout***)"},
  };
  for (const auto& [entry, heading] : cases) {
    SCOPED_TRACE(heading);
    EXPECT_EQ(heading, RuleHeading(entry));
  }
}

}  // namespace
}  // namespace tagmend
