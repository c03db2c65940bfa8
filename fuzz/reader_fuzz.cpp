// The PGN reader over a whole source. Every stored game must be made of the
// source's lines in order: each of its lines is one source line, squeezed
// (or, for an "[Event " line at which an error skip stopped, as read), with
// brackets and double quotes repaired in tag lines; a game's lines follow
// one another in the source, but for one empty line that the reader puts
// after tags that the movetext follows directly; games never share a line
// and keep their order; every line ends with CR LF.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "games/game_reader.h"
#include "games/game_table.h"
#include "games/line_readers.h"
#include "support/line_source.h"

namespace tagmend::fuzz {
namespace {

// Whether `stored` is `line` with none or some of the reader's repairs:
// "[" to "{", "]" to "}", a double quote to a single quote.
bool RepairOf(std::string_view stored, std::string_view line) {
  if (stored.size() != line.size()) {
    return false;
  }
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char from = line[i];
    const char to = stored[i];
    if (to != from && !(from == '[' && to == '{') &&
        !(from == ']' && to == '}') && !(from == '"' && to == '\'')) {
      return false;
    }
  }
  return true;
}

bool StoredFrom(std::string_view stored, std::string_view line) {
  return RepairOf(stored, Squeezed(line)) || RepairOf(stored, line);
}

std::vector<std::string_view> GameLines(std::string_view text) {
  Require(text.size() >= 2 && text.substr(text.size() - 2) == "\r\n",
          "a game's text ends with CR LF");
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
  return lines;
}

// Finds the game's lines in `source` from `cursor` on; on success moves
// `cursor` past the game's last line.
bool FindGame(const std::vector<std::string_view>& game,
              const std::vector<std::string_view>& source,
              std::size_t& cursor) {
  for (std::size_t start = cursor; start < source.size(); ++start) {
    if (!StoredFrom(game[0], source[start])) {
      continue;
    }
    std::size_t i = 0;
    std::size_t j = start;
    bool inserted = false;
    bool ok = true;
    while (i < game.size()) {
      if (j < source.size() && StoredFrom(game[i], source[j])) {
        ++i;
        ++j;
      } else if (game[i].empty() && !inserted) {
        inserted = true;
        ++i;
      } else {
        ok = false;
        break;
      }
    }
    if (ok) {
      cursor = j;
      return true;
    }
  }
  return false;
}

}  // namespace

void TestOneInput(std::string_view input) {
  const std::string text(input);
  const std::vector<std::string_view> lines = SplitLines(text);

  EnterConsole harness;
  LineSource source = LineSource::FromText(text);
  ReaderState state;
  GameTable games;
  std::string buffer;
  std::size_t calls = 0;
  try {
    do {
      ReadGame(harness.console, source, state, games, buffer);
      ++calls;
      Require(calls <= lines.size() + 1, "every call of the reader moves on");
    } while (!state.endOfInput);
  } catch (const FatalFault& fault) {
    Require(false, "the reader ends no run: " + fault.message);
  } catch (const ProgramEnd&) {
    Require(false, "the reader ends no run");
  }
  std::size_t cursor = 0;
  std::size_t eventLines = 0;
  for (std::string_view line : lines) {
    const bool starts = line.substr(0, 7) == "[Event " ||
                        Squeezed(line).substr(0, 7) == "[Event ";
    eventLines += starts ? 1 : 0;
  }
  Require(games.gameCount() <= eventLines,
          "every stored game has an [Event line of its own");
  for (std::size_t position = 1; position <= games.gameCount(); ++position) {
    const GameRecord& game = games.At(position);
    Require(game.loadNumber == static_cast<std::int64_t>(position),
            "load numbers count the stored games");
    const std::vector<std::string_view> gameLines = GameLines(game.text());
    Require(gameLines[0].substr(0, 7) == "[Event ",
            "a stored game begins with its [Event line");
    const bool found = FindGame(gameLines, lines, cursor);
    if (!found) {
      std::fprintf(stderr, "game %zu, not found from source line %zu:\n",
                   position, cursor + 1);
      for (std::string_view line : gameLines) {
        std::fprintf(stderr, "  |%.*s|\n", static_cast<int>(line.size()),
                     line.data());
      }
    }
    Require(found, "a stored game is made of the source's lines in order");
  }
}

}  // namespace tagmend::fuzz
