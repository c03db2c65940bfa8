/*
 * Runs one change-table entry against one game. The section kind selects a rule from a table by
 * number, and the kind's catalogue row selects the working values that rule is tried on.
 * StartEntry has to load the context first, because the rules take the entry's texts from it. Each
 * value is copied out of the game, edited through the shared context and written back only if it
 * differs.
 */
#include "review/rule_kinds.h"

#include <array>
#include <string>
#include <string_view>

#include "review/exchange_rules.h"
#include "review/mask_patterns.h"

namespace tagmend {

namespace {

// The rule of each kind 1 to 12, by kind number; the catalogue row of the
// kind says which values it tries. Row 0 is never used.
const std::array<Rule, 13> kKindRules = {{
    nullptr,
    &ReplaceRule,
    &ReplaceRule,
    &ReplaceRule,
    &SubstituteRule,
    &SubstituteRule,
    &SubstituteRule,
    &PatternRule,
    &PatternRule,
    &PatternRule,
    &ExchangeRule,
    &PatternRule,
    &RoundDropRule,
}};

// Applies `rule` to the working value `which` of `game` through a copy, and
// stores a changed value in the table's value pool.
bool ApplyRuleToGame(Console& console, Rule rule, GameRef game,
                     HeaderValue which, bool& fieldChanged,
                     RuleContext& context) {
  // A reference to the context's buffer, so ApplyRuleToValue leaves its result here and one string
  // serves game after game.
  std::string& value = context.workValue;
  value.assign(game.Value(which));
  if (!ApplyRuleToValue(console, rule, value, fieldChanged, context)) {
    return false;
  }
  // A rule may report a match yet leave the same text, as when `toText` equals `fromText`; that
  // still counts as matched but stores nothing.
  if (value != game.Value(which)) {
    game.SetValue(which, value);
  }
  return true;
}

}  // namespace

void StartEntry(const ChangeEntry& entry, RuleContext& context) {
  context.fromText = entry.fromText;
  // A missing `toText` overwrites the previous entry's text with an empty one.
  context.toText =
      entry.toText ? std::string_view(*entry.toText) : std::string_view();
  context.separator = entry.separator;
  context.siteChanged = false;
  context.eventChanged = false;
  context.roundChanged = false;
  context.anyProposal = false;
}

Rule KindRule(SectionKind kind) {
  // Kind 0 yields the null row 0, while 13 is already past the table's end.
  const auto number = static_cast<std::size_t>(kind);
  return number >= 1 && number < kKindRules.size() ? kKindRules[number]
                                                   : nullptr;
}

std::optional<bool> TryEntryOnGame(Console& console, SectionKind kind,
                                   GameRef game, RuleContext& context) {
  const auto number = static_cast<std::size_t>(kind);
  // Checked before the table is indexed and the catalogue row is looked up.
  if (number < 1 || number >= kKindRules.size()) {
    return std::nullopt;
  }
  const Rule rule = kKindRules[number];
  bool matched = false;
  switch (FindCatalogueRow(kind).fields) {
    case SectionFields::None:
      // No value was tried, which callers can tell from false, a rule that ran without matching.
      return std::nullopt;
    case SectionFields::Site:
      matched = ApplyRuleToGame(console, rule, game, HeaderValue::WorkSite,
                                context.siteChanged, context);
      break;
    case SectionFields::Event:
      matched = ApplyRuleToGame(console, rule, game, HeaderValue::WorkEvent,
                                context.eventChanged, context);
      break;
    case SectionFields::SiteThenEvent: {
      // Both values are always tried.
      const bool site =
          ApplyRuleToGame(console, rule, game, HeaderValue::WorkSite,
                          context.siteChanged, context);
      const bool event =
          ApplyRuleToGame(console, rule, game, HeaderValue::WorkEvent,
                          context.eventChanged, context);
      // Joined only after both calls: `||` directly between them would skip the event whenever the
      // site matched.
      matched = site || event;
      break;
    }
    case SectionFields::Round:
      matched = ApplyRuleToGame(console, rule, game, HeaderValue::WorkRound,
                                context.roundChanged, context);
      break;
  }
  return matched;
}

}  // namespace tagmend
