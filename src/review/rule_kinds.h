#pragma once

// The kind table: the rule of each of the twelve section kinds, tried on
// the working values that the kind's catalogue row names.

#include <optional>

#include "console/console.h"
#include "games/game_table.h"
#include "review/replace_rules.h"
#include "table/change_table.h"

namespace tagmend {

// Makes `context` ready for `entry`: fills `fromText`, `toText` (empty when
// the entry has none) and `separator`, and clears `siteChanged`,
// `eventChanged`, `roundChanged` and `anyProposal`; `silent` stays. Called
// once per entry: the rules never change these texts, so they serve every
// game.
void StartEntry(const ChangeEntry& entry, RuleContext& context);

// Tries the rule of `kind` on `game` with the entry that StartEntry put in
// `context`, proposing each change. Gives whether the game matched, or
// nothing for a kind outside 1 to 12 (which tries nothing). A changed
// working value is kept in the value pool of the game's table.
std::optional<bool> TryEntryOnGame(Console& console, SectionKind kind,
                                   GameRef game, RuleContext& context);

// The rule of `kind`; null for a kind outside 1 to 12.
Rule KindRule(SectionKind kind);

}  // namespace tagmend
