#pragma once

// The PGN game reader: takes the source one game at a time, repairs and
// announces embedded brackets, embedded quotes and a missing blank line,
// reports a game it cannot accept with the lines around the fault, and adds
// every accepted game to the GameTable. The line readers and their state are
// shared with the change table loader.

#include <cstdint>
#include <string>

#include "games/game_table.h"
#include "games/line_source.h"
#include "run/console.h"

namespace tagmend {

// Reader state carried from line to line and from game to game.
struct ReaderState {
  std::string currentLine;      // the line read and not yet added to a game
  std::int64_t lineNumber = 0;  // lines read so far, the first being 1
  std::int64_t gameNumber = 0;  // game starts seen, rejected games included
  bool endOfInput = false;      // no character left after the line just read
};

// Reads the next line into `currentLine`, squeezed and whole; an empty line
// when none is left. Counts it in `lineNumber` and sets `endOfInput`
// together with the last line.
void ReadLine(LineSource& source, ReaderState& state);

// Reads lines as ReadLine does until one is not empty after squeezing or
// none is left; sets `endOfInput` when none is left.
void ReadNonBlankLine(LineSource& source, ReaderState& state);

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
