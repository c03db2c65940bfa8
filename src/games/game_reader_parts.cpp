#include "games/game_reader_parts.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include "games/game_reader.h"
#include "games/header_values.h"

namespace tagmend {

namespace {

constexpr std::string_view kEventStart = "\n[Event ";
// Parts are cut at about this many bytes at least, and at most. Small
// parts cost little, and a part in which the reader reports or repairs
// anything is read again on one thread: the smaller the parts, the less of
// a collection with a few faulty games is read twice.
constexpr std::size_t kLeastPartBytes = std::size_t{256} << 10;
constexpr std::size_t kMostPartBytes = std::size_t{2} << 20;

// The single-thread reader gives back what it has passed in steps of this.
constexpr std::size_t kReleaseBehindBytes = std::size_t{8} << 20;

// Where a part can begin: a line that begins "[Event " and follows a blank
// line (LF or CR LF alone).
struct PartStart {
  std::size_t begin;    // the "[Event " line's first byte
  std::size_t lineEnd;  // just after that line's line end
};

// The first part start at or after `from`, or none (`begin` == npos).
PartStart FindPartStart(std::string_view bytes, std::size_t from) {
  std::size_t at = from < 1 ? 0 : from - 1;
  for (;;) {
    at = bytes.find(kEventStart, at);
    if (at == std::string_view::npos) {
      return {std::string_view::npos, 0};
    }
    const std::size_t begin = at + 1;
    const bool afterBlank =
        at >= 1 &&
        (bytes[at - 1] == '\n' ||
         (at >= 2 && bytes[at - 1] == '\r' && bytes[at - 2] == '\n'));
    if (begin >= from && afterBlank) {
      const std::size_t end = bytes.find('\n', begin);
      return {begin, end == std::string_view::npos ? bytes.size() : end + 1};
    }
    at = begin;
  }
}

std::size_t ChosenPartBytes(std::size_t size, std::size_t threads) {
  if (const char* forced = std::getenv("TAGMEND_READER_PART_BYTES")) {
    std::size_t value = 0;
    const char* end = forced + std::strlen(forced);
    if (std::from_chars(forced, end, value).ec == std::errc() && value > 0) {
      return value;
    }
  }
  if (threads == 1) {
    return SIZE_MAX;  // one thread reads best in one piece
  }
  return std::clamp(size / (threads * 64), kLeastPartBytes, kMostPartBytes);
}

// One part as its thread read it.
struct PartReading {
  GameTable games;
  ReaderState state;         // local: line and game numbers count from 0
  std::size_t position = 0;  // where its reading stopped in the bytes
  bool taken = false;        // read to its end, cleanly, and wrote nothing
};

// True when a reader whose next line is at `position`, with `state`, stands
// at the part start `start` as a fresh start there would: just before its
// "[Event " line, or just after it with that line current.
bool StandsAt(const ReaderState& state, std::size_t position,
              const PartStart& start) {
  if (state.endOfInput) {
    return false;
  }
  return (position == start.begin && state.currentLine.empty()) ||
         (position == start.lineEnd && !state.currentLine.empty());
}

// Reads the games of the part from `begin` to the start `next` (or to the
// end of the bytes when `next` is null) on a console of its own, stopping as
// soon as it writes anything or its reading leaves the part; `taken` tells
// whether it read the part to its end so.
void ReadPartGames(const LineSource& source, std::size_t begin,
                   const PartStart* next, PartReading& part) {
  LineSource lines = source.Part(
      begin, next != nullptr ? next->lineEnd : source.Bytes().size());
  std::istringstream in;
  std::ostringstream out;
  Console console(in, out, out);
  std::string text;
  try {
    for (;;) {
      const std::size_t before = part.games.gameCount();
      ReadGame(console, lines, part.state, part.games, text);
      if (out.tellp() > 0 || lines.overran()) {
        return;
      }
      // The values are taken while the text is at hand.
      for (std::size_t i = before + 1; i <= part.games.gameCount(); ++i) {
        ExtractInTextHeaderValues(part.games, part.games.At(i));
      }
      if (part.state.endOfInput) {
        part.taken = next == nullptr;
        break;
      }
      if (next != nullptr && StandsAt(part.state, lines.position(), *next)) {
        part.taken = true;
        break;
      }
      if (next != nullptr && lines.position() >= next->begin) {
        return;
      }
    }
  } catch (const ProgramEnd&) {
    // A held-back console that was read from (a pause); the part is read
    // again on the run's console.
    return;
  } catch (const FatalFault&) {
    // Raised again when the part is read again on the run's console.
    return;
  }
  part.position = lines.position();
}

// Reads the part as ReadPartGames does. A part not read to its end keeps
// nothing; a part read whole may give back its bytes from `releaseFrom` on.
void ReadPart(const LineSource& source, std::size_t begin,
              std::size_t releaseFrom, const PartStart* next,
              PartReading& part) {
  ReadPartGames(source, begin, next, part);
  if (!part.taken) {
    // Read again on the run's console; what was read here is not needed.
    part.games.ReleaseGames();
    return;
  }
  // A part none of whose games stands in place is read no more: its memory
  // goes back at once, so that a source whose games are all copied (LF line
  // ends) is not held twice. The start line, which the part before reads
  // too, and the next part's start line stay.
  if (!part.games.HoldsInPlaceTexts()) {
    source.ReleaseBytes(releaseFrom,
                        next != nullptr ? next->begin : source.Bytes().size());
  }
}

}  // namespace

bool ReadAllGames(Console& console, LineSource& source, ReaderState& state,
                  GameTable& games, std::string& gameTextBuffer,
                  std::size_t partBytes, StageProgress* progress) {
  const std::string_view bytes = source.Bytes();
  const std::size_t threads =
      std::max<std::size_t>(1, std::thread::hardware_concurrency());
  if (partBytes == 0) {
    partBytes = ChosenPartBytes(bytes.size(), threads);
  }
  std::vector<PartStart> starts;  // of the parts after the first
  // Each part begins at the first part start at least `partBytes` after
  // the one before.
  const auto after = [&](std::size_t at) {
    return bytes.size() - at > partBytes ? at + partBytes : bytes.size();
  };
  for (std::size_t from = after(source.position()); from < bytes.size();
       from = after(from)) {
    const PartStart start = FindPartStart(bytes, from);
    if (start.begin == std::string_view::npos) {
      break;
    }
    starts.push_back(start);
    from = std::max(from, start.begin);
  }

  std::vector<PartReading> parts(starts.size() + 1);
  if (!starts.empty()) {
    std::atomic<std::size_t> nextPart{0};
    std::atomic<std::size_t> gamesRead{0};
    std::atomic<std::size_t> bytesRead{0};
    const std::size_t first = source.position();
    const auto readParts = [&](bool reporting) {
      for (std::size_t k = nextPart++; k < parts.size(); k = nextPart++) {
        const std::size_t begin = k == 0 ? first : starts[k - 1].begin;
        const std::size_t end =
            k < starts.size() ? starts[k].begin : bytes.size();
        ReadPart(source, begin, k == 0 ? first : starts[k - 1].lineEnd,
                 k < starts.size() ? &starts[k] : nullptr, parts[k]);
        gamesRead += parts[k].games.gameCount();
        bytesRead += end - begin;
        if (reporting && progress != nullptr) {
          progress->Update(gamesRead, bytesRead);
        }
      }
    };
    const auto work = [&] { readParts(false); };
    std::vector<std::thread> workers;
    for (std::size_t i = 1; i < std::min(threads, parts.size()); ++i) {
      workers.emplace_back(work);
    }
    readParts(true);
    for (std::thread& worker : workers) {
      worker.join();
    }
  }

  // Room for the references of the games the parts hold is made once:
  // growing step by step as the parts are joined would copy them again and
  // again into fresh memory.
  std::size_t inParts = 0;
  for (const PartReading& part : parts) {
    inParts += part.games.gameCount();
  }
  games.ReserveGames(games.gameCount() + inParts);

  // The join: part k + 1 begins at starts[k]; the first part at the
  // source's start, where the reading stands before anything is read.
  // The games the join moves are numbered however the reading ends (a pause
  // answered by quitting ends it in the middle).
  struct NumberOnLeaving {
    GameTable& games;
    ~NumberOnLeaving() { games.NumberAppendedGames(); }
  } numbering{games};
  bool firstRead = false;
  bool firstEnded = false;
  std::size_t gamesSinceUpdate = 0;
  // The single-thread reader gives back the bytes behind it from here on.
  std::size_t keepFrom = 0;
  std::size_t k = 0;
  for (;;) {
    while (k > 0 && k <= starts.size() &&
           source.position() > starts[k - 1].lineEnd) {
      ++k;
    }
    const bool standing =
        k == 0 ? !firstRead
               : k <= starts.size() &&
                     StandsAt(state, source.position(), starts[k - 1]);
    if (standing && parts[k].taken && !starts.empty()) {
      PartReading& part = parts[k];
      const std::int64_t linesBefore =
          state.lineNumber - (state.currentLine.empty() ? 0 : 1);
      games.AppendGames(part.games);
      state.lineNumber = linesBefore + part.state.lineNumber;
      state.gameNumber += part.state.gameNumber;
      state.currentLine = std::move(part.state.currentLine);
      state.currentLineOffset = part.state.currentLineOffset;
      state.endOfInput = part.state.endOfInput;
      source.SetPosition(part.position);
      keepFrom = part.position;
      firstRead = true;
      ++k;
      if (state.endOfInput) {
        break;
      }
      continue;
    }
    if (k == 0) {
      k = 1;
    }
    const std::size_t storedBefore = games.gameCount();
    ReadGame(console, source, state, games, gameTextBuffer);
    if (games.gameCount() > storedBefore) {
      const std::string_view text = games.At(games.gameCount()).text();
      if (std::less_equal<const char*>()(bytes.data(), text.data()) &&
          std::less<const char*>()(text.data(), bytes.data() + bytes.size())) {
        keepFrom =
            static_cast<std::size_t>(text.data() - bytes.data()) + text.size();
      }
    }
    // What this reader has passed, it reads no more: the bytes behind it
    // that no game kept in place holds go back (a source whose games are
    // all repaired or copied is not held twice).
    const std::size_t needed =
        state.currentLine.empty() ? source.position() : state.currentLineOffset;
    if (needed > keepFrom && needed - keepFrom >= kReleaseBehindBytes) {
      source.ReleaseBytes(keepFrom, needed);
      keepFrom = needed;
    }
    if (source.fault() == SourceFault::Shortened) {
      StopCouldNotRead(console, source.name(),
                       "the file became shorter while it was read (another "
                       "program changed it)");
    }
    if (source.fault() != SourceFault::None) {
      StopCouldNotRead(console, source.name(),
                       std::strerror(source.faultCode()));
    }
    if (progress != nullptr && ++gamesSinceUpdate == 1024) {
      gamesSinceUpdate = 0;
      progress->Update(games.gameCount(), source.position());
    }
    if (!firstRead) {
      firstRead = true;
      firstEnded = state.endOfInput;
    }
    if (state.endOfInput) {
      break;
    }
  }
  return firstEnded;
}

}  // namespace tagmend
