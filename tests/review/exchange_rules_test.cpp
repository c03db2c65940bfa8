/*
 * Checks two review rules on quoted values: one moves a leading prefix to the end, the other turns
 * a round that fits a pattern into a question mark. The tables go through ApplyRuleToValue, with a
 * new console and context for each case, so that the result, the returned flag and the printed
 * line are checked together. Two exchange tests call the rule alone, to show the work text before
 * it is tidied.
 */
#include "review/exchange_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace tagmend {
namespace {

using testing::Quoted;

struct RuleCase {
  const char* from;
  // For the exchange rule, 1 asks for a delimiter after the prefix, so GERBerlin stays as it is; 0
  // takes the prefix without one.
  int separator;
  const char* before;  // unquoted
  const char* after;
  bool changed;
};

void CheckRuleCases(Rule rule, const RuleCase* begin, const RuleCase* end) {
  for (const RuleCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(std::string(c->from) + (c->separator ? " > " : " : ") + "on " +
                 c->before);
    testing::ConsoleHarness harness;
    RuleContext context;
    context.fromText = c->from;
    context.separator = static_cast<std::uint8_t>(c->separator);
    std::string value = Quoted(c->before);
    bool fieldChanged = false;
    EXPECT_EQ(c->changed, ApplyRuleToValue(harness.console, rule, value,
                                           fieldChanged, context));
    EXPECT_EQ(Quoted(c->after), value);
    EXPECT_EQ(c->changed ? " " + Quoted(c->after) + "\n" : "",
              harness.Output());
    EXPECT_EQ(c->from, context.fromText);  // rules never change the entry
  }
}

TEST(ExchangeRule, MovesTheLeadingPrefixToTheEnd) {
  const RuleCase cases[] = {
      {"GER", 1, "GER Berlin", "Berlin GER", true},
      {"GER", 1, "GERBerlin", "GERBerlin", false},
      {"GER", 0, "GER Berlin", "Berlin GER", true},
      {"GER", 0, "GERBerlin", "Berlin GER", true},
      {"GER", 1, "GER", "GER", false},
      {"GER", 0, "GER", "GER", false},
      {"GER", 1, "Berlin GER", "Berlin GER", false},
      {"ger", 1, "GER Berlin", "GER Berlin", false},
      {"Rio de", 1, "Rio de Janeiro", "Janeiro Rio de", true},
  };
  CheckRuleCases(&ExchangeRule, std::begin(cases), std::end(cases));
}

TEST(ExchangeRule, ValueWithoutQuotesGetsThem) {
  RuleContext context;
  context.fromText = "GER";
  context.workText = "GER Berlin";
  EXPECT_TRUE(ExchangeRule(context));
  EXPECT_EQ("\" Berlin GER\"", context.workText);  // tidied when proposed
}

TEST(ExchangeRule, KeepsTheFirst127Characters) {
  RuleContext context;
  context.fromText = "GER";
  context.workText = Quoted("GER " + std::string(121, 'x'));
  ASSERT_EQ(127u, context.workText.length());
  EXPECT_TRUE(ExchangeRule(context));
  // The input has 1 + 4 + 121 + 1 = 127 characters. The blank after GER stays in front and a new
  // one comes before GER, so the closing quote would be character 128 and is cut.
  EXPECT_EQ("\" " + std::string(121, 'x') + " GER", context.workText);
}

TEST(RoundDropRule, PatternAnywhereDropsTheRound) {
  const RuleCase cases[] = {
      {"n", 1, "1", "?", true},
      {"n", 1, "12.3", "?", true},
      {"n", 1, "?", "?", false},
      {"n", 1, "-", "-", false},
      {"n.n", 1, "1.2", "?", true},
      {"n.n", 1, "3", "3", false},
      {"n.n", 1, "Round 1.2a", "?", true},  // no whole-word test
      {"a", 1, "1", "1", false},
  };
  CheckRuleCases(&RoundDropRule, std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace tagmend
