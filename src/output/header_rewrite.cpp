#include "output/header_rewrite.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "support/parallel_for.h"

namespace tagmend {

namespace {

constexpr std::string_view kTagClosing = "\"]";
constexpr std::string_view kMarkedLine = "\r\n[Marked \"MERVANTO\"]";

// The closing quote of the value on `line` (which may end in CR) from
// `from` on: the first one followed by "]", or else the line's last one
// when no blank follows it and the line ends in "]". The reader turns every
// "]" of a tag line but the last into a brace and every double quote but
// the first and the last into an apostrophe, so a stored tag line holds two
// double quotes and ends in "]", and one such as [Site "a"]] is stored as
// [Site "a"}]. npos when there is neither. `end` gets the offset after the
// "]".
std::size_t FindTagClosing(std::string_view line, std::size_t from,
                           std::size_t& end) {
  const std::size_t closing = line.find(kTagClosing, from);
  if (closing != std::string_view::npos) {
    end = closing + kTagClosing.size();
    return closing;
  }
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  const std::size_t quote = line.rfind('"');
  if (line.empty() || line.back() != ']' || quote == std::string_view::npos ||
      quote < from || line[quote + 1] == ' ') {
    return std::string_view::npos;
  }
  end = line.size();
  return quote;
}

// What ends the rewrite of a game: a missing tag opening or closing, named
// by its check, or an accepted value without its quotes.
struct RewriteFault {
  std::string_view check;  // "Logic 4238" to "Logic 4245"; empty for a value
  std::string value;       // the value that lost a quote
};

bool HasQuotes(std::string_view value) {
  return value.size() >= 2 && value.front() == '"' && value.back() == '"';
}

// The tags the rewrite looks for, in the order it checks them, each by its
// opening (whose last character is the value's opening quote) and the checks
// that name a missing opening and a missing closing.
struct TagKind {
  std::string_view opening;
  std::string_view noOpening;
  std::string_view noClosing;
};
constexpr std::array<TagKind, 4> kTags = {{
    {"[Event \"", "Logic 4238", "Logic 4239"},
    {"[Site \"", "Logic 4240", "Logic 4241"},
    {"[Round \"", "Logic 4242", "Logic 4243"},
    {"[Result \"", "Logic 4244", "Logic 4245"},
}};
constexpr std::size_t kResult = 3;  // the index of the Result tag

// A line of the tag section that begins with a tag's opening.
struct TagLine {
  std::size_t start = std::string_view::npos;  // npos while none is found
  std::size_t end = 0;  // the offset of its line end, or the text's size
};

// Finds, for each of the first `wanted` tags of kTags, the first line of
// the tag section of `text` that begins with its opening, into `lines`. The
// tag section is the text up to and including the line end before the
// first empty line after the first line ("\r\n\r\n"), or the whole text
// when there is none; the search stops as soon as every tag is found, so
// it seldom reaches the section's end and never the movetext. Only line
// starts count, so a value that holds the characters of a later tag's
// opening cannot be taken for that tag. An opening holds no line end, so
// one that begins on a line of the section lies wholly in the section.
void FindTagLines(std::string_view text, std::size_t wanted,
                  std::array<TagLine, 4>& lines) {
  std::size_t left = wanted;
  std::size_t start = 0;
  while (left > 0 && start < text.size()) {
    const std::size_t lineEnd = text.find('\n', start);
    if (text[start] == '[') {
      const std::string_view rest = text.substr(start);
      for (std::size_t k = 0; k < wanted; ++k) {
        if (lines[k].start == std::string_view::npos &&
            rest.starts_with(kTags[k].opening)) {
          lines[k] = {
              start, lineEnd == std::string_view::npos ? text.size() : lineEnd};
          --left;
          break;  // no opening begins with another
        }
      }
    }
    if (lineEnd == std::string_view::npos) {
      return;
    }
    start = lineEnd + 1;
    if (lineEnd > 0 && text[lineEnd - 1] == '\r' &&
        text.substr(start, 2) == "\r\n") {
      return;  // an empty line: the tag section has ended
    }
  }
}

// The `replaced` characters at `first` give way to `value`.
struct TextEdit {
  std::size_t first;  // a 0-based offset in the text
  std::size_t replaced;
  std::string_view value;
};

// Makes the edits, which stand in text order and do not overlap, in the
// game's text at once. The text up to the end of the last edit is built
// anew in `scratch` first (so `value` may lie in the text); the rest of the
// text, the movetext, stays where it is when the new beginning is no longer
// than the old, which then ends where the old one did and the text begins
// later in its storage. Otherwise the text moves to new storage of exactly
// its new length from `arena`, or from the game's table when there is none.
void EditText(GameRef game, std::span<const TextEdit> edits, TextArena* arena,
              std::string& scratch) {
  GameRecord& record = game.record();
  const std::string_view text = record.text();
  scratch.clear();
  std::size_t from = 0;
  for (const TextEdit& edit : edits) {
    scratch.append(text.substr(from, edit.first - from));
    scratch.append(edit.value);
    from = edit.first + edit.replaced;
  }
  const std::string_view rest = text.substr(from);
  if (scratch.size() <= from) {
    char* begin = record.textStorage() + (from - scratch.size());
    std::copy(scratch.begin(), scratch.end(), begin);
    record.SetText(begin, scratch.size() + rest.size());
    return;
  }
  // The old storage stays with the table until it is released.
  const std::size_t newLength = scratch.size() + rest.size();
  char* grown = arena != nullptr ? arena->Allocate(newLength)
                                 : game.table().NewTextStorage(newLength);
  std::copy(rest.begin(), rest.end(),
            std::copy(scratch.begin(), scratch.end(), grown));
  record.SetText(grown, newLength);
}

// Does the work of RewriteGameHeader, without the console: a fault is
// returned, in `fault`, rather than raised, and the text is then left as it
// was. Every tag is found and every value checked, in the order a rewrite
// tag by tag would meet them, before the text is edited once; as a value
// holds no line end, an edit neither makes nor moves a line start, so the
// tags found in the text as it was are those such a rewrite finds. New
// storage comes from `arena`, or from the game's table when there is none;
// `scratch` is a buffer for EditText.
bool TryRewriteGameHeader(GameRef game, TextArena* arena, std::string& scratch,
                          RewriteFault& fault) {
  const std::string_view text = game.text();
  const std::size_t wanted = game.record().marked ? kTags.size() : kResult;
  std::array<TagLine, 4> lines;
  FindTagLines(text, wanted, lines);
  const std::array<std::string_view, 3> accepted = {game.event(), game.site(),
                                                    game.round()};
  std::array<TextEdit, 4> edits{};
  for (std::size_t k = 0; k < wanted; ++k) {
    if (lines[k].start == std::string_view::npos) {
      fault.check = kTags[k].noOpening;
      return false;
    }
    // The closing must stand on the tag's own line: one taken from a later
    // line would splice away the tag lines between.
    const std::size_t openingQuote =
        lines[k].start + kTags[k].opening.size() - 1;
    std::size_t closingEnd = 0;
    const std::size_t closing = FindTagClosing(text.substr(0, lines[k].end),
                                               openingQuote + 1, closingEnd);
    if (closing == std::string_view::npos) {
      fault.check = kTags[k].noClosing;
      return false;
    }
    if (k == kResult) {
      edits[k] = {closingEnd, 0, kMarkedLine};
    } else if (!HasQuotes(accepted[k])) {
      fault.value = accepted[k];
      return false;
    } else {
      edits[k] = {openingQuote, closing - openingQuote + 1, accepted[k]};
    }
  }
  // The tags stand on lines of their own, so the edits do not overlap; at
  // most four, they are put in text order by insertion.
  for (std::size_t i = 1; i < wanted; ++i) {
    for (std::size_t j = i; j > 0 && edits[j].first < edits[j - 1].first; --j) {
      std::swap(edits[j], edits[j - 1]);
    }
  }
  EditText(game, std::span(edits.data(), wanted), arena, scratch);
  return true;
}

// Ends the run with `fault`, as the check that found it does.
[[noreturn]] void RaiseRewriteFault(Console& console,
                                    const RewriteFault& fault) {
  if (!fault.check.empty()) {
    FatalError(fault.check);
  }
  CheckValueQuotes(console, fault.value);
  FatalError("error in table");  // not reached: the value has lost a quote
}

}  // namespace

void RewriteGameHeader(Console& console, GameRef game) {
  RewriteFault fault;
  std::string scratch;
  if (!TryRewriteGameHeader(game, nullptr, scratch, fault)) {
    RaiseRewriteFault(console, fault);
  }
}

void RewriteChangedGames(Console& console, GameTable& games,
                         StageProgress& progress) {
  // The games are taken as their records lie in memory, a run of records
  // at a time, on the machine's threads: table order is not the order in
  // which records and texts lie, and memory read in sequence is read ahead.
  // A game's rewrite touches its own record and text alone, and each thread
  // stores grown texts in an arena of its own, which the table takes over.
  // A game that fails is left as it was and noted; the run then ends with
  // the fault of the first failing game in table order, as one pass over
  // the games would, after that game's console output alone.
  constexpr std::size_t kRunRecords = 4096;
  constexpr std::size_t kAhead = 8;       // records
  constexpr std::size_t kTagBytes = 256;  // where the tags stand
  constexpr std::size_t kLeastPerThread = 8192;
  const std::vector<std::span<GameRecord>> runs = games.RecordRuns(kRunRecords);
  std::atomic<std::size_t> nextRun{0};
  std::atomic<std::size_t> done{0};
  std::mutex mutex;
  std::vector<const GameRecord*> failed;
  // The pieces only set how many threads take part; the runs are handed
  // out one at a time, and the caller's thread (the first piece) shows the
  // progress.
  ParallelFor(
      games.gameCount(), kLeastPerThread, [&](std::size_t begin, std::size_t) {
        TextArena arena(4 << 10, 16 << 20);
        std::string scratch;
        RewriteFault fault;
        std::vector<const GameRecord*> failedHere;
        for (std::size_t r = nextRun++; r < runs.size(); r = nextRun++) {
          const std::span<GameRecord> run = runs[r];
          for (std::size_t j = 0; j < run.size(); ++j) {
            // The records follow each other in memory, but of each
            // text only its first lines are read, which the
            // processor does not foresee: the tag lines of the game
            // a few records ahead are asked for now. (Written here,
            // not in a function of its own, which the compiler
            // would find to have no effect and drop.)
            if (j + kAhead < run.size() && run[j + kAhead].changed) {
              const char* ahead = run[j + kAhead].text().data();
              for (std::size_t at = 0; at < kTagBytes; at += 64) {
                __builtin_prefetch(ahead + at);
              }
            }
            GameRecord& record = run[j];
            if (record.changed &&
                !TryRewriteGameHeader(GameRef(games, record), &arena, scratch,
                                      fault)) {
              failedHere.push_back(&record);
            }
          }
          const std::size_t now = done += runs[r].size();
          if (begin == 0) {
            progress.Update(now, now);
          }
        }
        const std::lock_guard<std::mutex> lock(mutex);
        games.AdoptTextStorage(arena);
        failed.insert(failed.end(), failedHere.begin(), failedHere.end());
      });
  if (failed.empty()) {
    return;
  }
  // The failing games are as they were, so the first in table order fails
  // again as it did.
  const std::less<const GameRecord*> before;
  std::sort(failed.begin(), failed.end(), before);
  for (std::size_t i = 1; i <= games.gameCount(); ++i) {
    if (std::binary_search(failed.begin(), failed.end(), &games.At(i),
                           before)) {
      RewriteFault fault;
      std::string scratch;
      TryRewriteGameHeader(games.GameAt(i), nullptr, scratch, fault);
      RaiseRewriteFault(console, fault);
    }
  }
}

void SpliceGameText(GameRef game, std::size_t first,
                    std::optional<std::size_t> last, std::string_view value) {
  const TextEdit edit{first, last.has_value() ? *last - first + 1 : 0, value};
  std::string scratch;
  EditText(game, std::span(&edit, 1), nullptr, scratch);
}

void CheckValueQuotes(Console& console, std::string_view value) {
  if (HasQuotes(value)) {
    return;
  }
  Beep(console);
  Beep(console);
  console.WriteLine();
  console.WriteLine(value);
  console.BlankLine();
  console.WriteLine("***PROCESSING HAS REMOVED QUOTE FROM ABOVE STRING");
  console.WriteLine("   CHECK SITE TABLE (execution terminating)");
  FatalError("error in table");
}

}  // namespace tagmend
