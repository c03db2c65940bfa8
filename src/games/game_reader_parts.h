#pragma once

// Reading a whole source, on several threads when it is large. The source
// is cut into parts at lines that begin "[Event " after a blank line; each
// part is read on a thread of its own, into a table of its own and with its
// console output held back, as if the source began there. The parts are then
// joined in order: a part is taken as read when the reading before it
// reached its start in the state a fresh start has (at its "[Event " line,
// nothing left over) and it wrote nothing (no report, repair or pause);
// otherwise the single-thread reader reads on from where the reading before
// it stopped, on the run's console, until it meets the start of a later part
// in that state. So the games, their order, the console output (reports,
// repairs and pauses in the order the single-thread reader shows them) and
// the reader state at the end are those of calling ReadGame until
// `endOfInput` is set.

#include <cstddef>
#include <string>

#include "console/console.h"
#include "console/stage_progress.h"
#include "games/game_table.h"
#include "games/line_readers.h"

namespace tagmend {

// Reads every game of `source` into `games`, from a fresh `state`, as
// calling ReadGame until `endOfInput` is set does. Gives true when the
// first ReadGame set `endOfInput` (the source ended while its first game was
// read). `partBytes` is the size parts are cut at; 0 chooses one from the
// source's size and the machine's threads (the environment variable
// TAGMEND_READER_PART_BYTES, meant for tests, sets it for small sources).
// A source of one part (any source, on a machine of one thread) is read on
// this thread alone. `progress`, when
// given, hears the games and bytes read so far.
bool ReadAllGames(Console& console, LineSource& source, ReaderState& state,
                  GameTable& games, std::string& gameTextBuffer,
                  std::size_t partBytes = 0, StageProgress* progress = nullptr);

}  // namespace tagmend
