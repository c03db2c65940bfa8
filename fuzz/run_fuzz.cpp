// A whole run over (source, change table, typed answers, settings file),
// the four parts of the input separated by a line "@@@@", in a temporary
// directory with the console bound to in-memory streams. No run loses a
// game the reader accepted: when the destination is written, the run read
// every game the reader accepts from the source, and the destination holds
// one empty line and then each of them in load order (its tags as the
// review left them, the rest as read) followed by an empty line; an
// appended destination still begins with its old bytes. A run ends with a
// designed exit code and no internal error; it leaves no temporary file, and
// changes no file but the destination and the settings file.
//
// Answers and settings that hold a "/" are skipped: every name the run
// meets is then a bare name in the temporary directory.

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "games/game_reader.h"
#include "games/game_table.h"
#include "games/line_readers.h"
#include "run/command_line.h"
#include "run/run_sequence.h"
#include "settings/settings_file.h"
#include "support/line_source.h"

namespace tagmend::fuzz {
namespace {

namespace fs = std::filesystem;

// The run's current directory, removed at the end. Bare names are in the
// current directory; libFuzzer is given absolute paths, so that it still
// finds its corpus.
struct TemporaryDirectory {
  TemporaryDirectory() {
    std::string pattern = TemporaryBase() + "/tagmend-fuzz-run-XXXXXX";
    Require(mkdtemp(pattern.data()) != nullptr, "a temporary directory");
    Require(chdir(pattern.c_str()) == 0, "the temporary directory is entered");
    path = pattern;
  }
  ~TemporaryDirectory() { fs::remove_all(path); }
  fs::path path;
};

const fs::path& WorkDirectory() {
  static const TemporaryDirectory directory;
  return directory.path;
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteWhole(const fs::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Require(file.good(), "a starting file is written");
}

std::map<std::string, std::string> Files() {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(WorkDirectory())) {
    const std::string name = entry.path().filename().string();
    files[name] = entry.is_regular_file() ? ReadWhole(entry.path()) : "";
  }
  return files;
}

void EmptyWorkDirectory() {
  for (const fs::directory_entry& entry :
       fs::directory_iterator(WorkDirectory())) {
    fs::remove_all(entry.path());
  }
}

// The console line written just before `next`, an empty line and the line
// `next`; empty when there is none. Reports show source lines after a blank
// and game lines as they are, and neither is ever empty, so the empty line
// tells a line of the run from one that a report shows.
std::string_view LineBefore(std::string_view output, std::string_view next) {
  const std::string anchor = "\n\n" + std::string(next) + "\n";
  const std::size_t at = output.rfind(anchor);
  if (at == std::string_view::npos) {
    return {};
  }
  const std::size_t start = output.rfind('\n', at == 0 ? 0 : at - 1);
  return output.substr(start == std::string_view::npos ? 0 : start + 1,
                       at - (start == std::string_view::npos ? 0 : start + 1));
}

// The number `line` begins with after its blank, followed by `tail`; with
// `rest`, `tail` may be followed by more, given in `rest`. -1 otherwise.
long long CountIn(std::string_view line, std::string_view tail,
                  std::string* rest = nullptr) {
  std::size_t i = 1;
  long long number = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9' && i < 18) {
    number = number * 10 + (line[i] - '0');
    ++i;
  }
  if (line.empty() || line[0] != ' ' || i == 1 ||
      line.substr(i, tail.size()) != tail ||
      (rest == nullptr && line.size() != i + tail.size())) {
    return -1;
  }
  if (rest != nullptr) {
    *rest = std::string(line.substr(i + tail.size()));
  }
  return number;
}

// The texts of the games the reader accepts from `source`.
std::vector<std::string> GamesIn(const std::string& source) {
  EnterConsole harness;
  LineSource lines = LineSource::FromText(source);
  ReaderState state;
  GameTable games;
  std::string buffer;
  do {
    ReadGame(harness.console, lines, state, games, buffer);
  } while (!state.endOfInput);
  std::vector<std::string> texts;
  for (std::size_t i = 1; i <= games.gameCount(); ++i) {
    texts.emplace_back(games.At(i).text());
  }
  return texts;
}

// Whether `part`, the games a run wrote, is one empty line and then each of
// `games` in order followed by an empty line. Rewriting changes a game's tag
// section only, so each game is looked for by its tail from the empty line
// after its tags, and what comes before the tail must be the game's tags.
bool HoldsGames(std::string_view part, const std::vector<std::string>& games) {
  if (part.substr(0, 2) != "\r\n") {
    return false;
  }
  std::size_t cursor = 2;
  for (const std::string& game : games) {
    const std::size_t tagsEnd = game.find("\r\n\r\n");
    if (tagsEnd == std::string::npos) {
      return false;
    }
    const std::string tail = game.substr(tagsEnd + 2) + "\r\n";
    const std::size_t at = part.find(tail, cursor);
    if (at == std::string_view::npos || part.substr(cursor, 7) != "[Event " ||
        part.substr(cursor, at - cursor).find("\r\n\r\n") !=
            std::string_view::npos) {
      return false;
    }
    cursor = at + tail.size();
  }
  return cursor == part.size();
}

}  // namespace

