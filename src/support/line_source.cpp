#include "support/line_source.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "support/parallel_for.h"
#include "support/squeeze.h"

namespace tagmend {

namespace {

// Unmaps the `size` bytes at `memory`. The system frees a large mapping's
// pages one by one, so a large one is emptied on several threads first.
void GiveBack(char* memory, std::size_t size) {
  constexpr std::size_t kLeastPerThread = std::size_t{64} << 20;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t pages = (size + page - 1) / page;
  if (size >= 2 * kLeastPerThread) {
    ParallelFor(
        pages, kLeastPerThread / page, [&](std::size_t begin, std::size_t end) {
          ::madvise(memory + begin * page, (end - begin) * page, MADV_DONTNEED);
        });
  }
  ::munmap(memory, size);
}

}  // namespace

// Either a string or, for a file, memory of its own size taken straight
// from the system (so that a large file is not copied again as it grows).
class SourceBytes {
 public:
  explicit SourceBytes(std::string text) : text_(std::move(text)) {}
  // `size` bytes at `memory`, read from `fd`, which it keeps open (and
  // closes) to read them again after Release.
  SourceBytes(char* memory, std::size_t size, int fd)
      : memory_(memory), size_(size), fd_(fd) {}
  ~SourceBytes() {
    if (memory_ != nullptr) {
      GiveBack(memory_, size_);
    }
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  SourceBytes(const SourceBytes&) = delete;
  SourceBytes& operator=(const SourceBytes&) = delete;

  char* data() { return memory_ != nullptr ? memory_ : text_.data(); }
  std::size_t size() const { return memory_ != nullptr ? size_ : text_.size(); }

  void Release(std::size_t begin, std::size_t end);
  SourceFault Restore(std::size_t begin, std::size_t end, int& errorCode);

 private:
  std::string text_;
  char* memory_ = nullptr;
  std::size_t size_ = 0;
  int fd_ = -1;
  std::mutex mutex_;
  // The page ranges given back, as [begin, end) offsets, in no order.
  std::vector<std::pair<std::size_t, std::size_t>> released_;
};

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

// Reads `size` bytes at `offset` of `fd` into `target`. Gives the fault:
// Shortened when the file ends first, ReadError with errno in `errorCode`.
SourceFault ReadRange(int fd, char* target, std::size_t offset,
                      std::size_t size, int& errorCode) {
  constexpr std::size_t kMostPerRead = std::size_t{1} << 30;
  while (size > 0) {
    const ssize_t got = ::pread(fd, target, std::min(size, kMostPerRead),
                                static_cast<off_t>(offset));
    if (got == 0) {
      return SourceFault::Shortened;
    }
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      errorCode = errno;
      return SourceFault::ReadError;
    }
    const auto read = static_cast<std::size_t>(got);
    target += read;
    offset += read;
    size -= read;
  }
  return SourceFault::None;
}

// Reads the `size` bytes of the regular file `fd` into `target`, several
// ranges at once on a large file (the pages come from the system's cache
// faster so). Gives the first fault found, by offset.
SourceFault ReadWhole(int fd, char* target, std::size_t size, int& errorCode) {
  constexpr std::size_t kLeastPerThread = std::size_t{32} << 20;
  const std::size_t threads = std::clamp<std::size_t>(
      std::thread::hardware_concurrency(), 1, size / kLeastPerThread + 1);
  const std::size_t step = (size + threads - 1) / threads;
  std::vector<SourceFault> faults(threads, SourceFault::None);
  std::vector<int> codes(threads, 0);
  std::vector<std::thread> readers;
  const auto readPart = [&](std::size_t i) {
    const std::size_t begin = std::min(size, i * step);
    const std::size_t end = std::min(size, begin + step);
    faults[i] = ReadRange(fd, target + begin, begin, end - begin, codes[i]);
  };
  for (std::size_t i = 1; i < threads; ++i) {
    readers.emplace_back(readPart, i);
  }
  readPart(0);
  for (std::thread& reader : readers) {
    reader.join();
  }
  for (std::size_t i = 0; i < threads; ++i) {
    if (faults[i] != SourceFault::None) {
      errorCode = codes[i];
      return faults[i];
    }
  }
  return SourceFault::None;
}

}  // namespace

std::optional<LineSource> LineSource::Open(const std::string& path,
                                           int& errorCode, SourceFault* fault) {
  errorCode = 0;
  SourceFault found = SourceFault::None;
  const auto fail = [&](SourceFault what, int code) {
    errorCode = code;
    if (fault != nullptr) {
      *fault = what;
    }
    return std::nullopt;
  };
  // A zero byte would end the name for the system, which would then open
  // the file named by the part before it.
  if (path.find('\0') != std::string::npos) {
    return fail(SourceFault::CannotOpen, ENOENT);
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return fail(SourceFault::CannotOpen, errno);
  }
  struct stat info {};
  const bool known = ::fstat(fd, &info) == 0;
  if (known && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return fail(SourceFault::CannotOpen, EISDIR);
  }
  std::shared_ptr<SourceBytes> bytes;
  if (known && S_ISREG(info.st_mode) && info.st_size > 0) {
    const auto size = static_cast<std::size_t>(info.st_size);
    void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
      const int code = errno;
      ::close(fd);
      return fail(SourceFault::ReadError, code);
    }
    int code = 0;
    found = ReadWhole(fd, static_cast<char*>(memory), size, code);
    if (found != SourceFault::None) {
      ::munmap(memory, size);
      ::close(fd);
      return fail(found, code);
    }
    bytes = std::make_shared<SourceBytes>(static_cast<char*>(memory), size, fd);
  } else {
    std::string text;
    if (!ReadAll(fd, text)) {
      const int code = errno;
      ::close(fd);
      return fail(SourceFault::ReadError, code);
    }
    ::close(fd);
    bytes = std::make_shared<SourceBytes>(std::move(text));
  }
  if (fault != nullptr) {
    *fault = SourceFault::None;
  }
  LineSource source = Over(std::move(bytes));
  source.restores_ = true;
  return source;
}

