// Transcript tests: each folder under tests/transcripts/ is one run of the
// real tagmend executable in a fresh temporary directory.
//
//   stdin      the typed lines (absent: no input at all)
//   args       optional; one command-line argument per line
//   files/     the files the directory starts with
//   stdout     the expected standard output, byte for byte
//   stderr     optional; the expected standard error, byte for byte
//              (absent: standard error is not looked at)
//   exit_code  the expected exit code
//
//   expected/  optional; the files the run creates or changes, as they
//              must read afterwards
//   removed    optional; the files of files/ the run removes, one per line
//
// After the run the directory holds exactly the files of expected/, byte for
// byte, and every other file of files/ not listed in removed, unchanged: a
// file the run leaves as it was is not repeated in expected/. In the
// standard output and in the files of expected/, the run's directory reads
// "{dir}", so that cases can show absolute names.
//
// The executable is copied into the directory, which is also the current
// directory of the run. Input that runs out ends the run, so no case waits
// for input; an alarm guards against a hang.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "test_support.h"

namespace tagmend {
namespace {

namespace fs = std::filesystem;
using testing::FirstDifference;
using testing::ReadFile;

const fs::path kCasesDir = TAGMEND_TRANSCRIPT_DIR;
const char* const kExecutableName = "tagmend";

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kCasesDir)) {
    if (entry.is_directory()) {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every regular file below `root`, by path relative to it.
std::map<std::string, std::string> FilesBelow(const fs::path& root) {
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) {
    return files;
  }
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), root).string()] = ReadFile(entry.path());
    }
  }
  return files;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// `text` with every occurrence of `dir` written as "{dir}".
std::string WithDirectoryPlaceholder(std::string text, const fs::path& dir) {
  const std::string name = dir.string();
  for (std::size_t at = text.find(name); at != std::string::npos;
       at = text.find(name, at)) {
    text.replace(at, name.size(), "{dir}");
  }
  return text;
}

struct RunResult {
  int exitCode = -1;
  std::string output;
  std::string errors;
};

RunResult RunInDirectory(const fs::path& dir, const fs::path& caseDir) {
  std::vector<std::string> arguments = {kExecutableName};
  if (fs::exists(caseDir / "args")) {
    for (const std::string& line : Lines(ReadFile(caseDir / "args"))) {
      arguments.push_back(line);
    }
  }
  const fs::path inPath = caseDir / "stdin";
  const fs::path outPath =
      dir.parent_path() / (dir.filename().string() + ".out");
  const fs::path errPath =
      dir.parent_path() / (dir.filename().string() + ".err");
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir.c_str()) != 0) {
      ::_exit(126);
    }
    const int in = fs::exists(inPath) ? ::open(inPath.c_str(), O_RDONLY)
                                      : ::open("/dev/null", O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::alarm(30);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
      argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    ::execv((dir / kExecutableName).c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  RunResult result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.output = WithDirectoryPlaceholder(ReadFile(outPath), dir);
  result.errors = WithDirectoryPlaceholder(ReadFile(errPath), dir);
  fs::remove(outPath);
  fs::remove(errPath);
  return result;
}

class Transcript : public ::testing::TestWithParam<std::string> {};

TEST_P(Transcript, MatchesByteForByte) {
  const fs::path caseDir = kCasesDir / GetParam();
  testing::ScopedTempDir temp;
  const fs::path dir = temp.path() / "run";
  fs::create_directory(dir);
  if (fs::exists(caseDir / "files")) {
    fs::copy(caseDir / "files", dir, fs::copy_options::recursive);
  }
  fs::copy_file(TAGMEND_EXECUTABLE, dir / kExecutableName);

  const RunResult result = RunInDirectory(dir, caseDir);

  const std::string expectedOutput = ReadFile(caseDir / "stdout");
  EXPECT_EQ("", FirstDifference(expectedOutput, result.output))
      << "standard output of " << GetParam();
  if (fs::exists(caseDir / "stderr")) {
    EXPECT_EQ("", FirstDifference(ReadFile(caseDir / "stderr"), result.errors))
        << "standard error of " << GetParam();
  }
  const int expectedCode = std::stoi(ReadFile(caseDir / "exit_code"));
  EXPECT_EQ(expectedCode, result.exitCode);

  std::map<std::string, std::string> left = FilesBelow(dir);
  left.erase(kExecutableName);
  const std::map<std::string, std::string> changed =
      FilesBelow(caseDir / "expected");
  std::map<std::string, std::string> unchanged = FilesBelow(caseDir / "files");
  if (fs::exists(caseDir / "removed")) {
    for (const std::string& name : Lines(ReadFile(caseDir / "removed"))) {
      SCOPED_TRACE(name);
      EXPECT_EQ(1u, unchanged.erase(name)) << "removed file not in files/";
      EXPECT_EQ(0u, left.count(name)) << "file " << name << " not removed";
    }
  }
  for (const auto& [name, bytes] : changed) {
    unchanged.erase(name);
    SCOPED_TRACE(name);
    auto found = left.find(name);
    if (found == left.end()) {
      ADD_FAILURE() << "missing file " << name;
      continue;
    }
    EXPECT_EQ("", FirstDifference(bytes,
                                  WithDirectoryPlaceholder(found->second, dir)))
        << "file " << name;
  }
  for (const auto& [name, bytes] : unchanged) {
    SCOPED_TRACE(name);
    auto found = left.find(name);
    if (found == left.end()) {
      ADD_FAILURE() << "file " << name << " of files/ is gone";
      continue;
    }
    EXPECT_EQ("", FirstDifference(bytes, found->second))
        << "file " << name << " of files/ changed";
  }
  for (const auto& [name, bytes] : left) {
    EXPECT_TRUE(changed.count(name) == 1 || unchanged.count(name) == 1)
        << "unexpected file " << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Transcript, ::testing::ValuesIn(CaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& row) {
                           std::string name = row.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace tagmend
