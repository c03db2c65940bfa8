#include "support/safe_file_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string>
#include <vector>

#include "support/file_utils.h"

namespace tagmend {

namespace {

// Writes all `size` bytes at `data` to `fd`, resuming after short writes and
// interruptions. False with errno set when a write fails. A large piece goes
// out one block at a time: on a virtual machine, single writes of 2 MB or
// more into the file cache ran at times three to ten times slower per byte
// than the same bytes in writes of a megabyte or less.
bool WriteAllBytes(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written =
        ::write(fd, data, std::min(size, BlockWriter::kBlockSize));
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    if (written == 0) {
      errno = EIO;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Copies the bytes of `from` between `fromOffset` and its end, or `length`
// of them, to `to` at `toOffset`, in the kernel where it can. Gives the
// number of bytes copied, less than `length` when `from` ends first, or -1
// with errno set when a read or write fails. The descriptors' own offsets
// do not move.
std::int64_t CopySpanBetween(int from, off_t fromOffset, int to, off_t toOffset,
                             std::int64_t length) {
  std::int64_t copied = 0;
  bool inKernel = true;
  std::vector<char> block;
  while (copied < length) {
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::int64_t>(length - copied, std::int64_t{1} << 30));
    ssize_t got;
    if (inKernel) {
      off_t in = fromOffset + copied;
      off_t out = toOffset + copied;
      got = ::copy_file_range(from, &in, to, &out, want, 0);
      if (got < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                      errno == EOPNOTSUPP)) {
        inKernel = false;
        continue;
      }
    } else {
      block.resize(BlockWriter::kBlockSize);
      got = ::pread(from, block.data(), std::min(want, block.size()),
                    fromOffset + copied);
      if (got > 0) {
        std::size_t done = 0;
        while (done < static_cast<std::size_t>(got)) {
          const ssize_t put =
              ::pwrite(to, block.data() + done, got - done,
                       toOffset + copied + static_cast<off_t>(done));
          if (put < 0 && errno == EINTR) {
            continue;
          }
          if (put <= 0) {
            if (put == 0) {
              errno = EIO;
            }
            return -1;
          }
          done += static_cast<std::size_t>(put);
        }
      }
    }
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return -1;
    }
    if (got == 0) {
      break;
    }
    copied += got;
  }
  return copied;
}

// Creates the temporary for `path`, named as the header says, opened for
// writing with `mode` (the umask applies). Gives the descriptor and sets
// `tempPath`, or gives -1 with errno set.
int CreateFileBeside(const std::string& path, mode_t mode,
                     std::string& tempPath) {
  static unsigned long counter = 0;
  const std::string stem = path + ".tmp-" + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = stem + std::to_string(++counter);
    const int fd =
        ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  errno = EEXIST;
  return -1;
}

// A file without a name, for reading and writing, in the first of
// `directory`, $TMPDIR and /tmp where one can be made: nothing of it
// outlasts the process, however it ends. -1 with errno set when none can.
int CreateUnnamedFile(const std::string& directory) {
  std::vector<std::string> places = {directory.empty() ? "." : directory};
  if (const char* tmp = ::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') {
    places.emplace_back(tmp);
  }
  places.emplace_back("/tmp");
  int error = 0;
  for (const std::string& place : places) {
    const int fd = ::open(place.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
      return fd;
    }
    error = errno;
  }
  // A file system without unnamed files: a named one, removed at once.
  for (const std::string& place : places) {
    std::string name = place + "/tagmend-XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) {
      ::unlink(name.c_str());
      return fd;
    }
  }
  errno = error;
  return -1;
}

// The process id in `name` when it is `stem` followed by digits, '-' and
// digits, as a temporary of this writer is named; 0 otherwise.
pid_t TemporaryOwner(std::string_view name, std::string_view stem) {
  if (name.substr(0, stem.size()) != stem) {
    return 0;
  }
  name.remove_prefix(stem.size());
  const std::size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size() ||
      name.find_first_not_of("0123456789-") != std::string_view::npos ||
      name.find('-', dash + 1) != std::string_view::npos) {
    return 0;
  }
  pid_t pid = 0;
  const auto [end, error] =
      std::from_chars(name.data(), name.data() + dash, pid);
  if (error != std::errc() || end != name.data() + dash) {
    return 0;
  }
  return pid;
}