LineSource LineSource::FromText(std::string text) {
  return Over(std::make_shared<SourceBytes>(std::move(text)));
}

LineSource LineSource::Over(std::shared_ptr<SourceBytes> bytes) {
  LineSource source;
  source.bytes_ = std::move(bytes);
  source.owner_ = source.bytes_;
  source.data_ = source.bytes_->data();
  source.size_ = source.bytes_->size();
  source.end_ = source.size_;
  if (source.size_ >= 3 && std::memcmp(source.data_, "\xEF\xBB\xBF", 3) == 0) {
    source.position_ = 3;
  }
  source.lineStart_ = source.position_;
  return source;
}

LineSource::~LineSource() = default;

void SourceBytes::Release(std::size_t begin, std::size_t end) {
  if (memory_ == nullptr || fd_ < 0) {
    return;
  }
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  begin = (begin + page - 1) / page * page;
  end = std::min(end, size_) / page * page;
  if (end <= begin) {
    return;
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  if (::madvise(memory_ + begin, end - begin, MADV_DONTNEED) == 0) {
    released_.emplace_back(begin, end);
  }
}

SourceFault SourceBytes::Restore(std::size_t begin, std::size_t end,
                                 int& errorCode) {
  const std::lock_guard<std::mutex> lock(mutex_);
  for (std::size_t i = 0; i < released_.size();) {
    const auto [from, to] = released_[i];
    if (to <= begin || from >= end) {
      ++i;
      continue;
    }
    const SourceFault fault =
        ReadRange(fd_, memory_ + from, from, to - from, errorCode);
    if (fault != SourceFault::None) {
      return fault;
    }
    released_[i] = released_.back();
    released_.pop_back();
  }
  return SourceFault::None;
}

void LineSource::ReleaseBytes(std::size_t begin, std::size_t end) const {
  bytes_->Release(begin, end);
}

std::string_view LineSource::Bytes() const {
  return {data_, size_};
}

char* LineSource::WritableBytes() const {
  return bytes_->data();
}

LineSource LineSource::Part(std::size_t begin, std::size_t end) const {
  LineSource part;
  part.bytes_ = bytes_;
  part.owner_ = owner_;
  part.data_ = data_;
  part.size_ = size_;
  part.end_ = std::min(end, size_);
  part.position_ = std::min(begin, part.end_);
  part.lineStart_ = part.position_;
  return part;
}

// The line end of the line at position_, or null when the line runs to the
// end: the bytes up to it are read again first where they were released,
// a step at a time. Sets fault_ when they cannot be.
const void* LineSource::FindLineEndRestoring() {
  constexpr std::size_t kStep = std::size_t{1} << 20;
  restoredTo_ = std::max(restoredTo_, position_);
  std::size_t from = position_;
  for (;;) {
    if (from >= restoredTo_) {
      const std::size_t until = std::min(end_, restoredTo_ + kStep);
      fault_ = bytes_->Restore(restoredTo_, until, faultCode_);
      if (fault_ != SourceFault::None) {
        return nullptr;
      }
      restoredTo_ = until;
    }
    const void* found = std::memchr(data_ + from, '\n', restoredTo_ - from);
    if (found != nullptr || restoredTo_ >= end_) {
      return found;
    }
    from = restoredTo_;
  }
}

bool LineSource::NextLine(std::string_view& line) {
  std::size_t firstToSqueeze;
  return NextLine(line, firstToSqueeze);
}

bool LineSource::NextLine(std::string_view& line, std::size_t& firstToSqueeze) {
  firstToSqueeze = 0;
  if (position_ >= end_) {
    overran_ = position_ < size_;
    line = {};
    return false;
  }
  const char* start = data_ + position_;
  const std::size_t left = end_ - position_;
  std::size_t length;
  if (restores_) {
    const void* found = FindLineEndRestoring();
    if (fault_ != SourceFault::None) {
      position_ = end_;
      line = {};
      return false;
    }
    length =
        found == nullptr
            ? left
            : static_cast<std::size_t>(static_cast<const char*>(found) - start);
    firstToSqueeze = FirstToSqueeze(start, length);
  } else {
    length = ScanLine(start, left, firstToSqueeze);
  }
  lineStart_ = position_;
  position_ = length < left ? position_ + length + 1 : end_;
  if (length > 0 && start[length - 1] == '\r') {
    --length;
    firstToSqueeze = std::min(firstToSqueeze, length);
  }
  line = std::string_view(start, length);
  return true;
}

}  // namespace tagmend
