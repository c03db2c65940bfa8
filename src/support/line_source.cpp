#include "support/line_source.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace tagmend {

namespace {

// Reads everything `fd` still holds; false with errno set on a read error.
bool ReadAll(int fd, std::string& text) {
  char block[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got == 0) {
      return true;
    }
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    text.append(block, static_cast<std::size_t>(got));
  }
}

}  // namespace

std::optional<LineSource> LineSource::Open(const std::string& path,
                                           int& errorCode) {
  errorCode = 0;
  // A zero byte would end the name for the system, which would then open
  // the file named by the part before it.
  if (path.find('\0') != std::string::npos) {
    errorCode = ENOENT;
    return std::nullopt;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    errorCode = errno;
    return std::nullopt;
  }
  LineSource source;
  struct stat info {};
  const bool known = ::fstat(fd, &info) == 0;
  if (known && S_ISDIR(info.st_mode)) {
    errorCode = EISDIR;
    ::close(fd);
    return std::nullopt;
  }
  if (known && S_ISREG(info.st_mode) && info.st_size > 0) {
    void* mapping = ::mmap(nullptr, static_cast<std::size_t>(info.st_size),
                           PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapping != MAP_FAILED) {
      ::madvise(mapping, static_cast<std::size_t>(info.st_size),
                MADV_SEQUENTIAL);
      source.mapping_ = mapping;
      source.data_ = static_cast<const char*>(mapping);
      source.size_ = static_cast<std::size_t>(info.st_size);
      ::close(fd);
      source.SkipByteOrderMark();
      return source;
    }
  }
  if (!ReadAll(fd, source.owned_)) {
    errorCode = errno;
    ::close(fd);
    return std::nullopt;
  }
  ::close(fd);
  source.data_ = source.owned_.data();
  source.size_ = source.owned_.size();
  source.SkipByteOrderMark();
  return source;
}

LineSource LineSource::FromText(std::string text) {
  LineSource source;
  source.owned_ = std::move(text);
  source.data_ = source.owned_.data();
  source.size_ = source.owned_.size();
  source.SkipByteOrderMark();
  return source;
}

LineSource::LineSource(LineSource&& other) noexcept {
  *this = std::move(other);
}

LineSource& LineSource::operator=(LineSource&& other) noexcept {
  if (this == &other) {
    return *this;
  }
  if (mapping_ != nullptr) {
    ::munmap(mapping_, size_);
  }
  const bool wasOwned = other.mapping_ == nullptr;
  owned_ = std::move(other.owned_);
  mapping_ = std::exchange(other.mapping_, nullptr);
  size_ = std::exchange(other.size_, 0);
  position_ = std::exchange(other.position_, 0);
  lastLineStart_ = std::exchange(other.lastLineStart_, 0);
  released_ = std::exchange(other.released_, 0);
  data_ = wasOwned ? owned_.data() : std::exchange(other.data_, nullptr);
  other.data_ = nullptr;
  return *this;
}

LineSource::~LineSource() {
  if (mapping_ != nullptr) {
    ::munmap(mapping_, size_);
  }
}

void LineSource::SkipByteOrderMark() {
  if (size_ >= 3 && std::memcmp(data_, "\xEF\xBB\xBF", 3) == 0) {
    position_ = 3;
    lastLineStart_ = 3;
  }
}

bool LineSource::NextLine(std::string_view& line) {
  if (position_ >= size_) {
    line = {};
    return false;
  }
  lastLineStart_ = position_;
  const char* start = data_ + position_;
  const std::size_t left = size_ - position_;
  const void* found = std::memchr(start, '\n', left);
  std::size_t length;
  if (found == nullptr) {
    length = left;
    position_ = size_;
  } else {
    length = static_cast<std::size_t>(static_cast<const char*>(found) - start);
    position_ += length + 1;
  }
  if (length > 0 && start[length - 1] == '\r') {
    --length;
  }
  line = std::string_view(start, length);
  if (mapping_ != nullptr && position_ - released_ >= kReleaseStep) {
    ReleaseReadPages();
  }
  return true;
}

// Gives back the mapped pages well behind the reader, so that a large
// source is not held in memory twice (once mapped, once in the games made
// of it). The mapping is private and never written, so a page given back is
// read again from the file if it is touched later: views stay valid.
void LineSource::ReleaseReadPages() {
  const auto pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t keep = std::min(position_, kReleaseStep / 2);
  const std::size_t end = (position_ - keep) / pageSize * pageSize;
  if (end > released_) {
    ::madvise(static_cast<char*>(mapping_) + released_, end - released_,
              MADV_DONTNEED);
    released_ = end;
  }
}

}  // namespace tagmend
