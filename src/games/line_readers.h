#pragma once

// The line readers that the PGN reader and the change table loader share:
// opening a text file for reading or stopping with the could-not-open
// report, and taking its lines one at a time, squeezed, with the line
// number and the end of the input kept in a ReaderState.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "support/line_source.h"

namespace tagmend {

// Reader state carried from line to line and from game to game.
struct ReaderState {
  std::string currentLine;  // the line read and not yet added to a game
  std::size_t currentLineOffset = 0;  // where it begins in the source's bytes
  std::int64_t lineNumber = 0;        // lines read so far, the first being 1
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

// Opens `name` (resolved against `home`) and reads it whole, or writes the
// could-not-open report and ends the program with exit code 0; a file that
// is opened but cannot be read whole (a read error, or another program
// shortened it meanwhile) ends the program through StopCouldNotRead.
LineSource OpenInputOrStop(Console& console, std::string_view home,
                           std::string_view name);

}  // namespace tagmend
