#include "table/table_loader.h"

// Placeholder body; the full implementation replaces it.
namespace tagmend {
void LoadChangeTable(Console&, LineSource& source, ReaderState& state,
                     ChangeTable&) {
  while (!state.endOfInput) {
    ReadNonBlankLine(source, state);
    if (state.currentLine.empty()) break;
  }
}
}  // namespace tagmend
