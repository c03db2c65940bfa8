#pragma once

// The kind table: the rule of each of the twelve section kinds, tried on
// the working values that the kind's catalogue row names.

#include <optional>

#include "console/console.h"
#include "games/game_table.h"
#include "review/replace_rules.h"
#include "table/change_table.h"

namespace tagmend {

// Fills `fromText`, `toText` and `separator` of `context` from `entry` and
// tries the entry's kind on `game`, proposing each change. Gives whether the
// game matched, or nothing for a kind outside 1 to 12 (which tries nothing).
// A changed working value is kept in the value pool of `games`, which owns
// `game`.
std::optional<bool> TryEntryOnGame(Console& console, const ChangeEntry& entry,
                                   GameTable& games, GameRecord& game,
                                   RuleContext& context);

}  // namespace tagmend
