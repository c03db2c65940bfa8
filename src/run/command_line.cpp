#include "run/command_line.h"

#include <string>
#include <string_view>

#include "support/file_utils.h"

namespace tagmend {

namespace {

constexpr std::string_view kUsage[] = {
    "Usage: tagmend [OPTIONS] [SOURCE]",
    "",
    "Cleans the Site, Event and Round header values of the chess games in a",
    "PGN file with the rules of a change table, and writes every game to a",
    "destination. The menu sets up the run; you review each rule's changes.",
    "",
    "Options:",
    "  -h, --help     show this help and end",
    "      --version  show the name and version and end",
    "  --             end the options (a source named like an option follows)",
    "",
    "Files (bare names are in the current directory):",
    "  SOURCE         the games (default Trial.txt)",
    "  SiteTab.txt    the change table (default name)",
    "  Trialout.txt   the destination (default name; CR LF line ends)",
    "  Tagmend.INI    the settings, saved each time a run starts",
    "",
    "Exit codes:",
    "  0    the run ended, or you quit on purpose",
    "  1    a file could not be opened, read or written",
    "  2    the command line was not understood",
    "  3    standard input ended before the run ended",
    "  231  an internal error",
    "",
    "See tagmend(1) for the menu, the change table and the review.",
};

[[noreturn]] void UsageError(Console& console, const std::string& text) {
  console.WriteErrorLine("tagmend: " + text + " (see tagmend --help)");
  throw ProgramEnd{kExitUsage};
}

}  // namespace

RunOptions ReadCommandLine(Console& console, const CommandLine& commandLine) {
  std::vector<std::string_view> sources;
  bool optionsEnded = false;
  for (const std::string& argument : commandLine.arguments) {
    // A lone "-" and everything after "--" are names, not options.
    if (optionsEnded || argument.size() < 2 || argument.front() != '-') {
      sources.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "-h" || argument == "--help") {
      for (std::string_view line : kUsage) {
        console.WriteLine(line);
      }
      throw ProgramEnd{kExitNormal};
    } else if (argument == "--version") {
      console.WriteLine("Tagmend 1.0b");
      throw ProgramEnd{kExitNormal};
    } else {
      UsageError(console, "unknown option " + argument);
    }
  }
  if (sources.size() > 1) {
    FatalError(" program was given more than one input parameter", kExitUsage);
  }
  RunOptions options;
  if (!sources.empty()) {
    options.sourceName = ShortText(sources.front(), kFileNameCapacity);
  }
  return options;
}

}  // namespace tagmend
