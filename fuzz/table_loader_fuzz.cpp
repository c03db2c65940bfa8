// The change table loader over any file. What it stores must be entries a
// rule can take: a kind of the catalogue, a first value of 1 to 31
// characters, a second value (when present) of 1 to 31, none in the Site
// Exchange and Round Drop sections, a separator of 0 or 1; never more
// entries than lines. Its reports name lines of the file in order. And what
// it stores is what the file says: every entry whose values need no quoting,
// written back as a table of its own, loads again as the same entry.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "games/line_readers.h"
#include "support/line_source.h"
#include "table/change_table.h"
#include "table/table_loader.h"

namespace tagmend::fuzz {
namespace {

// A header line for each kind 1 to 12, written so that the loader reads its
// code from the first two characters of the first word and the first of
// the second.
constexpr std::string_view kHeaders[] = {
    "",      "*SI R", "*EV R", "*SE R", "*SI S", "*EV S", "*SE S",
    "*SI P", "*EV P", "*SE P", "*SI E", "*RO P", "*RO D",
};

struct Loaded {
  ChangeTable table;
  std::string console;
};

Loaded Load(std::string text) {
  EnterConsole harness;
  Loaded loaded;
  LineSource source = LineSource::FromText(std::move(text));
  ReaderState state;
  try {
    LoadChangeTable(harness.console, source, state, loaded.table, "table");
  } catch (const FatalFault& fault) {
    Require(false, "the loader ends no run: " + fault.message);
  } catch (const ProgramEnd&) {
    Require(false, "the loader ends no run");
  }
  loaded.console = harness.out.str();
  return loaded;
}

// Whether a value stands in an entry line as itself: nothing the loader
// would take as a separator, a comment, quoting or blanks to squeeze.
bool Plain(std::string_view value) {
  if (value.empty() || value.front() == ' ' || value.back() == ' ' ||
      value.front() == '*' || value.front() == ';') {
    return false;
  }
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char ch = value[i];
    if (ch == '>' || ch == ':' || ch == ';' || ch == '\'' || ch == '\t' ||
        ch == '\r' || ch == '\n' ||
        (ch == ' ' && i + 1 < value.size() && value[i + 1] == ' ')) {
      return false;
    }
  }
  return true;
}

bool SameEntry(const ChangeEntry& a, const ChangeEntry& b) {
  return a.fromText == b.fromText && a.toText == b.toText && a.kind == b.kind &&
         a.separator == b.separator;
}

}  // namespace

void TestOneInput(std::string_view input) {
  const std::string text(input);
  const std::size_t lineCount = SplitLines(text).size();
  const Loaded loaded = Load(text);
  const ChangeTable& table = loaded.table;

  Require(table.entryCount() <= lineCount, "at most one entry per line");
  std::string written;
  std::vector<const ChangeEntry*> plain;
  SectionKind section = SectionKind::None;
  for (std::size_t i = 1; i <= table.entryCount(); ++i) {
    const ChangeEntry& entry = table.At(i);
    const auto kind = static_cast<unsigned>(entry.kind);
    Require(kind >= 1 && kind <= 13, "an entry has a kind of the catalogue");
    Require(!entry.fromText.empty() && entry.fromText != " " &&
                CharacterCount(entry.fromText) <= kEntryValueCapacity,
            "a first value holds 1 to 31 characters");
    Require(
        !entry.toText || (!entry.toText->empty() &&
                          CharacterCount(*entry.toText) <= kEntryValueCapacity),
        "a second value holds 1 to 31 characters");
    Require(!entry.toText || (entry.kind != SectionKind::SiteExchange &&
                              entry.kind != SectionKind::RoundDrop),
            "no second value in Site Exchange and Round Drop");
    Require(entry.separator <= 1, "the separator is 0 or 1");
    if (kind == 13 || !Plain(entry.fromText) ||
        (entry.toText && !Plain(*entry.toText))) {
      continue;
    }
    if (entry.kind != section) {
      section = entry.kind;
      written += kHeaders[kind];
      written += "\r\n";
    }
    written += entry.fromText;
    written += entry.separator == 1 ? ">" : ":";
    written += entry.toText.value_or("");
    written += "\r\n";
    plain.push_back(&entry);
  }

  // The reports: each names a line of the file, in the file's order.
  constexpr std::string_view kMessages[] = {
      " not a valid section start. Line:",
      " unknown section name. Line:",
      " data precedes valid section header. Line:",
  };
  std::int64_t lastReported = 0;
  for (std::string_view line : SplitLines(loaded.console)) {
    for (std::string_view message : kMessages) {
      if (line.substr(0, message.size()) != message) {
        continue;
      }
      const std::string_view digits = line.substr(message.size());
      std::int64_t number = 0;
      for (char ch : digits) {
        Require(ch >= '0' && ch <= '9' && number < (std::int64_t{1} << 40),
                "a report ends with its line number");
        number = number * 10 + (ch - '0');
      }
      Require(number > lastReported &&
                  static_cast<std::size_t>(number) <= lineCount,
              "a report names a later line of the file");
      lastReported = number;
    }
  }

  const Loaded again = Load(written);
  Require(again.console.empty(), "a table written from entries loads quietly");
  Require(again.table.entryCount() == plain.size(),
          "every entry written back loads again");
  for (std::size_t i = 0; i < plain.size(); ++i) {
    Require(SameEntry(*plain[i], again.table.At(i + 1)),
            "an entry written back loads as itself");
  }
}

}  // namespace tagmend::fuzz
