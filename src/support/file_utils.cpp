#include "support/file_utils.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/utf8.h"

namespace tagmend {

namespace {

// `text` cut to `capacity` bytes, keeping whole characters.
std::string_view Cut(std::string_view text, std::size_t capacity) {
  return Utf8Cut(text, capacity);
}

bool HasSeparator(std::string_view name) {
  return name.find('/') != std::string_view::npos;
}

// A zero byte ends a name for the system, which would take the part before
// it for another file: no file has such a name.
bool HoldsZeroByte(std::string_view name) {
  return name.find('\0') != std::string_view::npos;
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whether `name` matches `pattern`, in which '*' stands for any run of
// characters and '?' for any one character; every other character stands for
// itself. Backtracks only to the last '*', so the cost stays linear in
// practice.
bool MatchesPattern(std::string_view pattern, std::string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starAt = std::string_view::npos;
  std::size_t resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') {
    ++p;
  }
  return p == pattern.size();
}

// Whether a regular file in `directory` (empty: the current one) matches
// `pattern`.
bool AnyRegularFileMatches(const std::string& directory,
                           std::string_view pattern) {
  DIR* listing = ::opendir(directory.empty() ? "." : directory.c_str());
  if (listing == nullptr) {
    return false;
  }
  bool found = false;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view entryName(entry->d_name);
    if (entryName == "." || entryName == "..") {
      continue;
    }
    if (MatchesPattern(pattern, entryName) &&
        IsRegularFile(directory + std::string(entryName))) {
      found = true;
      break;
    }
  }
  ::closedir(listing);
  return found;
}

// The error number CheckRegularFile gives for a file of kind `mode`; 0 for
// a regular file.
int NotRegularError(mode_t mode) {
  if (S_ISREG(mode)) {
    return 0;
  }
  if (S_ISDIR(mode)) {
    return EISDIR;
  }
  if (S_ISFIFO(mode) || S_ISSOCK(mode)) {
    return ESPIPE;
  }
  return ENODEV;
}

}  // namespace

std::string MakePath(std::string_view directory, std::string_view name) {
  name = Cut(name, kFileNameCapacity);
  if (HasSeparator(name)) {
    return std::string(name);
  }
  std::string path(directory);
  path += name;
  return path;
}

std::string DirPart(std::string_view path) {
  const std::size_t last = path.rfind('/');
  if (last == std::string_view::npos) {
    return {};
  }
  return std::string(path.substr(0, last + 1));
}

bool FileExists(std::string_view name) {
  if (name.empty() || name.front() == ' ' || name.front() == '*' ||
      HoldsZeroByte(name)) {
    return false;
  }
  const std::size_t split = name.rfind('/') + 1;  // 0 without a separator
  const std::string_view last = name.substr(split);
  if (last.find_first_of("*?") == std::string_view::npos) {
    return IsRegularFile(std::string(name));
  }
  return AnyRegularFileMatches(std::string(name.substr(0, split)), last);
}

PathCheck PathValid(std::string_view name) {
  PathCheck check;
  if (name.empty() || name.front() == ' ' || name.front() == '*' ||
      HoldsZeroByte(name)) {
    return check;
  }
  if (FileExists(name)) {
    check.valid = true;
    check.existed = true;
    return check;
  }
  const std::string path(name);
  // O_EXCL: the test file is always our own, never something that exists.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    return check;
  }
  if (::close(fd) != 0) {
    check.closeError = errno;
    ::unlink(path.c_str());
    return check;
  }
  check.valid = ::unlink(path.c_str()) == 0;
  return check;
}

std::optional<ShortText> TryDefaultExtensions(std::string_view home,
                                              std::string_view extensions,
                                              std::string_view name) {
  constexpr std::size_t kResultCapacity = 255;
  constexpr std::size_t kCandidateCapacity = 63;
  name = Cut(name, kFileNameCapacity);
  extensions = Cut(extensions, 31);
  const ShortText fallback(MakePath(home, name), kResultCapacity);
  if (extensions.size() % 3 != 0) {
    return std::nullopt;
  }
  if (name.find('.') != std::string_view::npos || extensions.empty()) {
    return fallback;
  }
  for (std::size_t group = 0; group < extensions.size(); group += 3) {
    std::string candidate(name);
    candidate += '.';
    candidate += extensions.substr(group, 3);
    const std::string path = MakePath(home, Cut(candidate, kCandidateCapacity));
    if (CheckRegularFile(path) == 0) {
      return ShortText(path, kResultCapacity);
    }
  }
  return fallback;
}

std::string AssignInHome(std::string_view home, std::string_view name) {
  return MakePath(home, name);
}

std::string FollowLink(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) {
      return resolved;
    }
  }
  return path;
}

int CheckRegularFile(const std::string& path) {
  if (HoldsZeroByte(path)) {
    return ENOENT;
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return errno;
  }
  if (const int kind = NotRegularError(info.st_mode); kind != 0) {
    return kind;
  }
  // The name may have been given to another file since the stat.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return errno;
  }
  const int code =
      ::fstat(fd, &info) != 0 ? errno : NotRegularError(info.st_mode);
  ::close(fd);
  return code;
}

bool SameFile(const std::string& first, const std::string& second) {
  struct stat one {};
  struct stat two {};
  return ::stat(first.c_str(), &one) == 0 &&
         ::stat(second.c_str(), &two) == 0 && one.st_dev == two.st_dev &&
         one.st_ino == two.st_ino;
}

}  // namespace tagmend
