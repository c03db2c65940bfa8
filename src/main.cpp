#include <unistd.h>

#include <iostream>
#include <string>

#include "console/console.h"
#include "run/command_line.h"
#include "run/run_sequence.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  tagmend::CommandLine commandLine;
  for (int i = 1; i < argc; ++i) {
    commandLine.arguments.emplace_back(argv[i]);
  }
  tagmend::Console console(std::cin, std::cout, std::cerr,
                           ::isatty(STDOUT_FILENO) == 1,
                           ::isatty(STDERR_FILENO) == 1);
  const int code = tagmend::RunTagmend(commandLine, console);
  std::cout.flush();
  return code;
}