void TestOneInput(std::string_view input) {
  const std::vector<std::string_view> parts = SplitParts(input, "\n@@@@\n", 4);
  if (parts[2].find('/') != std::string_view::npos ||
      parts[3].find('/') != std::string_view::npos) {
    return;
  }
  const fs::path& directory = WorkDirectory();
  EmptyWorkDirectory();
  WriteWhole(directory / "Trial.txt", parts[0]);
  WriteWhole(directory / "SiteTab.txt", parts[1]);
  if (!parts[3].empty()) {
    WriteWhole(directory / "Tagmend.INI", parts[3]);
  }
  const std::map<std::string, std::string> before = Files();

  std::istringstream in{std::string(parts[2])};
  std::ostringstream out;
  std::ostringstream err;
  Console console(in, out, err);
  const CommandLine commandLine;
  const int exitCode = RunTagmend(commandLine, console);
  const std::string output = out.str();
  const std::map<std::string, std::string> after = Files();
  // A broken promise shows the run's console first.
  const auto Require = [&output](bool holds, std::string_view promise) {
    if (!holds) {
      std::fprintf(stderr, "console of the run:\n");
      std::fwrite(output.data(), 1, output.size(), stderr);
    }
    tagmend::fuzz::Require(holds, promise);
  };

  Require(exitCode == kExitNormal || exitCode == kExitFileFault ||
              exitCode == kExitInputEnded || exitCode == kExitInternalError,
          "a run ends with a designed exit code");
  // The fatal dialogue ends the console output; the only fatal error that
  // input may cause is the quote error.
  constexpr std::string_view kHalt = "\nPress Enter to Halt...";
  if (output.size() >= kHalt.size() &&
      output.compare(output.size() - kHalt.size(), kHalt.size(), kHalt) == 0) {
    constexpr std::string_view kQuoteError =
        "\nTerminating Error: error in table\nPress Enter to Halt...";
    Require(output.size() >= kQuoteError.size() &&
                output.compare(output.size() - kQuoteError.size(),
                               kQuoteError.size(), kQuoteError) == 0,
            "no run ends with an internal error");
  }
  for (const auto& [name, content] : after) {
    Require(name.find(".tmp-") == std::string::npos,
            "a run leaves no temporary file");
  }

  std::string destination;
  const long long read = CountIn(
      LineBefore(output, " Extracting Site, Event, & Round..."), " games read");
  const std::string_view outputLine = LineBefore(output, " Releasing memory");
  long long written = CountIn(outputLine, " games written to ", &destination);
  bool appended = false;
  if (written < 0) {
    written = CountIn(outputLine, " games appended to ", &destination);
    appended = written >= 0;
  }
  for (const auto& [name, content] : before) {
    const auto now = after.find(name);
    Require(name == destination || name == "Tagmend.INI" ||
                (now != after.end() && now->second == content),
            "a run changes no file but the destination and the settings");
  }
  if (written < 0) {
    return;
  }
  Require(written == read, "every game read is written");
  const auto file = after.find(destination);
  Require(file != after.end(), "the destination exists");
  std::string_view part = file->second;
  if (appended) {
    const auto old = before.find(destination);
    if (old != before.end()) {
      Require(part.substr(0, old->second.size()) == old->second,
              "an appended destination keeps its old bytes");
      part.remove_prefix(old->second.size());
    }
  }
  // The source: the settings file the run saved names it (unless the
  // destination took its place, or the save found no code value free).
  const auto settings = after.find("Tagmend.INI");
  IniRec saved = ZeroSettings();
  if (destination == "Tagmend.INI" || settings == after.end() ||
      settings->second.size() < 2 ||
      !DecodeSettings(std::string_view(settings->second)
                          .substr(0, settings->second.size() - 2),
                      saved)) {
    return;
  }
  const auto source = before.find(std::string(saved.SourceFile.view()));
  if (source == before.end()) {
    return;
  }
  const std::vector<std::string> games = GamesIn(source->second);
  Require(games.size() == static_cast<std::size_t>(read),
          "the run reads the games that the reader accepts");
  Require(HoldsGames(part, games),
          "the destination holds every game read, after one empty line");
}

}  // namespace tagmend::fuzz
