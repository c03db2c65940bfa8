#include "games/line_readers.h"

#include <optional>
#include <string>

#include "support/file_utils.h"
#include "support/text_utils.h"

namespace tagmend {

void ReadLine(LineSource& source, ReaderState& state) {
  std::string_view line;
  source.NextLine(line);
  state.currentLine.clear();
  AppendSqueezed(state.currentLine, line);
  ++state.lineNumber;
  if (source.AtEnd()) {
    state.endOfInput = true;
  }
}

void ReadNonBlankLine(LineSource& source, ReaderState& state) {
  do {
    ReadLine(source, state);
  } while (state.currentLine.empty() && !source.AtEnd());
}

LineSource OpenInputOrStop(Console& console, std::string_view home,
                           std::string_view name) {
  name = name.substr(0, kFileNameCapacity);
  int code = 0;
  std::optional<LineSource> source =
      LineSource::Open(MakePath(home, name), code);
  if (!source) {
    StopCouldNotOpen(console, name, code);
  }
  return std::move(*source);
}

}  // namespace tagmend
