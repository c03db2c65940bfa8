#pragma once

// The judgement of a line of the PGN source that begins with "[": whether it
// is a well-formed tag line, with its embedded brackets and double quotes
// repaired in place first and each repair announced on the console. Most
// tag lines need no repair, so they are judged by a fast test first, and
// only the others are scanned for repairs.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"

namespace tagmend {

// Decides whether `line`, which begins with "[", is a well-formed tag line:
// one tag name of a capital and more, one blank, a quoted value and "]".
// Embedded brackets become braces and embedded double quotes become single
// quotes in place, each repair announced with `lineNumber`. True when the
// line, repaired, is good; a line that fails the shape test is not repaired.
bool CheckTagLine(Console& console, std::span<char> line,
                  std::int64_t lineNumber);
bool CheckTagLine(Console& console, std::string& line, std::int64_t lineNumber);

// CheckTagLine's verdict on a plain tag line, whose only brackets are its
// first and last character and whose only double quotes are the one after
// its first blank and the one before its last character: such a line needs
// no repair. Absent for any other line, which the full check judges. Counts
// the marks without a branch per character, which the compiler can turn
// into vector code.
std::optional<bool> JudgePlainTagLine(std::string_view line);

}  // namespace tagmend
