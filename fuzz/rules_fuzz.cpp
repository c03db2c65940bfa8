// Each rule kind over (entry, values). The input's first line is the kind
// (1 to 12), its second an entry line of that kind's section, loaded by the
// change table loader as a real table would be; the next three lines are a
// game's Site, Event and Round values. A rule changes only the working
// values its kind names; a value it does not change stays as it was; a
// rule whose texts hold no double quote keeps a value's quotes when its
// result fits the work text (127 characters, or a longer value's length
// plus 127), so a value of any length keeps them unless the rule grows it
// by more than that; no entry the loader accepts ends the run. For Replace
// and Substitution the result must be what a plain model of the rule gives,
// where the model needs no cut to the work text and meets no runaway guard.
// The Replace model never replaces an occurrence made only of characters
// the Replace inserted.

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "games/game_table.h"
#include "games/header_values.h"
#include "games/line_readers.h"
#include "review/replace_rules.h"
#include "review/rule_kinds.h"
#include "support/line_source.h"
#include "table/change_table.h"
#include "table/table_loader.h"

namespace tagmend::fuzz {
namespace {

constexpr std::size_t kWork = 127;

constexpr std::string_view kHeaders[] = {
    "",      "*SI R", "*EV R", "*SE R", "*SI S", "*EV S", "*SE S",
    "*SI P", "*EV P", "*SE P", "*SI E", "*RO P", "*RO D",
};

bool IsDelimiter(unsigned char ch) {
  return (ch >= 0x20 && ch <= 0x2F) || (ch >= 0x3A && ch <= 0x40) ||
         (ch >= 0x7B && ch <= 0x7F);
}

// Whether the `length` characters at 0-based `at` of `text` are a word.
bool WholeWord(const std::string& text, std::size_t at, std::size_t length) {
  const bool left = at == 0 || IsDelimiter(text[at - 1]);
  const bool right =
      at + length == text.size() || IsDelimiter(text[at + length]);
  return left && right;
}

// The first occurrence of `from` at 0-based `start` or later; a search
// begins only before the last character.
std::size_t FindFrom(const std::string& text, const std::string& from,
                     std::size_t start) {
  if (start + 1 >= text.size()) {
    return std::string::npos;
  }
  return text.find(from, start);
}

// The first whole-word occurrence at `start` or later.
std::size_t FindWord(const std::string& text, const std::string& from,
                     std::size_t start) {
  std::size_t at = FindFrom(text, from, start);
  while (at != std::string::npos && !WholeWord(text, at, from.size())) {
    at = FindFrom(text, from, at + 1);
  }
  return at;
}

// The work text's capacity for a working value of `length` characters.
std::size_t WorkCapacity(std::size_t length) {
  return length <= kWork ? kWork : length + kWork;
}

// The work text after the rule, and whether the rule changed it; the model
// does not apply when the rule would cut its text to the capacity or meet
// the runaway guard of a full text.
struct Modelled {
  bool applies = true;
  bool changed = false;
  std::string text;
};

// Whether the `length` characters at `at` hold one that was not inserted.
bool TakesValue(const std::vector<bool>& inserted, std::size_t at,
                std::size_t length) {
  for (std::size_t i = at; i < at + length; ++i) {
    if (!inserted[i]) {
      return true;
    }
  }
  return false;
}

// Replace, with a mark per character: whether the Replace inserted it. An
// occurrence whose characters are all marked is passed over. Every
// replacement takes at least one unmarked character away, so the loop ends.
Modelled ModelReplace(std::string text, const std::string& from,
                      const std::string& to, bool wholeWords,
                      std::size_t capacity) {
  Modelled result;
  std::vector<bool> inserted(text.size(), false);
  const std::size_t n = from.size();
  const auto Next = [&](std::size_t start) {
    return wholeWords ? FindFrom(text, from, start) : text.find(from, start);
  };
  std::size_t start = 0;
  while (true) {
    std::size_t at = Next(start);
    while (at != std::string::npos &&
           !((!wholeWords || WholeWord(text, at, n)) &&
             TakesValue(inserted, at, n))) {
      at = Next(at + 1);
    }
    if (at == std::string::npos) {
      result.text = text;
      return result;
    }
    const bool guard = !wholeWords && text.size() >= capacity &&
                       to.size() >= n && to.compare(0, n, from) == 0;
    if (guard || text.size() - n + to.size() > capacity) {
      result.applies = false;
      return result;
    }
    text.replace(at, n, to);
    inserted.erase(inserted.begin() + static_cast<std::ptrdiff_t>(at),
                   inserted.begin() + static_cast<std::ptrdiff_t>(at + n));
    inserted.insert(inserted.begin() + static_cast<std::ptrdiff_t>(at),
                    to.size(), true);
    result.changed = true;
    // Whole words go on one character after the occurrence's start; anywhere
    // searches from the start again.
    start = wholeWords ? at + 1 : 0;
  }
}

Modelled ModelSubstitute(std::string text, const std::string& from,
                         const std::string& to, std::size_t capacity) {
  Modelled result;
  const std::size_t at = FindWord(text, from, 0);
  if (at == std::string::npos) {
    result.text = text;
    return result;
  }
  const bool restoreQuote =
      !text.empty() && text.back() == '"' && (to.empty() || to.back() != '"');
  text = text.substr(0, at) + to;
  if (text.size() > capacity) {
    result.applies = false;
    return result;
  }
  if (restoreQuote && text.size() < capacity) {
    text += '"';
  }
  result.changed = true;
  result.text = text;
  return result;
}

// The first occurrence of `from` replaced by `to`, the text then cut to
// `capacity`.
void ReplaceOnce(std::string& text, std::string_view from, std::string_view to,
                 std::size_t capacity) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) {
    text.replace(at, from.size(), to);
    text.resize(std::min(text.size(), capacity));
  }
}

