#include <malloc.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "console/console.h"
#include "run/command_line.h"
#include "run/run_sequence.h"

int main(int argc, char** argv) {
  // Blocks of a megabyte or more come from the system and go back to it as
  // soon as they are freed: a stage's large tables are not kept by the
  // process beside the next stage's (above the memory the run needs at any
  // one time) and freed only at its end.
  ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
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
