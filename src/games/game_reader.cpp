#include "games/game_reader.h"

// Placeholder bodies; the full implementation replaces them.
namespace tagmend {
void ReadLine(LineSource& source, ReaderState& state) {
  std::string_view line;
  source.ReadLine(line);
  state.currentLine.assign(line);
  ++state.lineNumber;
  state.endOfInput = source.AtEnd();
}
void ReadNonBlankLine(LineSource& source, ReaderState& state) {
  do {
    ReadLine(source, state);
  } while (state.currentLine.empty() && !state.endOfInput);
}
void ReadGame(Console&, LineSource& source, ReaderState& state, GameTable&,
              std::string&) {
  while (!state.endOfInput) {
    ReadLine(source, state);
  }
}
}  // namespace tagmend