// Removes the temporaries beside `target` that a process which no longer
// runs left behind. Those of this process, and of any process that still
// runs, stay.
void RemoveStaleTemporaries(const std::string& target) {
  const std::string directory = DirPart(target);
  const std::string stem = target.substr(directory.size()) + ".tmp-";
  const int code = errno;
  DIR* listing = ::opendir(directory.empty() ? "." : directory.c_str());
  if (listing == nullptr) {
    errno = code;
    return;
  }
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(listing)) {
    const pid_t owner = TemporaryOwner(entry->d_name, stem);
    if (owner <= 0 || owner == ::getpid()) {
      continue;
    }
    if (::kill(owner, 0) != 0 && errno == ESRCH) {
      stale.push_back(directory + entry->d_name);
    }
  }
  ::closedir(listing);
  for (const std::string& path : stale) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      ::unlink(path.c_str());
    }
  }
  errno = code;
}

}  // namespace

BlockWriter::BlockWriter(int fd) : fd_(fd) {
  buffer_.reserve(kBlockSize);
}

bool BlockWriter::Put(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kBlockSize && !Flush()) {
    return false;
  }
  if (bytes.size() >= kBlockSize) {
    if (!WriteAllBytes(fd_, bytes.data(), bytes.size())) {
      return false;
    }
    writtenOut_ += static_cast<std::int64_t>(bytes.size());
    return true;
  }
  buffer_.append(bytes);
  return true;
}

bool BlockWriter::Flush() {
  const bool written = WriteAllBytes(fd_, buffer_.data(), buffer_.size());
  if (written) {
    writtenOut_ += static_cast<std::int64_t>(buffer_.size());
  }
  buffer_.clear();
  return written;
}

WritebackStarter::WritebackStarter(int fd)
    : fd_(fd), thread_([this] { Run(); }) {}

WritebackStarter::~WritebackStarter() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void WritebackStarter::Reached(std::int64_t end) {
  bool wake = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    reached_ = end;
    wake = reached_ - started_ >= kStep;
  }
  if (wake) {
    wake_.notify_one();
  }
}

void WritebackStarter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock,
               [this] { return stopping_ || reached_ - started_ >= kStep; });
    if (stopping_) {
      return;
    }
    const std::int64_t from = started_;
    const std::int64_t to = reached_;
    started_ = to;
    lock.unlock();
    // Begins writing the pages not yet being written; waits for none.
    ::sync_file_range(fd_, from, to - from, SYNC_FILE_RANGE_WRITE);
    lock.lock();
  }
}

bool SafeFileWriter::Open(const std::string& path) {
  return Begin(path, false);
}

bool SafeFileWriter::OpenForAppend(const std::string& path) {
  return Begin(path, true);
}

bool SafeFileWriter::Begin(const std::string& path, bool append) {
  Discard();
  damaged_ = false;
  inPlace_ = false;
  appending_ = false;
  pendingError_ = 0;
  originalSize_ = 0;
  writebackSeen_ = 0;
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  if (path.back() == '/') {
    errno = EISDIR;
    return false;
  }
  const std::string target = FollowLink(path);
  targetPath_ = target;
  struct stat info {};
  const bool exists = ::stat(target.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return false;
  }
  if (exists && !S_ISREG(info.st_mode)) {
    errno = EINVAL;
    return false;
  }
  // A file that may not be written stays as it is, although a rename could
  // replace it.
  if (exists && ::access(target.c_str(), W_OK) != 0) {
    return false;
  }
  RemoveStaleTemporaries(target);
  const bool root = ::geteuid() == 0;
  // A rename would split other hard links from the target, and give it
  // this user as its owner.
  bool inPlace =
      exists && (info.st_nlink > 1 || (!root && info.st_uid != ::geteuid()));
  if (!inPlace) {
    fd_ = CreateFileBeside(target, 0666, tempPath_);
    if (fd_ < 0) {
      tempPath_.clear();
      // A directory that may not be written still lets its writable files
      // be rewritten.
      if (!exists || (errno != EACCES && errno != EPERM)) {
        return false;
      }
      inPlace = true;
    } else if (exists) {
      // The owner first: a change of owner clears the set-id bits.
      struct stat made {};
      if (::fstat(fd_, &made) != 0) {
        Discard();
        return false;
      }
      if (made.st_uid != info.st_uid || made.st_gid != info.st_gid) {
        if (::fchown(fd_, root ? info.st_uid : static_cast<uid_t>(-1),
                     info.st_gid) != 0) {
          if (root) {
            Discard();
            return false;
          }
          // A group this user is not in: kept only in place.
          Discard();
          inPlace = true;
        }
      }
      if (!inPlace && ::fchmod(fd_, info.st_mode & 07777) != 0) {
        Discard();
        return false;
      }
    }
  }
  inPlace_ = inPlace;
  appending_ = append && exists;
  if (inPlace_) {
    targetFd_ = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (targetFd_ < 0) {
      Discard();
      return false;
    }
    fd_ = CreateUnnamedFile(DirPart(target));
    if (fd_ < 0) {
      Discard();
      return false;
    }
    struct stat opened {};
    if (::fstat(targetFd_, &opened) != 0) {
      Discard();
      return false;
    }
    originalSize_ = opened.st_size;
  } else if (appending_) {
    // The old content goes first; a failure is reported with the writes.
    const int old = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    std::int64_t copied = -1;
    if (old >= 0) {
      copied = CopySpanBetween(old, 0, fd_, 0, info.st_size);
      ::close(old);
    }
    if (copied < 0 || ::lseek(fd_, static_cast<off_t>(copied), SEEK_SET) < 0) {
      pendingError_ = errno;
      Discard();
      return true;
    }
    originalSize_ = copied;
  }
  writer_ = BlockWriter(fd_);
  return true;
}

