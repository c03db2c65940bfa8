#pragma once

// Loads the change table file: reports misplaced and malformed section
// headers with their line numbers, skips invalid entry lines (naming each on
// the error stream, not in the dialogue) and stores every valid entry line
// in file order.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "games/line_readers.h"
#include "table/change_table.h"

namespace tagmend {

// A change table line is taken as at most this many characters (after
// squeezing); the rest of a longer line is dropped.
inline constexpr std::size_t kTableLineCapacity = 255;

// Reads `source` to its end into `table`. Expects an empty table and a
// fresh `state` (empty line, line number 0, end of input clear). A skipped
// entry line is named on the error stream as "`tableName`:<line>: entry
// skipped: <reason>".
void LoadChangeTable(Console& console, LineSource& source, ReaderState& state,
                     ChangeTable& table, std::string_view tableName);

// Writes one loader report: the bell, a line end, ` Error: ("<line>")`, an
// empty line and ` <message>. Line:<number>`, with the line and its number
// from `state`.
void ReportTableError(Console& console, const ReaderState& state,
                      std::string_view message);

// The values of an entry line, each cut to 127 characters and squeezed,
// before apostrophe quoting.
struct EntrySplit {
  bool valid = false;  // false when ">" or ":" occurs twice or comes first
  std::string firstValue;
  std::string secondValue;     // empty when the line has one value
  std::uint8_t separator = 1;  // 1 for ">" or none, 0 for ":"
};

// Splits a squeezed entry line at its one ">", or else at its one ":", or
// takes it whole as the first value.
EntrySplit SplitEntryLine(std::string_view line);

// Removes the enclosing apostrophes of a value that begins and ends with
// one and turns each run of apostrophes inside into one. False, with
// `value` unchanged, when the apostrophes inside are odd in number. A value
// not enclosed in apostrophes stays as it is.
bool UnquoteValue(std::string& value);

// Applies the quoting to both values of `split` and tests the conditions
// of an entry of `section`; on acceptance gives the final values in
// `firstValue` and `secondValue`, otherwise, when `reason` is given, why
// the line is skipped.
bool ValidateEntry(const EntrySplit& split, SectionKind section,
                   std::string& firstValue, std::string& secondValue,
                   std::string_view* reason = nullptr);

}  // namespace tagmend
