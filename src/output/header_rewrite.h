#pragma once

// Writes a changed game's accepted Event, Site and Round values back into
// its text, and the Marked tag after the Result tag when the game is marked.
// Tags are looked for at the line starts of the tag section only; a tag's
// value closes with a double quote and "]" on the tag's line, or, as the
// reader leaves a line that held more than one "]", with the line's last
// double quote, the line ending in "]". Writes to the console only for
// the quote error, which ends the run.

#include <cstddef>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "console/stage_progress.h"
#include "games/game_table.h"

namespace tagmend {

// Replaces the quoted values of the Event, Site and Round tags, in that
// order, by the accepted `event`, `site` and `round`, each whole and
// checked by CheckValueQuotes; then, when `marked` is set, inserts a line
// end and [Marked "MERVANTO"] after the Result tag. A missing tag opening or
// closing ends the run ("Logic 4238" to "Logic 4245"). The values may lie
// in the text, so afterwards they no longer hold what was extracted; they
// are not read again. The text is edited once, when every check has
// passed, so a game that fails is left as it was.
void RewriteGameHeader(Console& console, GameRef game);

// Rewrites, as RewriteGameHeader does, every game of `games` whose changed
// flag is set, on the machine's threads, updating `progress` now and then.
// The texts end as one pass in table order would leave them; when a game
// fails, the run ends with the fault of the first failing game in table
// order, after that game's console output alone.
void RewriteChangedGames(Console& console, GameTable& games,
                         StageProgress& progress);

// Replaces 0-based offsets `first` to `last` (both included) of the game's
// text by `value`; with no `last`, inserts `value` before `first`. Works in
// place when the result is no longer than the text: the characters before
// `first` move, and the text then ends where it ended. Otherwise the text
// moves to new storage of exactly its new length from the game's table.
void SpliceGameText(GameRef game, std::size_t first,
                    std::optional<std::size_t> last, std::string_view value);

// Passes when `value` begins and ends with a double quote; otherwise reports
// the quote error and ends the run ("error in table").
void CheckValueQuotes(Console& console, std::string_view value);

}  // namespace tagmend
