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
  std::string currentLine;     // the line read and not yet added to a game
  std::int64_t lineNumber = 0; // lines read so far, the first being 1
  std::int64_t gameNumber = 0; // game starts seen, rejected games included
  bool endOfInput = false;     // no character left after the line just read
};

// Reads the next line into `currentLine`, squeezed; an empty line when none
// is left. Sets `endOfInput` together with the last line.
void ReadLine(LineSource& source, ReaderState& state);

// Reads lines until one is not empty after squeezing or none is left.
void ReadNonBlankLine(LineSource& source, ReaderState& state);

// Reads at most one game; an accepted game is added to `games`. The caller
// tests `endOfInput`. `gameTextBuffer` is the scratch text reused per game.
void ReadGame(Console& console, LineSource& source, ReaderState& state,
              GameTable& games, std::string& gameTextBuffer);

}  // namespace tagmend
