#pragma once

// The command line: `tagmend [OPTIONS] [SOURCE]`. What the process was
// given, and what the run takes from it. Names are used as they were typed:
// a relative name is relative to the current directory, which is also where
// bare names, the settings file and the destination are.

#include <cstdint>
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

// The name that stands for a standard stream: standard input as the source,
// standard output as the destination. Only a batch run takes it.
inline constexpr std::string_view kStandardStreamName = "-";

// What to do with a destination that exists, as the command line says.
enum class ExistingOutput : std::uint8_t {
  Ask = 0,        // the question in a dialogue run, an error in a batch run
  Append = 1,     // --append
  Overwrite = 2,  // --overwrite
};

// What the command line asks of the run.
struct RunOptions {
  std::optional<ShortText> sourceName;  // present when a source was named
  std::optional<ShortText> tableName;   // -t, --table
  std::optional<ShortText> outputName;  // -o, --output
  ExistingOutput existingOutput = ExistingOutput::Ask;
  bool batch = false;                      // -y, --yes
  std::optional<std::string> rejectsName;  // --rejects
  std::optional<std::string> logName;      // --log

  // True when the command line sets the run up, so that it starts without
  // the menu and leaves the settings file as it is.
  bool SetsUpTheRun() const {
    return tableName || outputName || existingOutput != ExistingOutput::Ask ||
           batch;
  }
};

// Reads the command line. `-h`/`--help` writes the usage to the output and
// `--version` the name and version, and both end the program with
// kExitNormal. An argument that begins with '-' and is no option, an option
// without its file name, `--append` with `--overwrite`, and "-" in a run
// without `--yes` are usage errors: one line on the error stream, and the
// program ends with kExitUsage. `--` ends the options, so that a name like
// an option can be given. Two source names end the run through the fatal
// error, with kExitUsage.
RunOptions ReadCommandLine(Console& console, const CommandLine& commandLine);

}  // namespace tagmend
