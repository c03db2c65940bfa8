#include "review/rule_kinds.h"

#include <array>
#include <string>
#include <string_view>

#include "review/exchange_rules.h"
#include "review/mask_patterns.h"

namespace tagmend {

namespace {

// The working values a kind tries, in this order: the Site, then the Event,
// or the Round alone.
enum class Fields { Site, Event, SiteThenEvent, Round };

struct KindRow {
  Rule rule;
  Fields fields;
};

// Rows 1 to 12, by kind number; row 0 is never used.
const std::array<KindRow, 13> kKindTable = {{
    {nullptr, Fields::Site},
    {&ReplaceRule, Fields::Site},
    {&ReplaceRule, Fields::Event},
    {&ReplaceRule, Fields::SiteThenEvent},
    {&SubstituteRule, Fields::Site},
    {&SubstituteRule, Fields::Event},
    {&SubstituteRule, Fields::SiteThenEvent},
    {&PatternRule, Fields::Site},
    {&PatternRule, Fields::Event},
    {&PatternRule, Fields::SiteThenEvent},
    {&ExchangeRule, Fields::Site},
    {&PatternRule, Fields::Round},
    {&RoundDropRule, Fields::Round},
}};

// Applies `rule` to the working value `which` of `game` through a copy, and
// stores a changed value in the table's value pool.
bool ApplyRuleToGame(Console& console, Rule rule, GameTable& games,
                     GameRecord& game, HeaderValue which, bool& fieldChanged,
                     RuleContext& context) {
  std::string& value = context.workValue;
  value.assign(games.Value(game, which));
  if (!ApplyRuleToValue(console, rule, value, fieldChanged, context)) {
    return false;
  }
  if (value != games.Value(game, which)) {
    games.SetValue(game, which, value);
  }
  return true;
}

}  // namespace

std::optional<bool> TryEntryOnGame(Console& console, const ChangeEntry& entry,
                                   GameTable& games, GameRecord& game,
                                   RuleContext& context) {
  context.fromText = entry.fromText;
  // Read through a view, so that no text is built for every game.
  context.toText =
      entry.toText ? std::string_view(*entry.toText) : std::string_view();
  context.separator = entry.separator;
  const auto kind = static_cast<std::size_t>(entry.kind);
  if (kind < 1 || kind >= kKindTable.size()) {
    return std::nullopt;
  }
  const KindRow& row = kKindTable[kind];
  bool matched = false;
  switch (row.fields) {
    case Fields::Site:
      matched =
          ApplyRuleToGame(console, row.rule, games, game, HeaderValue::WorkSite,
                          context.siteChanged, context);
      break;
    case Fields::Event:
      matched = ApplyRuleToGame(console, row.rule, games, game,
                                HeaderValue::WorkEvent, context.eventChanged,
                                context);
      break;
    case Fields::SiteThenEvent: {
      // Both values are always tried.
      const bool site =
          ApplyRuleToGame(console, row.rule, games, game, HeaderValue::WorkSite,
                          context.siteChanged, context);
      const bool event = ApplyRuleToGame(console, row.rule, games, game,
                                         HeaderValue::WorkEvent,
                                         context.eventChanged, context);
      matched = site || event;
      break;
    }
    case Fields::Round:
      matched = ApplyRuleToGame(console, row.rule, games, game,
                                HeaderValue::WorkRound, context.roundChanged,
                                context);
      break;
  }
  return matched;
}

}  // namespace tagmend
