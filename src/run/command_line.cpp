#include "run/command_line.h"

#include <string>

#include "console/console.h"
#include "support/file_utils.h"

namespace tagmend {

CommandLineResult ReadCommandLine(const CommandLine& commandLine) {
  CommandLineResult result;
  if (commandLine.arguments.size() > 1) {
    FatalError(" program was given more than one input parameter");
  }
  if (commandLine.arguments.empty()) {
    return result;
  }
  result.homeDirectory = DirPart(commandLine.programPath);
  const std::string& argument = commandLine.arguments.front();
  std::string name;
  // An empty argument names no file; made absolute it would name the
  // current directory.
  if (argument.empty() || argument.front() == '/') {
    name = argument;
  } else {
    // A launcher passes a full path; a typed relative name means the
    // directory it was typed in, not the program's.
    name = commandLine.currentDirectory;
    if (!name.empty() && name.back() != '/') {
      name += '/';
    }
    name += argument;
  }
  result.fileName = ShortText(name, kFileNameCapacity);
  return result;
}

}  // namespace tagmend
