#pragma once

// Writes a changed game's accepted Event, Site and Round values back into
// its text, and the Marked tag after the Result tag when the game is marked.

#include <cstddef>
#include <optional>
#include <string_view>

#include "games/game_table.h"
#include "run/console.h"

namespace tagmend {

void RewriteGameHeader(Console& console, GameRecord& game);

// Replaces 0-based offsets `first` to `last` (both included) of the game's
// text by `value`; with no `last`, inserts `value` before `first`.
void SpliceGameText(GameRecord& game, std::size_t first,
                    std::optional<std::size_t> last, std::string_view value);

// Passes when `value` begins and ends with a double quote; otherwise reports
// the quote error and ends the run ("error in table").
void CheckValueQuotes(Console& console, std::string_view value);

}  // namespace tagmend
