#pragma once

// The change review: applies the change table's entries one after the other
// to every game, shows each entry's proposals and asks the user to accept,
// undo, go silent, view the unchanged games, see the options or quit; then
// offers the view of unchanged games once more.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "console/console.h"
#include "games/game_order.h"
#include "games/game_table.h"
#include "review/change_log.h"
#include "review/value_index.h"
#include "table/change_table.h"

namespace tagmend {

// A range of game numbers with one flag each. Set and Test ignore a number
// outside the range (Test gives false).
class FlagArray {
 public:
  // Allocates one clear flag per number from `lowest` to `highest`.
  void Create(long lowest, long highest);
  void ClearAll();
  void Set(long number);
  bool Test(long number) const;
  // Whether `number` lies in the range.
  bool Covers(long number) const;

 private:
  long lowest_ = 0;
  std::vector<std::uint8_t> flags_;
};

// State of the review that outlives one call: `showOptions` is set by the
// run before the review; `listedGames` is created the first time the browser
// lists a page. With `sortPending`, the games still stand in load order and
// are put in Site/Event order (the numbering kept in `sortedValues`) when
// the review first needs that order: before its first entry, or before the
// browser lists a page; a run with nothing to review then never sorts. In a
// batch review every entry's proposals are accepted silently from the first
// entry on, and the final browser is not offered. When `changeLog` is given,
// every value an accepted proposal changes is recorded in it.
struct ReviewState {
  bool showOptions = true;
  bool batch = false;
  bool sortPending = false;
  ChangeLog* changeLog = nullptr;
  std::optional<FlagArray> listedGames;
  // The Site and Event values as the sort before the review numbered them
  // (empty: none); the review takes them instead of numbering them again,
  // and empties them when it ends.
  SiteEventNumbering sortedValues;
  // The bucket fills of the Site and Event indexes, begun while that sort
  // went on; the indexes made from its numbering take them. They read its
  // texts, so they go first.
  std::array<std::unique_ptr<ValueIndex::Fills>, 2> fills;
};

// How the review finds the games an entry changes. Both give the same
// dialogue and the same games, byte for byte.
enum class ReviewScan : std::uint8_t {
  // Tries each entry once per distinct working value that can match it and
  // touches only the games of the values it changes.
  Indexed = 0,
  // Tries each entry on every game in turn: the plain form, kept as the
  // reference the indexed form is checked against.
  EveryGame = 1,
};

// Applies the entries from `firstEntry` (1-based) to the end: each entry is
// tried on every game, its proposals are shown under its heading and the
// user is asked until they are accepted or undone ("s" accepts them and
// every later entry's without asking). Then the bell, the completion line
// and the browser, unless the review is a batch one. "q" ends the program
// through QuitProgram; a rule's internal error ends it where the
// game-by-game scan would meet it.
void ReviewChanges(Console& console, const ChangeTable& table, GameTable& games,
                   ReviewState& state, std::size_t firstEntry = 1,
                   ReviewScan scan = ReviewScan::Indexed);

// The browser of games whose `changed` flag is clear, numbered by their
// positions: a number lists up to 20 from there, Enter up to 22 from the
// last game listed, "M" marks the last page's games (`marked` and
// `changed`) and advances; 0, a word or a number out of range leave it.
void ViewUnchanged(Console& console, GameTable& games, ReviewState& state);

}  // namespace tagmend
