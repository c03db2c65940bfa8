#include "games/line_readers.h"

#include <optional>
#include <string>

#include "support/file_utils.h"
#include "support/text_utils.h"
#include "support/utf8.h"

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
  name = Utf8Cut(name, kFileNameCapacity);
  const std::string path = MakePath(home, name);
  // A named pipe, a device or a directory cannot be read as a text file,
  // and opening a pipe could wait for ever: refused before the open.
  int code = CheckRegularFile(path);
  std::optional<LineSource> source;
  if (code == 0) {
    source = LineSource::Open(path, code);
  }
  if (!source) {
    StopCouldNotOpen(console, name, code);
  }
  return std::move(*source);
}

}  // namespace tagmend
