#pragma once

// The command line: `tagmend [OPTIONS] [SOURCE]`. What the process was
// given, and what the run takes from it. The source name is used as it was
// typed: a relative name is relative to the current directory, which is also
// where bare names, the settings file and the destination are.

#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "support/short_text.h"

namespace tagmend {

// What the process was given: its arguments, without the program name.
struct CommandLine {
  std::vector<std::string> arguments;
};

// What the command line asks of the run.
struct RunOptions {
  std::optional<ShortText> sourceName;  // present when a source was named
};

// Reads the command line. `-h`/`--help` writes the usage to the output and
// `--version` the name and version, and both end the program with
// kExitNormal. An argument that begins with '-' and is no option is named on
// the error stream, and the program ends with kExitUsage; `--` ends the
// options, so that a name like an option can be given. Two source names end
// the run through the fatal error, with kExitUsage.
RunOptions ReadCommandLine(Console& console, const CommandLine& commandLine);

}  // namespace tagmend
