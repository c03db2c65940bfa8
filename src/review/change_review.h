#pragma once

// The change review: applies the change table's entries one after the other
// to every game, shows each entry's proposals and asks the user to accept,
// undo, go silent, view the unchanged games, see the options or quit; then
// offers the view of unchanged games once more.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "games/game_table.h"
#include "run/console.h"
#include "table/change_table.h"

namespace tagmend {

// A range of game numbers with one flag each.
class FlagArray {
 public:
  void Create(long lowest, long highest);
  void ClearAll();
  void Set(long number);
  bool Test(long number) const;
  // ... implementation-defined storage
 private:
  long lowest_ = 0;
  std::vector<std::uint8_t> flags_;
};

// State of the review that outlives one call: `showOptions` is set by the
// run before the review; `listedGames` is created the first time the browser
// lists a page.
struct ReviewState {
  bool showOptions = true;
  std::optional<FlagArray> listedGames;
};

// Applies the entries from `firstEntry` (1-based) to the end.
void ReviewChanges(Console& console, const ChangeTable& table, GameTable& games,
                   ReviewState& state, std::size_t firstEntry = 1);

// The browser of games whose `changed` flag is clear.
void ViewUnchanged(Console& console, GameTable& games, ReviewState& state);

}  // namespace tagmend
