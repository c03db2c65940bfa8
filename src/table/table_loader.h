#pragma once

// Loads the change table file: reports misplaced and malformed section
// headers with their line numbers, skips invalid entry lines silently and
// stores every valid entry line in file order.

#include "games/game_reader.h"
#include "games/line_source.h"
#include "run/console.h"
#include "table/change_table.h"

namespace tagmend {

// Reads `source` to its end into `table`. Expects an empty table and a
// fresh `state` (empty line, line number 0, end of input clear).
void LoadChangeTable(Console& console, LineSource& source, ReaderState& state,
                     ChangeTable& table);

}  // namespace tagmend
