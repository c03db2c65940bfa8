#pragma once

// The log of a review: one record per value that an accepted entry changed,
// in the order the review accepted them, and its text for the --log file.
// A proposal that was undone leaves no record; a value that two entries
// changed has two.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table/change_table.h"

namespace tagmend {

struct ValueChange {
  std::int64_t loadNumber = 0;  // the game's position in load order
  std::string_view field;       // "Site", "Event" or "Round"
  std::string before;           // with its quotes, as the review shows it
  std::string after;
  std::size_t entry = 0;  // the entry's 1-based position in the table
};

using ChangeLog = std::vector<ValueChange>;

// The log as a file: a header line, then one tab-separated line per change
// (load number, field, before, after, the entry's line in the change table
// and the entry as the review's heading names it), each ended by '\n'.
std::string ChangeLogText(const ChangeTable& table, const ChangeLog& log);

}  // namespace tagmend
