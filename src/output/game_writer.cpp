#include "output/game_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/file_utils.h"

namespace tagmend {

int Destination::OpenForAppend(const std::string& path) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd_ < 0) {
    return errno;
  }
  appending_ = true;
  inPlacePath_ = path;
  inPlace_ = BlockWriter(fd_);
  struct stat info {};
  if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) {
    regular_ = true;
    originalSize_ = info.st_size;
  }
  return 0;
}

int Destination::OpenForCreate(const std::string& path) {
  // A device or other file that is not regular cannot be replaced by a
  // rename; it is written directly, the link followed.
  const std::string target = FollowLink(path);
  struct stat info {};
  if (!path.empty() && path.back() != '/' &&
      ::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode) &&
      !S_ISDIR(info.st_mode)) {
    fd_ = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ < 0) {
      return errno;
    }
    inPlacePath_ = target;
    inPlace_ = BlockWriter(fd_);
    return 0;
  }
  return replacement_.Open(path) ? 0 : errno;
}

bool Destination::Put(std::string_view bytes) {
  return fd_ >= 0 ? inPlace_.Put(bytes) : replacement_.Write(bytes);
}

int Destination::Complete() {
  if (fd_ < 0) {
    return replacement_.Commit() ? 0 : errno;
  }
  if (!inPlace_.Flush() || (regular_ && ::fsync(fd_) != 0)) {
    const int code = errno;
    Discard();
    return code;
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    const int code = errno;
    if (appending_ && regular_) {
      const int again = ::open(inPlacePath_.c_str(), O_WRONLY | O_CLOEXEC);
      if (again >= 0) {
        ::ftruncate(again, static_cast<off_t>(originalSize_));
        ::close(again);
      }
    }
    return code;
  }
  return 0;
}

void Destination::Discard() {
  if (fd_ >= 0) {
    if (appending_ && regular_) {
      ::ftruncate(fd_, static_cast<off_t>(originalSize_));
    }
    ::close(fd_);
    fd_ = -1;
  }
  replacement_.Discard();
}

namespace {

// Writes everything and completes the destination; the system's error
// number, or 0. On failure the destination is left as it was before.
int WriteAndComplete(Destination& file, const GameTable& games) {
  constexpr std::string_view kLineEnd = "\r\n";
  bool written = file.Put(kLineEnd);
  for (std::size_t i = 1; written && i <= games.gameCount(); ++i) {
    written = file.Put(games.At(i).text()) && file.Put(kLineEnd);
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
  const int code = WriteAndComplete(file, games);
  if (code == 0) {
    return true;
  }
  Beep(console);
  console.BlankLine();
  console.WriteLine(" IOError while writing " + file.displayName() + ": " +
                    std::strerror(code));
  Pause(console);
  return false;
}

}  // namespace tagmend