bool SafeFileWriter::Write(std::string_view bytes) {
  if (fd_ < 0) {
    errno = pendingError_ != 0 ? pendingError_ : EBADF;
    pendingError_ = 0;
    return false;
  }
  if (!writer_.Put(bytes)) {
    Discard();
    return false;
  }
  StartWriteback();
  return true;
}

void SafeFileWriter::Reserve(std::int64_t bytes) {
  if (fd_ < 0 || bytes <= 0) {
    return;
  }
  // A temporary that is copied into the target holds the new content alone.
  const std::int64_t at = (inPlace_ ? 0 : originalSize_) + writer_.writtenOut();
  ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(at),
              static_cast<off_t>(bytes));
}

void SafeFileWriter::StartWriteback() {
  if (inPlace_) {
    return;  // the temporary is copied, never synced itself
  }
  const std::int64_t end = originalSize_ + writer_.writtenOut();
  // Most writes only add to the block held: nothing new has gone out.
  if (end == writebackSeen_) {
    return;
  }
  writebackSeen_ = end;
  if (writeback_ == nullptr) {
    if (end < WritebackStarter::kStep) {
      return;  // a small file is synced at once at the end
    }
    writeback_ = std::make_unique<WritebackStarter>(fd_);
  }
  writeback_->Reached(end);
}

bool SafeFileWriter::Commit() {
  if (fd_ < 0) {
    errno = pendingError_ != 0 ? pendingError_ : EBADF;
    pendingError_ = 0;
    return false;
  }
  if (!writer_.Flush()) {
    Discard();
    return false;
  }
  if (inPlace_) {
    return CommitInPlace();
  }
  writeback_.reset();
  if (::fsync(fd_) != 0) {
    Discard();
    return false;
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 ||
      ::rename(tempPath_.c_str(), targetPath_.c_str()) != 0) {
    Discard();
    return false;
  }
  tempPath_.clear();
  writer_ = BlockWriter();
  return true;
}

bool SafeFileWriter::CommitInPlace() {
  const off_t length = ::lseek(fd_, 0, SEEK_END);
  if (length < 0) {
    Discard();
    return false;
  }
  const off_t at = appending_ ? static_cast<off_t>(originalSize_) : 0;
  const off_t finalSize = at + length;
  // What can be known to fail fails before the target is touched: the file
  // size limit, and a file system without room for the new length.
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 &&
      limit.rlim_cur != RLIM_INFINITY &&
      static_cast<rlim_t>(finalSize) > limit.rlim_cur) {
    errno = EFBIG;
    Discard();
    return false;
  }
  if (length > 0 &&
      ::fallocate(targetFd_, FALLOC_FL_KEEP_SIZE, at, length) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL) {
    Discard();
    return false;
  }
  const bool written =
      CopySpanBetween(fd_, 0, targetFd_, at, length) == length &&
      ::ftruncate(targetFd_, finalSize) == 0 && ::fsync(targetFd_) == 0;
  const int code = errno;
  if (!written) {
    // An append is cut back to what it was; an overwrite cannot be undone.
    if (!appending_ ||
        ::ftruncate(targetFd_, static_cast<off_t>(originalSize_)) != 0) {
      damaged_ = true;
    }
    errno = code;
    Discard();
    return false;
  }
  const int target = targetFd_;
  targetFd_ = -1;
  if (::close(target) != 0) {
    damaged_ = !appending_;
    Discard();
    return false;
  }
  Discard();
  errno = code;
  return true;
}

void SafeFileWriter::Discard() {
  const int code = errno;
  writeback_.reset();  // before the descriptor it uses is closed
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (targetFd_ >= 0) {
    ::close(targetFd_);
    targetFd_ = -1;
  }
  if (!tempPath_.empty()) {
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
  }
  writer_ = BlockWriter();
  errno = code;
}

}  // namespace tagmend
