#include "output/game_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "console/stage_progress.h"
#include "support/file_utils.h"
#include "support/parallel_for.h"

namespace tagmend {

int Destination::OpenDevice(const std::string& path, int flags, bool& handled) {
  // A device or other file that is not regular cannot be replaced by a
  // rename; it is written directly, the link followed. O_NONBLOCK: a named
  // pipe that nobody reads is refused at once instead of waiting for ever.
  handled = false;
  const std::string target = FollowLink(path);
  struct stat info {};
  if (path.empty() || path.back() == '/' ||
      ::stat(target.c_str(), &info) != 0 || S_ISREG(info.st_mode) ||
      S_ISDIR(info.st_mode)) {
    return 0;
  }
  handled = true;
  fd_ = ::open(target.c_str(), flags | O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    return errno;
  }
  const int status = ::fcntl(fd_, F_GETFL);
  if (status < 0 || ::fcntl(fd_, F_SETFL, status & ~O_NONBLOCK) != 0) {
    const int code = errno;
    Discard();
    return code;
  }
  direct_ = BlockWriter(fd_);
  return 0;
}

int Destination::OpenForAppend(const std::string& path) {
  bool device = false;
  const int code = OpenDevice(path, O_APPEND, device);
  if (device) {
    return code;
  }
  return replacement_.OpenForAppend(path) ? 0 : errno;
}

int Destination::OpenForCreate(const std::string& path) {
  bool device = false;
  const int code = OpenDevice(path, O_TRUNC, device);
  if (device) {
    return code;
  }
  return replacement_.Open(path) ? 0 : errno;
}

bool Destination::Put(std::string_view bytes) {
  return fd_ >= 0 ? direct_.Put(bytes) : replacement_.Write(bytes);
}

void Destination::Reserve(std::int64_t bytes) {
  if (fd_ < 0) {
    replacement_.Reserve(bytes);
  }
}

int Destination::Complete() {
  if (fd_ < 0) {
    return replacement_.Commit() ? 0 : errno;
  }
  if (!direct_.Flush()) {
    const int code = errno;
    Discard();
    return code;
  }
  const int fd = fd_;
  fd_ = -1;
  direct_ = BlockWriter();
  return ::close(fd) != 0 ? errno : 0;
}

void Destination::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  direct_ = BlockWriter();
  replacement_.Discard();
}

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Asks the processor to bring the lines of `text` and the bytes after it
// into its cache: the texts of games that grew lie wherever their rewrite
// put them, in table order, and the source's bytes have long left the
// cache, so a game whose text is asked for in time costs no wait when it is
// copied out. Always inlined: a call to a function that only prefetches is
// taken for one without effect and dropped.
[[gnu::always_inline]] inline void PrefetchText(std::string_view text) {
  constexpr std::size_t kLine = 64;
  constexpr std::size_t kMostBytes = 4096;
  const std::size_t bytes = std::min(text.size(), kMostBytes);
  for (std::size_t at = 0; at < bytes; at += kLine) {
    __builtin_prefetch(text.data() + at);
  }
  __builtin_prefetch(text.data() + text.size());
}

// Cuts the games `first` to `last` (1-based, in table order) into the
// pieces of the destination that hold them, each to be followed by a line
// end: a piece is one game's text, or the texts of games that follow each
// other in the source's bytes with one CR LF between them (a source already
// squeezed, with CR LF line ends and one blank line after each game).
void CutIntoPieces(const GameTable& games, std::size_t first, std::size_t last,
                   std::vector<std::string_view>& pieces) {
  // A piece is cut at about this size, so that the progress moves.
  constexpr std::size_t kMostPerPiece = std::size_t{64} << 20;
  const char* runStart = nullptr;  // the piece so far begins here...
  const char* runEnd = nullptr;    // ...and ends here, a game text's end
  for (std::size_t i = first; i <= last; ++i) {
    const std::string_view text = games.At(i).text();
    if (runStart != nullptr && games.Adjoining(runEnd, text.data()) &&
        static_cast<std::size_t>(text.data() - runEnd) == kLineEnd.size() &&
        std::string_view(runEnd, kLineEnd.size()) == kLineEnd &&
        static_cast<std::size_t>(runEnd - runStart) < kMostPerPiece) {
      runEnd = text.data() + text.size();
      continue;
    }
    if (runStart != nullptr) {
      pieces.emplace_back(runStart,
                          static_cast<std::size_t>(runEnd - runStart));
    }
    runStart = text.data();
    runEnd = text.data() + text.size();
  }
  if (runStart != nullptr) {
    pieces.emplace_back(runStart, static_cast<std::size_t>(runEnd - runStart));
  }
}

