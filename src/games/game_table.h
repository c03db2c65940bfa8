#pragma once

// The games of a run. Every game the reader accepts becomes one GameRecord
// holding its text, its Site, Event and Round values (accepted and working,
// each with its enclosing double quotes) and the review's flags. The
// GameTable owns the records and keeps their references at positions 1 to
// gameCount(): in load order after loading, in Site and Event order after the
// first sort, in load order again after the second. Sorting moves references
// only; records never move in memory. There is no ceiling on the number of
// games.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace tagmend {

struct GameRecord {
  std::string text;  // every line of the game, each followed by CR LF
  std::string site;  // accepted values, quotes included; empty until extracted
  std::string event;
  std::string round;
  std::string workSite;  // working values the rules change
  std::string workEvent;
  std::string workRound;
  std::int64_t loadNumber = 0;  // 1-based position in load order
  bool proposed = false;        // the entry under review proposed a change
  bool changed = false;         // the header text is to be rewritten
  bool marked = false;          // a Marked tag is to be added
};

class GameTable {
 public:
  // Stores a new record with a copy of `text` and the next load number, at
  // position gameCount() + 1. Returns the record.
  GameRecord& AddGame(std::string_view text);

  std::size_t gameCount() const { return positions_.size(); }

  // The record at 1-based `position`, 1 to gameCount().
  GameRecord& At(std::size_t position) { return *positions_[position - 1]; }
  const GameRecord& At(std::size_t position) const {
    return *positions_[position - 1];
  }

  // The references in position order, for the sorts.
  std::vector<GameRecord*>& References() { return positions_; }

  // Releases every record and the table itself.
  void ReleaseGames();

 private:
  std::deque<GameRecord> records_;
  std::vector<GameRecord*> positions_;
};

}  // namespace tagmend
