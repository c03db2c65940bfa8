/*
 * Opens a text file, or ends the program with a report, then hands out its lines one by one. Each
 * read replaces the line held in the caller's ReaderState, so that line must be used before the
 * next read.
 */
#include "games/line_readers.h"

#include <cstring>
#include <optional>
#include <string>

#include "support/file_utils.h"
#include "support/text_utils.h"
#include "support/utf8.h"

namespace tagmend {

void ReadLine(LineSource& source, ReaderState& state) {
  std::string_view line;
  std::size_t firstToSqueeze;
  source.NextLine(line, firstToSqueeze);
  state.currentLine.clear();
  state.currentLineOffset = source.lineStart();
  AppendSqueezed(state.currentLine, line, firstToSqueeze);
  ++state.lineNumber;
  if (source.AtEnd()) {
    state.endOfInput = true;
  }
}

// Reads at least once, whatever line is current: two blank lines before text raise `lineNumber` by
// three. The last line can hold text with `endOfInput` already set, so that flag alone does not
// mean an empty line.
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
  SourceFault fault = SourceFault::None;
  std::optional<LineSource> source;
  if (code == 0) {
    source = LineSource::Open(path, code, &fault);
  }
  // Faults are tested before the missing source, so a failed read is not reported as a failed
  // open. A refusal by CheckRegularFile leaves `fault` at None and reaches StopCouldNotOpen with
  // its code.
  if (fault == SourceFault::Shortened) {
    StopCouldNotRead(console, name,
                     "the file became shorter while it was read (another "
                     "program changed it)");
  }
  if (fault == SourceFault::ReadError) {
    StopCouldNotRead(console, name, std::strerror(code));
  }
  if (!source) {
    StopCouldNotOpen(console, name, code);
  }
  source->SetName(std::string(name));
  return std::move(*source);
}

}  // namespace tagmend
