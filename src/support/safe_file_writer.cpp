#include "support/safe_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/file_utils.h"

namespace tagmend {

namespace {

// Writes all `size` bytes at `data` to `fd`, resuming after short writes and
// interruptions. False with errno set when a write fails.
bool WriteAllBytes(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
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

}  // namespace

BlockWriter::BlockWriter(int fd) : fd_(fd) {
  buffer_.reserve(kBlockSize);
}

bool BlockWriter::Put(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kBlockSize && !Flush()) {
    return false;
  }
  if (bytes.size() >= kBlockSize) {
    return WriteAllBytes(fd_, bytes.data(), bytes.size());
  }
  buffer_.append(bytes);
  return true;
}

bool BlockWriter::Flush() {
  const bool written = WriteAllBytes(fd_, buffer_.data(), buffer_.size());
  buffer_.clear();
  return written;
}

bool SafeFileWriter::Open(const std::string& path) {
  Discard();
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
  // A file that may not be written stays as it is, although a rename could
  // replace it.
  if (exists && ::access(target.c_str(), W_OK) != 0) {
    return false;
  }
  fd_ = CreateFileBeside(target, 0666, tempPath_);
  if (fd_ < 0) {
    tempPath_.clear();
    return false;
  }
  if (exists && ::fchmod(fd_, info.st_mode & 07777) != 0) {
    Discard();
    return false;
  }
  writer_ = BlockWriter(fd_);
  return true;
}

bool SafeFileWriter::Write(std::string_view bytes) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  if (!writer_.Put(bytes)) {
    Discard();
    return false;
  }
  return true;
}

bool SafeFileWriter::Commit() {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  if (!writer_.Flush() || ::fsync(fd_) != 0) {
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

void SafeFileWriter::Discard() {
  const int code = errno;
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!tempPath_.empty()) {
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
  }
  writer_ = BlockWriter();
  errno = code;
}

}  // namespace tagmend
