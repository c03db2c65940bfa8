#pragma once

// Helpers shared by the tests: a console over string streams, a fresh
// temporary directory per test, a file size limit that makes writes fail,
// parts of a test run in a child process (bounded in time, as an
// unprivileged user, or on a small file system), whole-file reads and
// writes, and a readable account of where two byte strings first differ.

#include <signal.h>
#include <sys/resource.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

#include "console/console.h"

namespace tagmend::testing {

// A Console whose input is `typed` and whose output and error streams are
// collected.
struct ConsoleHarness {
  explicit ConsoleHarness(std::string typed = "")
      : in(std::move(typed)), console(in, out, err) {}
  std::string Output() const { return out.str(); }

  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  Console console;
};

// Runs `body` and gives the exit code it ended with through ProgramEnd, or
// -1 when it returned normally. A FatalFault runs the fatal dialogue first.
template <typename Body>
int ExitCodeOf(ConsoleHarness& harness, Body&& body) {
  try {
    body();
  } catch (const ProgramEnd& end) {
    return end.exitCode;
  } catch (const FatalFault& fault) {
    return EndWithFatalFault(harness.console, fault);
  }
  return -1;
}

// The message of the fatal fault `body` raises; empty when it raises none.
template <typename Body>
std::string FatalMessageOf(Body&& body) {
  try {
    body();
  } catch (const FatalFault& fault) {
    return fault.message;
  }
  return {};
}

// `value` between double quotes, as header values are held.
inline std::string Quoted(std::string_view value) {
  return "\"" + std::string(value) + "\"";
}

// A new empty directory, made the current directory for its lifetime and
// removed afterwards.
class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// Lets files grow to `limit` bytes only while it lives; a longer write fails
// with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit reduced = previous_;
    reduced.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &reduced);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    ::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousHandler_)(int);
};

// Runs `body` in a child process that is ended after `seconds` (SIGALRM),
// so that a body that blocks fails instead of stalling the tests. The
// child's assertions are printed by the child; the test fails here when the
// child failed or did not end by itself.
void RunInChild(const std::function<void()>& body, unsigned seconds = 30);

// The user and group that RunUnprivileged takes when run as root.
inline constexpr unsigned kUnprivilegedId = 65534;

// Runs `body` as a user who may not write what others own and is bound by
// file permissions: directly when this process is not root, otherwise in a
// child process (as RunInChild) as user and group kUnprivilegedId with no
// other groups. `body` makes its own temporary directory.
void RunUnprivileged(const std::function<void()>& body);

// Runs `body` in a child process (as RunInChild) whose current directory is
// a new tmpfs of `bytes` bytes, mounted in a mount namespace of the child's
// own, so that it ends with the child. Skips the test when no tmpfs can be
// mounted (the process is not root).
void RunOnSmallFileSystem(std::size_t bytes, const std::function<void()>& body);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

// Control bytes made visible: "\r", "\n" (followed by a real line end),
// "\a", "\t" and "\xNN".
std::string Visible(std::string_view bytes);

// Empty when equal; otherwise the line number and both versions of the
// first line that differs, made visible.
std::string FirstDifference(std::string_view expected, std::string_view actual);

}  // namespace tagmend::testing
