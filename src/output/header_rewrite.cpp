#include "output/header_rewrite.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>

#include "support/parallel_for.h"

namespace tagmend {

namespace {

constexpr std::string_view kTagClosing = "\"]";
constexpr std::string_view kMarkedLine = "\r\n[Marked \"MERVANTO\"]";

// The length of the tag section: the text up to and including the line end
// before the first empty line, or the whole text when there is none. Tags
// are looked for only there, so the movetext is never searched.
std::size_t HeaderLength(std::string_view text) {
  const std::size_t blank = text.find("\r\n\r\n");
  return blank == std::string_view::npos ? text.size() : blank + 2;
}

// The 0-based offset of the first header line that begins with `opening`,
// or npos. Only line starts count, so a value that holds the characters of
// a later tag's opening cannot be taken for that tag.
std::size_t FindTagOpening(std::string_view header, std::string_view opening) {
  if (header.substr(0, opening.size()) == opening) {
    return 0;
  }
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = header.find(opening, from);
    if (at == std::string_view::npos) {
      return at;
    }
    if (header[at - 1] == '\n') {
      return at;
    }
    from = at + 1;
  }
}

struct TagValue {
  std::size_t openingQuote;  // 0-based offsets in the text
  std::size_t closingQuote;
  std::size_t closingEnd;  // just after the tag's closing bracket
};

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

// Finds the quotes around the value of the tag that `opening` begins (its
// last character is the opening quote; the closing quote is found on the
// same line by FindTagClosing) in `header`, the tag section of a text,
// into `tag`; a missing opening or closing sets `fault` to `noOpening` or
// `noClosing` and returns false.
bool FindTagValue(std::string_view header, std::string_view opening,
                  std::string_view noOpening, std::string_view noClosing,
                  TagValue& tag, RewriteFault& fault) {
  const std::size_t at = FindTagOpening(header, opening);
  if (at == std::string_view::npos) {
    fault.check = noOpening;
    return false;
  }
  // The closing must stand on the tag's own line: one taken from a later
  // line would splice away the tag lines between.
  const std::size_t openingQuote = at + opening.size() - 1;
  const std::string_view line =
      header.substr(0, header.find('\n', openingQuote));
  std::size_t closingEnd = 0;
  const std::size_t closing =
      FindTagClosing(line, openingQuote + 1, closingEnd);
  if (closing == std::string_view::npos) {
    fault.check = noClosing;
    return false;
  }
  tag = {openingQuote, closing, closingEnd};
  return true;
}

// SpliceGameText, taking new storage from `arena`, or from the game's table
// when there is none.
void SpliceText(GameRef game, std::size_t first,
                std::optional<std::size_t> last, std::string_view value,
                TextArena* arena) {
  GameRecord& record = game.record();
  const std::string_view text = record.text();
  const std::size_t replaced = last.has_value() ? *last - first + 1 : 0;
  const std::size_t length = value.size();
  if (length <= replaced) {
    // Overwrite in place; only a shorter value moves the tail, left, once.
    char* storage = record.textStorage();
    std::copy(value.begin(), value.end(), storage + first);
    if (length < replaced) {
      std::copy(text.begin() + static_cast<std::ptrdiff_t>(first + replaced),
                text.end(), storage + first + length);
    }
    record.SetText(storage, text.size() - replaced + length);
    return;
  }
  // A longer value: new storage of exactly the new length; the old storage
  // stays with the table until it is released.
  const std::size_t newLength = text.size() - replaced + length;
  char* grown = arena != nullptr ? arena->Allocate(newLength)
                                 : game.table().NewTextStorage(newLength);
  char* end = std::copy(
      text.begin(), text.begin() + static_cast<std::ptrdiff_t>(first), grown);
  end = std::copy(value.begin(), value.end(), end);
  std::copy(text.begin() + static_cast<std::ptrdiff_t>(first + replaced),
            text.end(), end);
  record.SetText(grown, newLength);
}

// Writes `accepted`, whole, over the quoted value of the tag that `opening`
// begins in the first `headerLength` characters of the text, the tag
// section, which then moves by as much as the text grows; returns false
// with `fault` set when it cannot. A value holds no line end, so a splice
// neither makes nor breaks the empty line that ends the tag section.
bool RewriteTagValue(GameRef game, std::size_t& headerLength,
                     std::string_view opening, std::string_view accepted,
                     std::string_view noOpening, std::string_view noClosing,
                     TextArena* arena, RewriteFault& fault) {
  TagValue tag{};
  if (!FindTagValue(game.text().substr(0, headerLength), opening, noOpening,
                    noClosing, tag, fault)) {
    return false;
  }
  if (!HasQuotes(accepted)) {
    fault.value = accepted;
    return false;
  }
  const std::size_t before = game.text().size();
  SpliceText(game, tag.openingQuote, tag.closingQuote, accepted, arena);
  headerLength = headerLength + game.text().size() - before;
  return true;
}

// Does the work of RewriteGameHeader, without the console: a fault is
// returned, in `fault`, rather than raised, and the text is then left as
// far as the rewrite went. New storage comes from `arena`, or from the
// game's table when there is none.
bool TryRewriteGameHeader(GameRef game, TextArena* arena, RewriteFault& fault) {
  // The accepted values may lie in the text the splices change, so they are
  // copied first.
  const std::string event(game.event());
  const std::string site(game.site());
  const std::string round(game.round());
  std::size_t headerLength = HeaderLength(game.text());
  if (!RewriteTagValue(game, headerLength, "[Event \"", event, "Logic 4238",
                       "Logic 4239", arena, fault) ||
      !RewriteTagValue(game, headerLength, "[Site \"", site, "Logic 4240",
                       "Logic 4241", arena, fault) ||
      !RewriteTagValue(game, headerLength, "[Round \"", round, "Logic 4242",
                       "Logic 4243", arena, fault)) {
    return false;
  }
  if (game.record().marked) {
    TagValue result{};
    if (!FindTagValue(game.text().substr(0, headerLength), "[Result \"",
                      "Logic 4244", "Logic 4245", result, fault)) {
      return false;
    }
    SpliceText(game, result.closingEnd, std::nullopt, kMarkedLine, arena);
  }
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

// Asks the processor for the record of the game two steps ahead of 0-based
// position `i` and for the text of the one a step ahead, when it is to be
// rewritten, up to `end`: table order is not the order in which records
// and texts lie, so each game would otherwise begin with waits for memory.
void PrefetchAhead(GameTable& games, std::size_t i, std::size_t end) {
  constexpr std::size_t kStep = 8;
  if (i + 2 * kStep < end) {
    __builtin_prefetch(&games.At(i + 2 * kStep + 1));
  }
  if (i + kStep < end) {
    const GameRecord& ahead = games.At(i + kStep + 1);
    if (ahead.changed) {
      __builtin_prefetch(ahead.text().data());
    }
  }
}

}  // namespace

void RewriteGameHeader(Console& console, GameRef game) {
  RewriteFault fault;
  if (!TryRewriteGameHeader(game, nullptr, fault)) {
    RaiseRewriteFault(console, fault);
  }
}

void RewriteChangedGames(Console& console, GameTable& games,
                         StageProgress& progress) {
  // The games are taken a share at a time, each share on the machine's
  // threads; progress is shown between shares. A game's rewrite touches its
  // own record and text alone, and each thread stores grown texts in an
  // arena of its own, which the table takes over. A thread stops at its
  // first fault; the run ends with the fault of the first failing game in
  // table order, as one pass over the games would, and a fault ends the
  // run before any game after the share is touched.
  constexpr std::size_t kShare = std::size_t{1} << 17;
  constexpr std::size_t kLeastPerThread = 8192;
  const std::size_t count = games.gameCount();
  std::mutex mutex;
  for (std::size_t shareBegin = 0; shareBegin < count; shareBegin += kShare) {
    const std::size_t shareSize = std::min(kShare, count - shareBegin);
    std::size_t firstFailing = count;  // 0-based; count when none failed
    RewriteFault firstFault;
    ParallelFor(shareSize, kLeastPerThread,
                [&](std::size_t begin, std::size_t end) {
                  TextArena arena(4 << 10, 16 << 20);
                  RewriteFault fault;
                  std::size_t failing = count;
                  const std::size_t last = shareBegin + end;
                  for (std::size_t i = shareBegin + begin; i < last; ++i) {
                    PrefetchAhead(games, i, last);
                    const GameRef game = games.GameAt(i + 1);
                    if (game.record().changed &&
                        !TryRewriteGameHeader(game, &arena, fault)) {
                      failing = i;
                      break;
                    }
                  }
                  const std::lock_guard<std::mutex> lock(mutex);
                  games.AdoptTextStorage(arena);
                  if (failing < firstFailing) {
                    firstFailing = failing;
                    firstFault = std::move(fault);
                  }
                });
    if (firstFailing < count) {
      RaiseRewriteFault(console, firstFault);
    }
    const std::size_t done = shareBegin + shareSize;
    progress.Update(done, done);
  }
}

void SpliceGameText(GameRef game, std::size_t first,
                    std::optional<std::size_t> last, std::string_view value) {
  SpliceText(game, first, last, value, nullptr);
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
