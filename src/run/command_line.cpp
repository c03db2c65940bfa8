/*
 * Turns the program's arguments into a RunOptions. One pass sorts each argument into a name, an
 * option with a file name or a plain flag; the rules that join several options are checked only
 * after it, so the order of the options doesn't matter to them. Help, version and usage errors
 * leave by throwing ProgramEnd, which RunTagmend catches and turns into the exit code, so a
 * RunOptions that is returned has passed every check here.
 */
#include "run/command_line.h"

#include <ostream>
#include <string>
#include <string_view>

#include "support/file_utils.h"

namespace tagmend {

namespace {

// One entry per output line, an empty one giving a blank line. The parser doesn't read this text,
// so an option added or changed below has to be changed here by hand.
constexpr std::string_view kUsage[] = {
    "Usage: tagmend [OPTIONS] [SOURCE]",
    "",
    "Cleans the Site, Event and Round header values of the chess games in a",
    "PGN file with the rules of a change table, and writes every game to a",
    "destination. Without options the menu sets up the run; you review each",
    "rule's changes.",
    "",
    "Options:",
    "  -t, --table FILE   the change table",
    "  -o, --output FILE  the destination",
    "      --append       append to an existing destination",
    "      --overwrite    overwrite an existing destination",
    "  -y, --yes          batch run: accept every change, ask nothing; the",
    "                     messages go to standard error, and SOURCE and the",
    "                     destination may be - (standard input and output)",
    "      --rejects FILE write every game the reader refuses to FILE",
    "      --log FILE     write every accepted change to FILE (tab-separated)",
    "  -h, --help         show this help and end",
    "      --version      show the name and version and end",
    "  --                 end the options (a SOURCE named like one follows)",
    "",
    "Any of -t, -o, --append, --overwrite and -y starts the run without the",
    "menu, with the other files as in the settings, and leaves the settings",
    "file as it is. Without --append or --overwrite an existing destination",
    "is asked about, and is an error in a batch run.",
    "",
    "Files (bare names are in the current directory):",
    "  SOURCE         the games (default Trial.txt)",
    "  SiteTab.txt    the change table (default name)",
    "  Trialout.txt   the destination (default name; CR LF line ends)",
    "  Tagmend.INI    the settings, saved each time the menu starts a run",
    "",
    "Exit codes:",
    "  0    the run ended, or you quit on purpose",
    "  1    a file could not be opened, read or written, or a batch run met",
    "       an existing destination without --append or --overwrite",
    "  2    the command line was not understood",
    "  3    standard input ended before the run ended",
    "  231  an internal error",
    "",
    "See tagmend(1) for the menu, the change table and the review.",
};

// Throws instead of returning, and callers rely on that: the code after a call runs on as if the
// fault had not occurred.
[[noreturn]] void UsageError(Console& console, const std::string& text) {
  console.WriteErrorLine("tagmend: " + text + " (see tagmend --help)");
  throw ProgramEnd{kExitUsage};
}

// Ends the program after the help or the version: with kExitFileFault when
// the text could not be written (a full disk, a closed output), so that a
// script does not take a lost text for a good one.
[[noreturn]] void EndAfterText(Console& console) {
  // The flush comes before the test because buffered text may meet a write error only when it is
  // pushed out.
  std::ostream& out = console.StandardOutput();
  out.flush();
  throw ProgramEnd{out.good() ? kExitNormal : kExitFileFault};
}

// The options that take a file name.
enum class NamedFile { None, Table, Output, Rejects, Log };

// Matches the whole option, with any attached name already cut off. None sends the caller on to
// the plain flags.
NamedFile FileOption(std::string_view option) {
  if (option == "-t" || option == "--table") {
    return NamedFile::Table;
  }
  if (option == "-o" || option == "--output") {
    return NamedFile::Output;
  }
  if (option == "--rejects") {
    return NamedFile::Rejects;
  }
  if (option == "--log") {
    return NamedFile::Log;
  }
  return NamedFile::None;
}

// An option given twice keeps the last name. The table and destination names go through ShortText
// with kFileNameCapacity, while the rejects and log names are kept as full strings.
void StoreFileName(RunOptions& options, NamedFile which,
                   std::string_view name) {
  switch (which) {
    case NamedFile::Table:
      options.tableName = ShortText(name, kFileNameCapacity);
      break;
    case NamedFile::Output:
      options.outputName = ShortText(name, kFileNameCapacity);
      break;
    case NamedFile::Rejects:
      options.rejectsName = std::string(name);
      break;
    case NamedFile::Log:
      options.logName = std::string(name);
      break;
    case NamedFile::None:
      break;
  }
}

}  // namespace

RunOptions ReadCommandLine(Console& console, const CommandLine& commandLine) {
  RunOptions options;
  // These views, like `option` and `attached` below, point into commandLine.arguments; names are
  // copied only when stored in `options`.
  std::vector<std::string_view> sources;
  bool optionsEnded = false;
  bool append = false;
  bool overwrite = false;
  const std::vector<std::string>& arguments = commandLine.arguments;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" and everything after "--" are names, not options.
    if (optionsEnded || argument.size() < 2 || argument.front() != '-') {
      sources.push_back(argument);
      continue;
    }
    std::string_view option = argument;
    std::optional<std::string_view> attached;  // "--table=F" or "-tF"
    if (option.substr(0, 2) == "--") {
      // The first '=' splits, so "--log=a=b" gives the name "a=b", and "--log=" gives an empty
      // name that still counts as given.
      const std::size_t equals = option.find('=');
      if (equals != std::string_view::npos) {
        attached = option.substr(equals + 1);
        option = option.substr(0, equals);
      }
    } else if (option.size() > 2) {
      // The rest of a short option is its name as it stands: "-tF" gives "F", "-t=F" gives "=F".
      attached = option.substr(2);
      option = option.substr(0, 2);
    }
    const NamedFile file = FileOption(option);
    if (file != NamedFile::None) {
      if (!attached) {
        if (i + 1 == arguments.size()) {
          UsageError(console,
                     "option " + std::string(option) + " needs a file name");
        }
        // The next argument is taken whatever it looks like, so "-o -" names the standard stream
        // and "-t --yes" a table called "--yes". Advancing `i` keeps it from being read again as
        // an option.
        attached = arguments[++i];
      }
      StoreFileName(options, file, *attached);
      continue;
    }
    // Only file options take attached text, so "--yes=1" ends here, and so does "-yh": short flags
    // can't be joined.
    if (attached) {
      UsageError(console, "unknown option " + argument);
    }
    if (option == "--") {
      optionsEnded = true;
    } else if (option == "-h" || option == "--help") {
      for (std::string_view line : kUsage) {
        console.WriteLine(line);
      }
      // Ends the program at once, so arguments after --help are never looked at, while a fault in
      // an earlier one has already been reported.
      EndAfterText(console);
    } else if (option == "--version") {
      console.WriteLine("Tagmend 1.0b");
      EndAfterText(console);
    } else if (option == "-y" || option == "--yes") {
      options.batch = true;
    } else if (option == "--append") {
      append = true;
    } else if (option == "--overwrite") {
      overwrite = true;
    } else {
      UsageError(console, "unknown option " + argument);
    }
  }
  if (append && overwrite) {
    UsageError(console, "--append and --overwrite exclude each other");
  }
  options.existingOutput = append      ? ExistingOutput::Append
                           : overwrite ? ExistingOutput::Overwrite
                                       : ExistingOutput::Ask;
  // From here on a batch run's console waits for nothing, the fatal error
  // below included.
  if (options.batch) {
    console.StartBatch();
  }
  if (sources.size() > 1) {
    FatalError(" program was given more than one input parameter", kExitUsage);
  }
  if (!sources.empty()) {
    options.sourceName = ShortText(sources.front(), kFileNameCapacity);
  }
  // The dialogue reads its answers from standard input and writes to
  // standard output, so neither can carry the games.
  if (!options.batch) {
    // Tested after the loop because --yes may follow the name it permits.
    if (options.sourceName && *options.sourceName == kStandardStreamName) {
      UsageError(console, "- as the source needs --yes");
    }
    if (options.outputName && *options.outputName == kStandardStreamName) {
      UsageError(console, "- as the destination needs --yes");
    }
  }
  // Unlike the two checks above, this one holds in a batch run too.
  for (const std::optional<std::string>* name :
       {&options.rejectsName, &options.logName}) {
    if (*name && **name == kStandardStreamName) {
      UsageError(console, "--rejects and --log take a file, not -");
    }
  }
  return options;
}

}  // namespace tagmend
