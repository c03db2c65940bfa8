#pragma once

// The PGN game reader: takes the source one game at a time, repairs and
// announces embedded brackets, embedded quotes and a missing blank line,
// reports a game it cannot accept with the lines around the fault, and adds
// every accepted game to the GameTable.

#include <cstdint>
#include <string>

#include "console/console.h"
#include "games/game_table.h"
#include "games/line_readers.h"

namespace tagmend {

// Decides whether `line`, which begins with "[", is a well-formed tag line:
// one tag name of a capital and more, one blank, a quoted value and "]".
// Embedded brackets become braces and embedded double quotes become single
// quotes in place, each repair announced with `lineNumber`. True when the
// line, repaired, is good; a line that fails the shape test is not repaired.
bool CheckTagLine(Console& console, std::string& line, std::int64_t lineNumber);

// Reads at most one game, starting from `currentLine` when it holds a line.
// An accepted game is added to `games` with a copy of its text, every line
// followed by CR LF; a rejected one is reported on `console` (with a pause)
// and reading stops at the next "[Event " line, left in `currentLine`. The
// caller tests `endOfInput`: when it is set and nothing was stored, the
// source held no game. `gameTextBuffer` is the scratch text reused per game.
void ReadGame(Console& console, LineSource& source, ReaderState& state,
              GameTable& games, std::string& gameTextBuffer);

}  // namespace tagmend
