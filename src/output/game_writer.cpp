#include "output/game_writer.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/file_utils.h"

namespace tagmend {

// An open destination. Created and overwritten files are written to
// `tempPath` and renamed over `targetPath` once complete; an append goes to
// the file itself and is cut back to `originalSize` when it fails. Devices
// and other files that are not regular are written directly.
class Destination {
 public:
  Destination() = default;
  Destination(const Destination&) = delete;
  Destination& operator=(const Destination&) = delete;
  // An unfinished destination is discarded: the temporary file goes, an
  // append is cut back.
  ~Destination() { Discard(); }

  // Undoes what was written so far and closes the file.
  void Discard() {
    if (fd >= 0) {
      if (appending && regular) {
        ::ftruncate(fd, originalSize);
      }
      ::close(fd);
      fd = -1;
    }
    if (!tempPath.empty()) {
      ::unlink(tempPath.c_str());
      tempPath.clear();
    }
  }

  int fd = -1;
  std::string displayName;  // the name as passed, for reports
  std::string targetPath;
  std::string tempPath;  // empty: written in place
  bool appending = false;
  bool regular = false;
  off_t originalSize = 0;
};

void DestinationDeleter::operator()(Destination* file) const {
  delete file;
}

namespace {

// Opens `path` for appending; the system's error number, or 0.
int OpenForAppend(Destination& file, const std::string& path) {
  file.fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (file.fd < 0) {
    return errno;
  }
  file.appending = true;
  file.targetPath = path;
  struct stat info {};
  if (::fstat(file.fd, &info) == 0 && S_ISREG(info.st_mode)) {
    file.regular = true;
    file.originalSize = info.st_size;
  }
  return 0;
}

// Opens `path` to be created or emptied; the system's error number, or 0.
// A link is followed, so that its target gets the output and the link stays.
int OpenForCreate(Destination& file, const std::string& path) {
  if (path.empty()) {
    return ENOENT;
  }
  if (path.back() == '/') {
    return EISDIR;
  }
  const std::string target = FollowLink(path);
  struct stat info {};
  const bool exists = ::stat(target.c_str(), &info) == 0;
  file.targetPath = target;
  if (exists && S_ISDIR(info.st_mode)) {
    return EISDIR;
  }
  if (exists && !S_ISREG(info.st_mode)) {
    file.fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    return file.fd < 0 ? errno : 0;
  }
  // A file that may not be written stays as it is, although a rename could
  // replace it.
  if (exists && ::access(target.c_str(), W_OK) != 0) {
    return errno;
  }
  std::string tempPath;
  const int fd = CreateFileBeside(target, 0666, tempPath);
  if (fd < 0) {
    return errno;
  }
  file.fd = fd;
  file.tempPath = tempPath;
  file.regular = true;
  if (exists && ::fchmod(fd, info.st_mode & 07777) != 0) {
    const int code = errno;
    file.Discard();
    return code;
  }
  return 0;
}

// Gathers the output into large blocks, so that a collection of millions of
// games takes few system calls; a text larger than a block goes straight
// out.
class BlockWriter {
 public:
  explicit BlockWriter(int fd) : fd_(fd) { buffer_.reserve(kBlockSize); }

  bool Put(std::string_view bytes) {
    if (buffer_.size() + bytes.size() > kBlockSize && !Flush()) {
      return false;
    }
    if (bytes.size() >= kBlockSize) {
      return WriteAllBytes(fd_, bytes.data(), bytes.size());
    }
    buffer_.append(bytes);
    return true;
  }

  bool Flush() {
    const bool written = WriteAllBytes(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    return written;
  }

 private:
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;
  int fd_;
  std::string buffer_;
};

// Writes everything and completes the destination; the system's error
// number, or 0. On failure the destination is left as it was before.
int WriteAndComplete(Destination& file, const GameTable& games) {
  constexpr std::string_view kLineEnd = "\r\n";
  BlockWriter writer(file.fd);
  bool written = writer.Put(kLineEnd);
  for (std::size_t i = 1; written && i <= games.gameCount(); ++i) {
    written = writer.Put(games.At(i).text()) && writer.Put(kLineEnd);
  }
  written =
      written && writer.Flush() && (!file.regular || ::fsync(file.fd) == 0);
  if (!written) {
    const int code = errno;
    file.Discard();
    return code;
  }
  const int fd = file.fd;
  file.fd = -1;
  if (::close(fd) != 0) {
    const int code = errno;
    if (file.appending && file.regular) {
      const int again = ::open(file.targetPath.c_str(), O_WRONLY | O_CLOEXEC);
      if (again >= 0) {
        ::ftruncate(again, file.originalSize);
        ::close(again);
      }
    }
    file.Discard();
    return code;
  }
  if (!file.tempPath.empty()) {
    if (::rename(file.tempPath.c_str(), file.targetPath.c_str()) != 0) {
      const int code = errno;
      file.Discard();
      return code;
    }
    file.tempPath.clear();
  }
  return 0;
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
  std::unique_ptr<Destination, DestinationDeleter> file(new Destination);
  file->displayName = std::string(name);
  // A zero byte would end the name for the system, which would then write
  // the file named by the part before it.
  const int code = full.find('\0') != std::string::npos ? EINVAL
                   : choice == 'A' ? OpenForAppend(*file, full)
                                   : OpenForCreate(*file, full);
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
  console.WriteLine(" IOError while writing " + file.displayName + ": " +
                    std::strerror(code));
  Pause(console);
  return false;
}

}  // namespace tagmend
