// Each rule kind over (entry, values). The input's first line is the kind
// (1 to 12), its second an entry line of that kind's section, loaded by the
// change table loader as a real table would be; the next three lines are a
// game's Site, Event and Round values. A rule changes only the working
// values its kind names; a value it does not change stays as it was; a
// rule whose texts hold no double quote keeps a value's quotes, unless the
// value is or grows longer than the work text; no entry the loader accepts ends
// the run. For Replace and Substitution the result must be what a plain model
// of the rule gives, where the model needs no cut to the work text and the new
// text does not hold the old (the rule then finds the old text again in
// what it inserted, which is mended apart from this model).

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

// The work text after the rule, or nothing when the rule leaves it, or the
// model does not apply (a cut, or more steps than any value needs).
struct Modelled {
  bool applies = true;
  bool changed = false;
  std::string text;
};

Modelled ModelReplace(std::string text, const std::string& from,
                      const std::string& to, bool wholeWords) {
  Modelled result;
  std::size_t start = 0;
  for (int step = 0; step < 10000; ++step) {
    const std::size_t at =
        wholeWords ? FindWord(text, from, start) : text.find(from);
    if (at == std::string::npos) {
      result.text = text;
      return result;
    }
    text.replace(at, from.size(), to);
    result.changed = true;
    if (text.size() >= kWork) {
      result.applies = false;
      return result;
    }
    start = at + 1;
  }
  result.applies = false;
  return result;
}

Modelled ModelSubstitute(std::string text, const std::string& from,
                         const std::string& to) {
  Modelled result;
  const std::size_t at = FindWord(text, from, 0);
  if (at == std::string::npos) {
    result.text = text;
    return result;
  }
  const bool restoreQuote =
      !text.empty() && text.back() == '"' && (to.empty() || to.back() != '"');
  text = text.substr(0, at) + to;
  if (text.size() >= kWork) {
    result.applies = false;
    return result;
  }
  if (restoreQuote) {
    text += '"';
  }
  result.changed = true;
  result.text = text;
  return result;
}

void ReplaceOnce(std::string& text, std::string_view from,
                 std::string_view to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) {
    text.replace(at, from.size(), to);
  }
}

// What a proposal makes of a work text.
std::string Tidied(std::string_view text) {
  std::string tidy = Squeezed(text);
  ReplaceOnce(tidy, "\" ", "\"");
  ReplaceOnce(tidy, " \"", "\"");
  ReplaceOnce(tidy, "\"\"", "\"?\"");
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
  // A Replace whose new text holds the old feeds on its own output until
  // the work text is full (mended apart from this target).
  const bool feedsOnItself =
      kindNumber <= 3 && to.find(from) != std::string::npos;
  const bool plainTexts = from.find('"') == std::string::npos &&
                          to.find('"') == std::string::npos && !feedsOnItself;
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
    // The longest work text the rule can make, but for Replace, whose
    // model tells.
    const std::size_t length = before[field].size();
    std::size_t longest = length + 1;
    if (kindNumber >= 4 && kindNumber <= 6) {
      longest = length + to.size() + 1;
    } else if (kindNumber >= 7 && kindNumber != 10 && kindNumber != 12) {
      longest = length + (length / from.size() + 1) * to.size();
    } else if (kindNumber <= 3) {
      longest =
          ModelReplace(before[field], from, to, entry.separator == 1).applies
              ? 0
              : kWork;
    }
    // A working value longer than the work text is cut as it enters it
    // (mended apart from this target).
    if (plainTexts && QuotedOnce(before[field]) && length < kWork &&
        longest < kWork) {
      Require(QuotedOnce(after[field]),
              "a rule without double quotes keeps the value's quotes");
    }
    if (before[field].size() > kWork || from.empty()) {
      continue;
    }
    Modelled expected;
    if (kindNumber <= 3 && !feedsOnItself) {
      expected = ModelReplace(before[field], from, to, entry.separator == 1);
    } else if (kindNumber >= 4 && kindNumber <= 6) {
      expected = ModelSubstitute(before[field], from, to);
    } else {
      continue;
    }
    if (!expected.applies) {
      continue;
    }
    Require(flags[field] == expected.changed,
            "the rule changes a value when the entry applies to it");
    Require(!expected.changed || after[field] == Tidied(expected.text),
            "the result is the value with the entry applied");
  }
  Require(*matched == anyChange, "a game matches when a value changed");
}

}  // namespace tagmend::fuzz