// Writes everything and completes the destination; the system's error
// number, or 0. On failure the destination is left as it was before. The
// pieces are found first, on all threads: looking at every game's record
// and the bytes around its text cost the writing thread, which bounds the
// stage, about a sixth of its time. Their room in the file is asked for
// before the first write. The bulk of an unchanged source then goes out in
// large writes straight from its bytes.
int WriteAndComplete(Destination& file, const GameTable& games,
                     StageProgress& progress) {
  // The games of one group are cut on one thread; progress moves by groups.
  constexpr std::size_t kGroupGames = 16384;
  const std::size_t count = games.gameCount();
  std::vector<std::vector<std::string_view>> groups((count + kGroupGames - 1) /
                                                    kGroupGames);
  // What each group's pieces and their line ends come to.
  std::vector<std::int64_t> groupBytes(groups.size(), 0);
  ParallelFor(groups.size(), 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t g = begin; g < end; ++g) {
      CutIntoPieces(games, g * kGroupGames + 1,
                    std::min(count, (g + 1) * kGroupGames), groups[g]);
      for (const std::string_view piece : groups[g]) {
        groupBytes[g] +=
            static_cast<std::int64_t>(piece.size() + kLineEnd.size());
      }
    }
  });
  std::int64_t total = static_cast<std::int64_t>(kLineEnd.size());
  for (const std::int64_t bytes : groupBytes) {
    total += bytes;
  }
  file.Reserve(total);
  // The pieces this far ahead are asked for early (PrefetchText).
  constexpr std::size_t kReadAhead = 32;
  bool written = file.Put(kLineEnd);
  for (std::size_t g = 0; written && g < groups.size(); ++g) {
    const std::vector<std::string_view>& pieces = groups[g];
    for (std::size_t k = 0; written && k < pieces.size(); ++k) {
      if (k + kReadAhead < pieces.size()) {
        PrefetchText(pieces[k + kReadAhead]);
      }
      written = file.Put(pieces[k]) && file.Put(kLineEnd);
    }
    const std::size_t done = std::min(count, (g + 1) * kGroupGames);
    progress.Update(done, done);
  }
  if (!written) {
    const int code = errno;
    file.Discard();
    return code;
  }
  return file.Complete();
}

}  // namespace

OpenedDestination OpenDestination(Console& console, std::string_view home,
                                  std::string_view name,
                                  std::uint8_t outputOption) {
  OpenedDestination opened;
  opened.outputWord = "written";
  const std::string full = MakePath(home, name);
  char choice = 'O';
  if (FileExists(full)) {
    if (outputOption == 0) {
      choice = 'O';  // "Overwrite (no warning)"
    } else if (outputOption == 2) {
      choice = 'A';  // "Append (no warning)"
    } else {
      choice = AskExistingFile(console, full);
    }
  }
  if (choice == 'C') {
    return opened;
  }
  auto file = std::make_unique<Destination>(std::string(name));
  // A zero byte would end the name for the system, which would then write
  // the file named by the part before it.
  const int code = full.find('\0') != std::string::npos ? EINVAL
                   : choice == 'A' ? file->OpenForAppend(full)
                                   : file->OpenForCreate(full);
  if (code != 0) {
    file.reset();
    Beep(console);
    console.BlankLine();
    console.WriteLine("IOError while trying to open " + std::string(name));
    Pause(console);
    opened.failed = true;
    return opened;
  }
  if (choice == 'A') {
    opened.outputWord = "appended";
  }
  opened.file = std::move(file);
  return opened;
}

char AskExistingFile(Console& console, std::string_view fullName) {
  console.BlankLine();
  console.WriteLine(" The file " + std::string(fullName) + " already exists");
  console.BlankLine();
  console.WriteLine(" Enter option...");
  console.BlankLine();
  console.WriteLine("   a - append (default)");
  console.WriteLine("   o - overwrite");
  console.WriteLine("   c - cancel");
  console.Write(" > ");
  const ShortText reply = console.ReadReply(9);
  if (reply.empty()) {
    return 'A';
  }
  switch (reply.At(1)) {
    case 'a':
    case 'A':
      return 'A';
    case 'o':
    case 'O':
      return 'O';
    default:
      return 'C';
  }
}

bool WriteGames(Console& console, Destination& file, const GameTable& games) {
  StageProgress progress(console, " Writing games...", games.gameCount(),
                         "games");
  const int code = WriteAndComplete(file, games, progress);
  progress.End();
  if (code == 0) {
    return true;
  }
  Beep(console);
  console.BlankLine();
  if (file.damaged()) {
    // Rewritten in place and stopped part way: the old content is gone.
    console.WriteLine(" IOError while writing " + file.displayName() +
                      " in place: " + std::strerror(code));
    console.WriteLine(" " + file.displayName() +
                      " is incomplete: it holds part of the new content");
  } else {
    console.WriteLine(" IOError while writing " + file.displayName() + ": " +
                      std::strerror(code));
  }
  Pause(console);
  return false;
}

}  // namespace tagmend
