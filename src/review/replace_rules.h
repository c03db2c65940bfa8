#pragma once

// What the rule kinds share: the state of the entry being applied
// (RuleContext), the whole-word test, applying one rule to one working value
// and proposing the result, the review's heading line, and the Replace and
// Substitution families. Values are quoted texts; all matching is
// case-sensitive.

#include <cstddef>
#include <string>

#include "console/console.h"
#include "support/short_text.h"
#include "table/change_table.h"

namespace tagmend {

// The work text holds this many characters, or, for a working value longer
// than that, the value's length plus this many; see WorkTextCapacity.
inline constexpr std::size_t kWorkTextCapacity = 127;

// The state of the entry being applied. The entry's texts and separator are
// filled once per entry (StartEntry) and serve every game; a rule reads them
// and edits only the work text.
struct RuleContext {
  ShortText fromText{kEntryValueBytes};
  ShortText toText{kEntryValueBytes};  // empty when the entry has none
  std::uint8_t separator = 1;          // 1 whole words, 0 anywhere
  ShortText workText{kWorkTextCapacity};
  std::string workValue;  // a game's working value under a rule, reused
  bool siteChanged = false;
  bool eventChanged = false;
  bool roundChanged = false;
  bool anyProposal = false;
  bool silent = false;  // proposals are stored without being shown
};

// Whether the `length` characters at 1-based `position` of `text` form a
// whole word: bounded on each side by an end of the text or a delimiter
// (0x20-0x2F, 0x3A-0x40, 0x7B-0x7F). A span past the end, or a position
// below 1, is fatal ("DelimitedStr prog err.1").
bool DelimitedStr(std::string_view text, int position, int length);

// A rule edits `context.workText` in place and tells whether it changed it.
using Rule = bool (*)(RuleContext& context);

// The capacity of the work text for a working value of `valueLength`
// characters: 127, or `valueLength` + 127 for a longer value, so that a
// value is never cut unless a rule makes it grow by more than 127 and a rule
// that would grow it without end still stops.
std::size_t WorkTextCapacity(std::size_t valueLength);

// Copies `workValue` into the work text, with the capacity WorkTextCapacity
// gives, runs `rule`, and on a change sets `fieldChanged` and proposes the
// result. Returns the rule's report.
bool ApplyRuleToValue(Console& console, Rule rule, std::string& workValue,
                      bool& fieldChanged, RuleContext& context);

// Replace: `toText` for `fromText`, whole words (separator 1, left to right)
// or anywhere (separator 0, the first occurrence from the start until none
// is left). An occurrence made only of characters this Replace inserted is
// never replaced, so every Replace ends. True when anything was replaced.
bool ReplaceRule(RuleContext& context);
// Substitution: the value from the first whole-word `fromText` on becomes
// `toText`.
bool SubstituteRule(RuleContext& context);

// Squeezes the work text, drops a blank inside either quote and turns an
// empty quoted value into "?".
void TidyValue(ShortText& text);

// Tidies the work text, shows it unless silent, and stores it as the game's
// working value.
void ProposeValue(Console& console, std::string& workValue,
                  RuleContext& context);

// The line that names `entry` in the review.
std::string RuleHeading(const ChangeEntry& entry);

}  // namespace tagmend
