/*
 * Turns the lines of a change table into stored entries. Each line is read into the reader state,
 * shortened and freed of its comment there, then either sets the current section or is split,
 * unquoted, tested and added to the table. The section carries over from line to line, so an entry
 * takes its kind from the header last read into it. Misplaced data and bad headers are reported on
 * the console and a rejected entry on the error stream; reading goes on after either.
 */
#include "table/table_loader.h"

#include <algorithm>
#include <string>

#include "support/text_utils.h"
#include "support/utf8.h"

namespace tagmend {

namespace {

// The most characters an entry value keeps before quoting and testing.
constexpr std::size_t kRawValueCapacity = 127;

// Keeps at most kTableLineCapacity characters of the line just read, which
// ReadNonBlankLine has squeezed. The cut comes after squeezing, so blanks
// that the squeeze removes never push real characters out of the line; a
// blank the cut leaves at the end goes with a second squeeze. The cut keeps
// whole characters.
void PrepareLine(std::string& line) {
  if (line.size() > kTableLineCapacity) {
    // The limit counts bytes here. If a two-byte character occupies offsets 254 and 255, the cut
    // falls back to 254 rather than keeping half of it.
    line.resize(Utf8CutSize(line, kTableLineCapacity));
    SqueezeStr(line);
  }
}

// Cuts the line before a blank that is followed by ";", and squeezes again.
void CutTrailingComment(std::string& line) {
  // Only a blank directly before the semicolon starts a comment: "A > B ; note" becomes "A > B",
  // while "A;B" stays whole.
  const std::size_t comment = line.find(" ;");
  if (comment != std::string::npos) {
    line.resize(comment);
    SqueezeStr(line);
  }
}

// Splitting "A > B" leaves "A " with a blank at its end, which the squeeze removes. The cut comes
// first here, and 127 bytes still hold 31 four-byte characters with two apostrophes (126).
std::string PrepareValue(std::string_view raw) {
  std::string value(Utf8Cut(raw, kRawValueCapacity));
  SqueezeStr(value);
  return value;
}

// Handles a header line: sets the section or reports why it cannot.
void ReadSectionHeader(Console& console, const ReaderState& state,
                       SectionKind& section, bool& sectionSeen) {
  // WordOfStr reads the words as the squeezed text would hold them.
  const std::string_view header = std::string_view(state.currentLine).substr(1);
  // Two letters of the first word and one of the second form the code: "*Site Replace" gives "Si"
  // and "R", hence "SIR". A header of one word, such as "*SIR", has no second part and is reported
  // as invalid.
  ShortText first = WordOfStr(header, 1);
  ShortText second = WordOfStr(header, 2);
  first.Truncate(2);
  second.Truncate(1);
  if (first.length() != 2 || second.length() != 1) {
    ReportTableError(console, state, "not a valid section start");
    return;
  }
  ShortText code(first.str() + second.str(), 3);
  UpperStr(code);
  // The section changes even when the code is unknown, whereas a malformed header returns earlier
  // and leaves the previous section in force. The flag sectionSeen is set once and is not cleared
  // by later bad headers.
  section = LookupSectionCode(code);
  if (section == SectionKind::UnknownSection) {
    ReportTableError(console, state, "unknown section name");
    return;
  }
  sectionSeen = true;
}

}  // namespace

// Shows the line as it stands in the state, already squeezed and without its comment, so it must
// be called before the next line is read.
void ReportTableError(Console& console, const ReaderState& state,
                      std::string_view message) {
  Beep(console);
  console.WriteLine();
  console.WriteLine(" Error: (\"" + state.currentLine + "\")");
  console.BlankLine();
  console.WriteLine(" " + std::string(message) +
                    ". Line:" + std::to_string(state.lineNumber));
}

EntrySplit SplitEntryLine(std::string_view line) {
  EntrySplit split;
  std::size_t at = std::string_view::npos;
  // The colon is tried only when the line has no ">", so colons can be part of values: "10:30 >
  // 11:00" splits into "10:30" and "11:00".
  for (const char mark : {'>', ':'}) {
    const std::size_t count = std::count(line.begin(), line.end(), mark);
    if (count == 0) {
      continue;
    }
    at = line.find(mark);
    if (count > 1 || at == 0) {
      // The result is still marked invalid at this point, which is how a repeated or leading mark
      // is signalled.
      return split;
    }
    split.separator = mark == '>' ? 1 : 0;
    break;
  }
  split.valid = true;
  if (at == std::string_view::npos) {
    split.firstValue = PrepareValue(line);
    return split;
  }
  split.firstValue = PrepareValue(line.substr(0, at));
  split.secondValue = PrepareValue(line.substr(at + 1));
  return split;
}

bool UnquoteValue(std::string& value) {
  // A lone apostrophe is too short to enclose anything and stays as it is; two of them enclose an
  // empty text.
  if (value.size() < 2 || value.front() != '\'' || value.back() != '\'') {
    return true;
  }
  const std::string_view inner =
      std::string_view(value).substr(1, value.size() - 2);
  // The count covers the whole inside, not each run: 'don''t' passes and becomes don't, while
  // 'don't' has one inside and is refused.
  if (std::count(inner.begin(), inner.end(), '\'') % 2 != 0) {
    return false;
  }
  std::string result;
  result.reserve(inner.size());
  for (const char ch : inner) {
    // An apostrophe is skipped when the last kept character is one already, which reduces a run of
    // any length to a single one.
    if (ch != '\'' || result.empty() || result.back() != '\'') {
      result.push_back(ch);
    }
  }
  value = std::move(result);
  return true;
}

bool ValidateEntry(const EntrySplit& split, SectionKind section,
                   std::string& firstValue, std::string& secondValue,
                   std::string_view* reason) {
  const auto skip = [reason](std::string_view why) {
    if (reason != nullptr) {
      *reason = why;
    }
    return false;
  };
  if (!split.valid) {
    return skip("two separators, or one before the first value");
  }
  // The outputs are overwritten before the tests, so they are meaningful only when the result is
  // true. Unquoting comes before the length and pattern tests, so enclosing apostrophes do not
  // count towards the 31 characters.
  firstValue = split.firstValue;
  secondValue = split.secondValue;
  if (!UnquoteValue(firstValue) || !UnquoteValue(secondValue)) {
    return skip("odd number of apostrophes inside a quoted value");
  }
  // A quoted single blank survives squeezing because of its apostrophes, so it has to be caught
  // after unquoting.
  if (firstValue.empty() || firstValue == " ") {
    return skip("empty first value");
  }
  if (Utf8Length(firstValue) > kEntryValueCapacity ||
      Utf8Length(secondValue) > kEntryValueCapacity) {
    return skip("value over 31 characters");
  }
  const CatalogueRow& row = FindCatalogueRow(section);
  if (row.patternValue &&
      firstValue.find_first_of("Aan") == std::string::npos) {
    return skip("pattern without A, a or n");
  }
  // A mark with nothing after it leaves the second value empty, so "A >" is accepted even in an
  // exchange or drop section.
  if (!row.secondValueAllowed && !secondValue.empty()) {
    return skip("a second value in a section that takes one value");
  }
  return true;
}

void LoadChangeTable(Console& console, LineSource& source, ReaderState& state,
                     ChangeTable& table, std::string_view tableName) {
  bool sectionSeen = false;
  SectionKind section = SectionKind::None;
  std::string firstValue;
  std::string secondValue;
  for (;;) {
    ReadNonBlankLine(source, state);
    std::string& line = state.currentLine;
    PrepareLine(line);
    if (line.empty()) {
      // The end is tested here for an empty line and again after processing, so a last line that
      // arrives together with the end flag is still handled.
      if (state.endOfInput) {
        return;
      }
      continue;
    }
    if (line.front() != ';') {
      CutTrailingComment(line);
      if (line.front() == '*') {
        ReadSectionHeader(console, state, section, sectionSeen);
      } else if (!sectionSeen) {
        ReportTableError(console, state, "data precedes valid section header");
      } else {
        const EntrySplit split = SplitEntryLine(line);
        std::string_view reason;
        if (!ValidateEntry(split, section, firstValue, secondValue, &reason)) {
          // Not part of the dialogue, which skips the line without a word.
          console.WriteErrorLine(std::string(tableName) + ":" +
                                 std::to_string(state.lineNumber) +
                                 ": entry skipped: " + std::string(reason));
        } else {
          ChangeEntry entry;
          entry.fromText = firstValue;
          // An empty second value is stored as absent, so "A >" and "A" yield equal values.
          if (!secondValue.empty()) {
            entry.toText = secondValue;
          }
          entry.kind = section;
          entry.separator = split.separator;
          entry.lineNumber = state.lineNumber;
          table.Add(std::move(entry));
        }
      }
    }
    if (state.endOfInput) {
      return;
    }
  }
}

}  // namespace tagmend
