#pragma once

// What the process was given, and what the run takes from it: the home
// directory and the source file name.

#include <optional>
#include <string>
#include <vector>

#include "support/short_text.h"

namespace tagmend {

// What the process was given: its arguments (without the program name), the
// full path of its own executable and its current directory.
struct CommandLine {
  std::vector<std::string> arguments;
  std::string programPath;
  std::string currentDirectory;
};

struct CommandLineResult {
  std::string homeDirectory;
  std::optional<ShortText> fileName;  // present with one argument
};

// Reads the command line: no argument, or one source file name (made
// absolute against the current directory when relative). Two or more end the
// run through FatalError.
CommandLineResult ReadCommandLine(const CommandLine& commandLine);

}  // namespace tagmend
