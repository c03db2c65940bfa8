#include <limits.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "console/console.h"
#include "run/command_line.h"
#include "run/run_sequence.h"

namespace {

std::string ProgramPath(const char* argv0) {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) {
    return argv0 != nullptr ? argv0 : "";
  }
  return std::string(path, static_cast<std::size_t>(length));
}

std::string CurrentDirectory() {
  char path[PATH_MAX];
  if (::getcwd(path, sizeof path) == nullptr) {
    return "";
  }
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  tagmend::CommandLine commandLine;
  for (int i = 1; i < argc; ++i) {
    commandLine.arguments.emplace_back(argv[i]);
  }
  commandLine.programPath = ProgramPath(argc > 0 ? argv[0] : nullptr);
  commandLine.currentDirectory = CurrentDirectory();
  tagmend::Console console(std::cin, std::cout, std::cerr,
                           ::isatty(STDOUT_FILENO) == 1);
  const int code = tagmend::RunTagmend(commandLine, console);
  std::cout.flush();
  return code;
}
