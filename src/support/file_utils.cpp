#include "support/file_utils.h"

// Placeholder bodies; the full implementation replaces them.
namespace tagmend {
CommandLineResult ReadCommandLine(const CommandLine& commandLine) {
  if (commandLine.arguments.size() > 1) {
    FatalError(" program was given more than one input parameter");
  }
  CommandLineResult result;
  if (commandLine.arguments.size() == 1) {
    result.fileName = ShortText(commandLine.arguments[0], kFileNameCapacity);
  }
  return result;
}
ShortText MakePath(std::string_view directory, std::string_view name) {
  return ShortText(std::string(directory) + std::string(name), kFileNameCapacity);
}
ShortText DirPart(std::string_view) { return {}; }
bool FileExists(std::string_view) { return false; }
PathCheck PathValid(std::string_view) { return {}; }
LineSource OpenInputOrStop(Console& console, std::string_view home,
                           std::string_view name) {
  int code = 0;
  auto source = LineSource::Open(MakePath(home, name).str(), code);
  if (!source) {
    console.WriteLine(" Could not open " + std::string(name));
    throw ProgramEnd{0};
  }
  return std::move(*source);
}
ShortText TryDefaultExtensions(std::string_view home, std::string_view,
                               std::string_view name) {
  return MakePath(home, name);
}
ShortText AssignInHome(std::string_view home, std::string_view name) {
  return MakePath(home, name);
}
}  // namespace tagmend
