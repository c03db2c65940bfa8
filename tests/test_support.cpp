/*
 * Gives tests scoped directories, child processes with reduced rights or their own mounts, and
 * readable byte comparisons. The child runners share one path: RunChild forks, lets a prepare step
 * change the child's state, runs the body, and hands back a wait status plus any reason for not
 * starting. RunInChild turns that into a pass or a failure, while the runners whose setup can be
 * refused may also skip the test. What a body changes in memory is lost with its child; only the
 * exit status tells the parent of failed assertions.
 */
#include "test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tagmend::testing {

ScopedTempDir::ScopedTempDir() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "tagmend-test-XXXXXX").string();
  // mkdtemp writes the final name into pattern's own buffer, so path_ can be set only after it.
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  path_ = pattern;
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(path_);
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ignored;
  // Step out of the directory before deleting it; the error_code overloads keep the destructor
  // from throwing.
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

namespace {

// The exit code of a child that could not take the state its body needs.
constexpr int kChildCannotStart = 77;

// A status of -1 means that no child was made, and reason then names the failed call.
struct ChildEnd {
  int status = 0;      // as waitpid gives it
  std::string reason;  // why the child could not start, when it could not
};

// Forks; the child runs `prepare`, which gives an empty text or why it
// failed, then `body` within `seconds`, and ends with 0, or 1 when an
// assertion failed.
ChildEnd RunChild(const std::function<std::string()>& prepare,
                  const std::function<void()>& body, unsigned seconds) {
  int reasons[2];
  // Close-on-exec keeps a program started by the body from holding the write end open, which would
  // delay the end of file the parent reads for.
  if (::pipe2(reasons, O_CLOEXEC) != 0) {
    return {-1, std::string("pipe: ") + std::strerror(errno)};
  }
  // Text still buffered at the fork would be printed by both processes.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(reasons[0]);
    ::close(reasons[1]);
    return {-1, std::string("fork: ") + std::strerror(errno)};
  }
  if (child == 0) {
    ::close(reasons[0]);
    const std::string failed = prepare();
    if (!failed.empty()) {
      [[maybe_unused]] const ssize_t ignored =
          ::write(reasons[1], failed.data(), failed.size());
      ::_exit(kChildCannotStart);
    }
    ::alarm(seconds);
    body();
    // _exit does not flush stdio, so the child's assertion messages would be lost without this.
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  ::close(reasons[1]);
  ChildEnd end;
  char buffer[256];
  ssize_t got;
  // This also waits for the body: end of file comes only once the child's write end is closed,
  // normally by its exit.
  while ((got = ::read(reasons[0], buffer, sizeof buffer)) > 0) {
    end.reason.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(reasons[0]);
  while (::waitpid(child, &end.status, 0) < 0 && errno == EINTR) {
  }
  return end;
}

// Adds a failure unless the child ended by itself and without one.
void CheckChildEnd(const ChildEnd& end) {
  if (WIFSIGNALED(end.status)) {
    ADD_FAILURE() << "the child process ended with signal "
                  << WTERMSIG(end.status)
                  << (WTERMSIG(end.status) == SIGALRM ? " (it blocked)" : "");
  } else if (!WIFEXITED(end.status) || WEXITSTATUS(end.status) != 0) {
    ADD_FAILURE() << "the child process failed (see above)";
  }
}

// Skips the test when the child could not be prepared (`end.reason` says
// why); otherwise checks its end as CheckChildEnd does.
void SkipOrCheckChildEnd(const ChildEnd& end) {
  if (end.status == -1 ||
      (WIFEXITED(end.status) && WEXITSTATUS(end.status) == kChildCannotStart)) {
    GTEST_SKIP() << end.reason;
  }
  CheckChildEnd(end);
}

}  // namespace

void RunInChild(const std::function<void()>& body, unsigned seconds) {
  const ChildEnd end = RunChild([] { return std::string(); }, body, seconds);
  if (end.status == -1) {
    ADD_FAILURE() << end.reason;
    return;
  }
  CheckChildEnd(end);
}

void RunUnprivileged(const std::function<void()>& body) {
  if (::geteuid() != 0) {
    body();
    return;
  }
  const ChildEnd end = RunChild(
      [] {
        // Groups go first, because setuid gives up the privilege that setgroups and setgid need.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedId) != 0 ||
            ::setuid(kUnprivilegedId) != 0) {
          return std::string("cannot become user 65534: ") +
                 std::strerror(errno);
        }
        return std::string();
      },
      body, 30);
  SkipOrCheckChildEnd(end);
}

void RunOnSmallFileSystem(std::size_t bytes,
                          const std::function<void()>& body) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "mounting a small tmpfs needs root";
  }
  ScopedTempDir mountPoint;
  const std::string where = mountPoint.path().string();
  const ChildEnd end = RunChild(
      [&] {
        const std::string options = "size=" + std::to_string(bytes);
        // The order matters: the new namespace comes first, then private propagation so the tmpfs
        // does not reach the parent's mounts. The final chdir enters the tmpfs, since the
        // inherited current directory is still the one beneath it.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) != 0 ||
            ::chdir(where.c_str()) != 0) {
          return std::string("cannot mount a small tmpfs: ") +
                 std::strerror(errno);
        }
        return std::string();
      },
      body, 30);
  SkipOrCheckChildEnd(end);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Visible(std::string_view bytes) {
  std::string shown;
  // Unsigned, so that bytes from 0x80 up compare as 128 or more. Byte 27 has high digit 1 and low
  // digit 11, giving "\x1B".
  for (unsigned char c : bytes) {
    switch (c) {
      case '\r':
        shown += "\\r";
        break;
      case '\n':
        shown += "\\n";
        break;
      case '\a':
        shown += "\\a";
        break;
      case '\t':
        shown += "\\t";
        break;
      default:
        if (c < 32 || c >= 127) {
          static const char* digits = "0123456789ABCDEF";
          shown += "\\x";
          shown += digits[c >> 4];
          shown += digits[c & 15];
        } else {
          shown += static_cast<char>(c);
        }
    }
  }
  return shown;
}

std::string FirstDifference(std::string_view expected,
                            std::string_view actual) {
  if (expected == actual) {
    return "";
  }
  std::size_t line = 1;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) {
    if (expected[i] == '\n') {
      ++line;
      start = i + 1;
    }
    ++i;
  }
  // start never passes the end of either text, so substr cannot throw. The line end is kept: for
  // "a" against "a\n" the loop stops at 1 and the lines shown are "a" and "a\n", which reveals a
  // missing final newline.
  auto lineAt = [start](std::string_view text) {
    const std::size_t end = text.find('\n', start);
    return text.substr(start, end == std::string_view::npos
                                  ? std::string_view::npos
                                  : end - start + 1);
  };
  return "first difference in line " + std::to_string(line) +
         "\n  expected: " + Visible(lineAt(expected)) +
         "\n  actual:   " + Visible(lineAt(actual));
}

}  // namespace tagmend::testing