// What a proposal makes of a work text of `capacity` characters: the
// question mark of an emptied value is cut like any other growth.
std::string Tidied(std::string_view text, std::size_t capacity) {
  std::string tidy = Squeezed(text);
  ReplaceOnce(tidy, "\" ", "\"", capacity);
  ReplaceOnce(tidy, " \"", "\"", capacity);
  ReplaceOnce(tidy, "\"\"", "\"?\"", capacity);
  return tidy;
}

bool QuotedOnce(std::string_view value) {
  return value.size() >= 2 && value.front() == '"' && value.back() == '"' &&
         value.substr(1, value.size() - 2).find('"') == std::string_view::npos;
}

}  // namespace

void TestOneInput(std::string_view input) {
  const std::vector<std::string_view> parts = SplitParts(input, "\n", 6);
  unsigned kindNumber = 0;
  const std::string_view number = parts[0];
  if (std::from_chars(number.data(), number.data() + number.size(), kindNumber)
              .ec != std::errc() ||
      kindNumber < 1 || kindNumber > 12) {
    return;
  }
  for (std::size_t i = 2; i <= 4; ++i) {
    if (parts[i].find_first_of("\"\r\n") != std::string_view::npos) {
      return;
    }
  }

  // The entry, as the loader takes it from a table of one section.
  EnterConsole harness;
  ChangeTable table;
  {
    std::string tableText(kHeaders[kindNumber]);
    tableText += "\n";
    tableText += parts[1];
    LineSource source = LineSource::FromText(tableText);
    ReaderState state;
    LoadChangeTable(harness.console, source, state, table, "table");
  }
  if (table.entryCount() != 1) {
    return;
  }
  const ChangeEntry& entry = table.At(1);
  const auto kind = static_cast<SectionKind>(kindNumber);
  Require(entry.kind == kind, "the entry has its section's kind");

  // A game whose Event, Site and Round values are the input's.
  const std::string site = "\"" + std::string(parts[2]) + "\"";
  const std::string event = "\"" + std::string(parts[3]) + "\"";
  const std::string round = "\"" + std::string(parts[4]) + "\"";
  GameTable games;
  GameRecord& record = games.AddGame(
      "[Event " + event + "]\r\n[Site " + site +
      "]\r\n[Date \"?\"]\r\n[Round " + round +
      "]\r\n[White \"W\"]\r\n[Black \"B\"]\r\n[Result \"*\"]\r\n\r\n*\r\n");
  ExtractHeaderValues(games, record);
  GameRef game = games.GameAt(1);
  const std::string before[3] = {std::string(game.workSite()),
                                 std::string(game.workEvent()),
                                 std::string(game.workRound())};

  RuleContext context;
  context.silent = true;
  StartEntry(entry, context);
  std::optional<bool> matched;
  try {
    matched = TryEntryOnGame(harness.console, kind, game, context);
  } catch (const FatalFault& fault) {
    Require(false,
            "no entry the loader accepts ends the run: " + fault.message);
  } catch (const ProgramEnd&) {
    Require(false, "no entry the loader accepts ends the run");
  }
  Require(matched.has_value(), "every kind 1 to 12 is tried");
  const std::string after[3] = {std::string(game.workSite()),
                                std::string(game.workEvent()),
                                std::string(game.workRound())};
  const bool flags[3] = {context.siteChanged, context.eventChanged,
                         context.roundChanged};

  // The values each kind tries: Site, Event or both, or the Round.
  const bool tries[3] = {
      kindNumber % 3 == 1 || kindNumber % 3 == 0 || kindNumber == 10,
      (kindNumber % 3 == 2 || kindNumber % 3 == 0) && kindNumber <= 9,
      kindNumber >= 11};
  bool anyChange = false;
  const std::string& from = entry.fromText;
  const std::string to = entry.toText.value_or("");
  const bool plainTexts =
      from.find('"') == std::string::npos && to.find('"') == std::string::npos;
  const bool replace = kindNumber <= 3;
  const bool substitute = kindNumber >= 4 && kindNumber <= 6;
  for (int field = 0; field < 3; ++field) {
    anyChange = anyChange || flags[field];
    if (!tries[field]) {
      Require(!flags[field] && after[field] == before[field],
              "a rule changes only the values its kind names");
      continue;
    }
    if (!flags[field]) {
      Require(after[field] == before[field],
              "a value the rule leaves is unchanged");
    }
    const std::size_t length = before[field].size();
    const std::size_t capacity = WorkCapacity(length);
    Modelled expected;
    expected.applies = false;
    if (replace) {
      expected =
          ModelReplace(before[field], from, to, entry.separator == 1, capacity);
    } else if (substitute) {
      expected = ModelSubstitute(before[field], from, to, capacity);
    }
    // Whether the rule's result fits the work text, so that nothing is cut
    // and no guard acts. Replace: its model tells. Substitution: what stood
    // before the old text, which ends before the closing quote, then the new
    // text and the quote. A pattern rule: matches do not overlap, and each
    // turns the pattern's characters into as many as the template has. An
    // Exchange adds a blank; a Round Drop leaves "?" in quotes.
    bool fits = expected.applies;
    if (substitute) {
      fits = length + to.size() <= capacity + from.size();
    } else if (kindNumber == 10) {
      fits = length + 1 <= capacity;
    } else if (kindNumber >= 7 && kindNumber != 12) {
      const std::size_t growth =
          to.size() > from.size() ? to.size() - from.size() : 0;
      fits = length + (length / from.size()) * growth <= capacity;
    } else if (kindNumber == 12) {
      fits = true;
    }
    if (plainTexts && QuotedOnce(before[field]) && fits) {
      Require(QuotedOnce(after[field]),
              "a rule without double quotes keeps the value's quotes");
    }
    if (!expected.applies) {
      continue;
    }
    Require(flags[field] == expected.changed,
            "the rule changes a value when the entry applies to it");
    Require(
        !expected.changed || after[field] == Tidied(expected.text, capacity),
        "the result is the value with the entry applied");
  }
  Require(*matched == anyChange, "a game matches when a value changed");
}

}  // namespace tagmend::fuzz
