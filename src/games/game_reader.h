#pragma once

// The PGN game reader: takes the source one game at a time, repairs and
// announces embedded brackets, embedded quotes and a missing blank line,
// reports a game it cannot accept with the lines around the fault, and adds
// every accepted game to the GameTable.

#include <string>

#include "console/console.h"
#include "games/game_table.h"
#include "games/line_readers.h"

namespace tagmend {

// Reads at most one game, starting from `currentLine` when it holds a line.
// An accepted game is added to `games` with a copy of its text, every line
// followed by CR LF; a rejected one is reported on `console` (with a pause)
// and reading stops at the next "[Event " line, left in `currentLine`. The
// caller tests `endOfInput`: when it is set and nothing was stored, the
// source held no game. `gameTextBuffer` is the scratch text reused per game.
void ReadGame(Console& console, LineSource& source, ReaderState& state,
              GameTable& games, std::string& gameTextBuffer);

}  // namespace tagmend
