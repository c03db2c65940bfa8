// The built tagmend killed (SIGKILL) at random moments while it writes the
// destination, for each way of writing it: the destination is afterwards
// either as it was or complete, the source is untouched, and the next run
// that writes the same destination removes the temporary the killed run
// left. Slow (a source of some megabytes, many runs): its own executable,
// with the CTest label "faults".

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "test_support.h"

namespace tagmend {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::ScopedTempDir;
using testing::WriteFile;

constexpr char kOld[] = "OLD DESTINATION\r\n";
constexpr int kKillsPerMode = 4;

// Starts tagmend in `directory` with `answers` as its standard input and its
// output thrown away; gives its process id.
pid_t StartRun(const fs::path& directory, const fs::path& answers) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open(answers.c_str(), O_RDONLY);
    const int out = ::open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(out, 2) < 0 || ::chdir(directory.c_str()) != 0) {
      ::_exit(126);
    }
    ::execl(TAGMEND_EXECUTABLE, TAGMEND_EXECUTABLE,
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return child;
}

int WaitForRun(pid_t run) {
  int status = 0;
  while (::waitpid(run, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Whether `directory` holds a temporary of the destination.
bool HasTemporary(const fs::path& directory) {
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.path().filename().string().rfind("Trialout.txt.tmp-", 0) == 0) {
      return true;
    }
  }
  return false;
}

// A run directory: the source as a link to the shared one, the change
// table, and the destination as `mode` needs it.
fs::path MakeRun(const fs::path& top, const std::string& name,
                 const std::string& mode) {
  const fs::path run = top / name;
  fs::create_directory(run);
  fs::create_symlink(top / "Trial.txt", run / "Trial.txt");
  fs::copy_file(fs::path(TAGMEND_EXAMPLES_DIR) / "SiteTab.txt",
                run / "SiteTab.txt");
  if (mode != "create") {
    WriteFile(run / "Trialout.txt", kOld);
  }
  return run;
}

TEST(KillDuringWrite, DestinationIsOldOrCompleteAndTheTemporaryGoes) {
  ScopedTempDir dir;
  const fs::path top = dir.path();
  const std::string game =
      ReadFile(fs::path(TAGMEND_EXAMPLES_DIR) / "Trial.txt") + "\n";
  std::string source;
  while (source.size() < (24u << 20)) {
    source += game;
  }
  WriteFile(top / "Trial.txt", source);
  std::mt19937 random(20240611);
  for (const std::string mode : {"create", "overwrite", "append"}) {
    SCOPED_TRACE(mode);
    const fs::path answers = top / ("answers-" + mode);
    std::string typed = mode == "append" ? "2 3\n\n" : "2 1\n\n";
    for (int i = 0; i < 50; ++i) {
      typed += "s\n";
    }
    WriteFile(answers, typed);
    // A whole run gives the complete destination and the time its writing
    // takes, within which the kills fall.
    const fs::path reference = MakeRun(top, "reference-" + mode, mode);
    const auto started = std::chrono::steady_clock::now();
    const pid_t run = StartRun(reference, answers);
    auto writing = started;
    while (::waitpid(run, nullptr, WNOHANG) == 0) {
      if (writing == started && HasTemporary(reference)) {
        writing = std::chrono::steady_clock::now();
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const auto window = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - writing);
    const std::string complete = ReadFile(reference / "Trialout.txt");
    ASSERT_GT(complete.size(), source.size() / 2);
    ASSERT_FALSE(HasTemporary(reference));
    const std::string output =
        mode == "append" ? complete.substr(sizeof kOld - 1) : complete;

    for (int kill = 0; kill < kKillsPerMode; ++kill) {
      const auto delay = std::chrono::microseconds(
          std::uniform_int_distribution<long>(0, window.count())(random));
      SCOPED_TRACE("kill " + std::to_string(kill) + " after " +
                   std::to_string(delay.count()) + " us of writing");
      const fs::path killed =
          MakeRun(top, mode + "-" + std::to_string(kill), mode);
      const pid_t victim = StartRun(killed, answers);
      bool ended = false;
      // Writing has begun when a temporary appears (or, for an append
      // written in place, when the destination grows).
      const fs::path destination = killed / "Trialout.txt";
      while (
          !HasTemporary(killed) &&
          !(mode == "append" && fs::file_size(destination) > sizeof kOld - 1)) {
        if (::waitpid(victim, nullptr, WNOHANG) != 0) {
          ended = true;
          break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      if (!ended) {
        std::this_thread::sleep_for(delay);
        ::kill(victim, SIGKILL);
        WaitForRun(victim);
      }
      std::string left;
      if (mode == "create" && !fs::exists(destination)) {
        left = "";
      } else {
        left = ReadFile(destination);
        const std::string old = mode == "create" ? "" : kOld;
        EXPECT_TRUE(left == old || left == complete)
            << "the destination holds " << left.size() << " bytes, neither "
            << old.size() << " nor " << complete.size();
      }
      // The next run that writes the destination removes what was left.
      const int status = WaitForRun(StartRun(killed, answers));
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_FALSE(HasTemporary(killed));
      const std::string after = ReadFile(destination);
      if (mode == "append") {
        const std::string before = left.empty() ? kOld : left;
        EXPECT_TRUE(after == before + output);
      } else {
        EXPECT_TRUE(after == complete);
      }
      fs::remove_all(killed);
    }
    fs::remove_all(reference);
  }
  EXPECT_TRUE(ReadFile(top / "Trial.txt") == source);
}

}  // namespace
}  // namespace tagmend
