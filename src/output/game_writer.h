#pragma once

// The destination file: opened (after a question when it exists, as the
// output option says), written with one empty line and then every game's
// text followed by an empty line, and never left half-written: a created or
// overwritten destination is written to a temporary file beside it and
// renamed over it when complete; a failed append is cut back.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/console.h"
#include "games/game_table.h"
#include "support/short_text.h"

namespace tagmend {

class Destination;  // an open destination, defined in game_writer.cpp

// Closes and discards a destination that was not completed.
struct DestinationDeleter {
  void operator()(Destination* file) const;
};

struct OpenedDestination {
  std::unique_ptr<Destination, DestinationDeleter> file;  // null: not opened
  ShortText outputWord{31};  // "written" or "appended"
  bool failed = false;  // not opened because the open failed, not cancelled
};

// Opens the destination `name` (resolved against `home`). A missing one is
// created; an existing one is overwritten without a question when
// `outputOption` is 0, appended to without one when it is 2, and otherwise
// the user is asked (AskExistingFile). A null file when the user cancelled
// or the open failed (reported, and `failed` set).
OpenedDestination OpenDestination(Console& console, std::string_view home,
                                  std::string_view name,
                                  std::uint8_t outputOption);

// The question put when the destination exists: 'A', 'O' or 'C'.
char AskExistingFile(Console& console, std::string_view fullName);

// Writes all games in table order and closes the destination. False when a
// write or the close failed (reported; the destination is left as it was).
bool WriteGames(Console& console, Destination& file, const GameTable& games);

}  // namespace tagmend
