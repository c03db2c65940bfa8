#include "run/run_sequence.h"

#include <cerrno>
#include <cstring>
#include <istream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

#include "console/stage_progress.h"
#include "games/game_order.h"
#include "games/game_reader.h"
#include "games/game_reader_parts.h"
#include "games/game_table.h"
#include "games/header_values.h"
#include "games/refused_games.h"
#include "output/game_writer.h"
#include "output/header_rewrite.h"
#include "review/change_review.h"
#include "settings/main_menu.h"
#include "settings/settings_file.h"
#include "support/file_utils.h"
#include "support/safe_file_writer.h"
#include "table/change_table.h"
#include "table/table_loader.h"

namespace tagmend {

namespace {

// The run-wide state, alive from start-up to the release step.
struct RunState {
  RunOptions options;
  // Empty: bare names, the settings file and the destination are in the
  // current directory, with or without a source on the command line.
  std::string homeDirectory;
  IniRec settings = ZeroSettings();
  GameTable games;
  ChangeTable changeTable;
  std::string gameTextBuffer;
  ReaderState reader;
  ReviewState review;
  // The games the reader refused, kept for --rejects.
  std::optional<RefusedGames> refused;
  // The values the review changed, kept for --log.
  ChangeLog changeLog;
  int exitCode = kExitNormal;  // kExitFileFault once the output failed
};

// Reads one game, and keeps its text when it is refused and --rejects
// asks for it.
void ReadOneGame(Console& console, LineSource& source, RunState& run) {
  const std::size_t before = run.games.gameCount();
  ReadGame(console, source, run.reader, run.games, run.gameTextBuffer);
  if (run.refused) {
    run.refused->AfterRead(source, run.reader, run.games.gameCount() > before);
  }
}

// One blank, `count` in decimal and `tail`, on one line.
void WriteCountLine(Console& console, std::size_t count,
                    std::string_view tail) {
  console.Write(" ");
  console.Write(std::to_string(count));
  console.WriteLine(tail);
}

// The source: the named file, or in a batch run standard input for "-".
LineSource OpenSource(Console& console, RunState& run) {
  const std::string_view name = run.settings.SourceFile.view();
  if (!console.batch() || name != kStandardStreamName) {
    return OpenInputOrStop(console, run.homeDirectory, name);
  }
  std::istream& in = console.StandardInput();
  std::string text(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) {
    StopCouldNotOpen(console, name, EIO);
  }
  return LineSource::FromText(std::move(text));
}

void LoadGames(Console& console, RunState& run) {
  LineSource source = OpenSource(console, run);
  run.reader = ReaderState{};
  console.BlankLine();
  console.WriteLine(" Loading games...");
  // The refused games are taken from the source as the reader passes them,
  // one game at a time on this thread; otherwise the source is read in
  // parts on several threads. Reading stops at the end of the input; when
  // the first game read ended it, the source held no game to work on unless
  // one was stored.
  StageProgress progress(console, " Loading games...", source.Bytes().size(),
                         "MB");
  bool endedAtFirstGame = false;
  if (run.options.rejectsName) {
    run.refused.emplace(source);
    ReadOneGame(console, source, run);
    endedAtFirstGame = run.reader.endOfInput;
    while (!run.reader.endOfInput) {
      ReadOneGame(console, source, run);
      progress.Update(run.games.gameCount(), source.position());
    }
  } else {
    endedAtFirstGame = ReadAllGames(console, source, run.reader, run.games,
                                    run.gameTextBuffer, 0, &progress);
  }
  progress.End();
  if (endedAtFirstGame && run.games.gameCount() == 0) {
    Beep(console);
    console.BlankLine();
    console.WriteLine(" End of file at first game read");
    if (!console.batch()) {
      console.BlankLine();
      console.Write(" Press Enter to quit...");
      console.WaitForEnter();
    }
    QuitProgram();
  }
  console.BlankLine();
  WriteCountLine(console, run.games.gameCount(), " games read");
}

void LoadTable(Console& console, RunState& run) {
  console.BlankLine();
  console.WriteLine(" Loading Site/Event change table...");
  LineSource source = OpenInputOrStop(console, run.homeDirectory,
                                      run.settings.ChangeTableFile.view());
  run.reader = ReaderState{};
  LoadChangeTable(console, source, run.reader, run.changeTable,
                  run.settings.ChangeTableFile.view());
  console.BlankLine();
  WriteCountLine(console, run.changeTable.entryCount(), " table items loaded");
}

// True, after saying so, when a batch run would have to ask about an
// existing destination: it has no one to ask, and guessing could lose a
// file.
bool BatchMeetsExistingDestination(Console& console, const RunState& run) {
  const std::string_view name = run.settings.DestinationFile.view();
  if (!console.batch() || run.options.existingOutput != ExistingOutput::Ask ||
      name == kStandardStreamName ||
      !FileExists(MakePath(run.homeDirectory, name))) {
    return false;
  }
  console.WriteErrorLine("tagmend: " + std::string(name) +
                         " exists; give --append or --overwrite");
  return true;
}

// Writes the destination to standard output, as a file would get it.
bool WriteGamesToOutput(Console& console, const GameTable& games) {
  std::ostream& out = console.StandardOutput();
  out << "\r\n";
  for (std::size_t i = 1; i <= games.gameCount(); ++i) {
    out << games.At(i).text() << "\r\n";
  }
  out.flush();
  if (out.good()) {
    return true;
  }
  console.WriteErrorLine("tagmend: standard output could not be written");
  return false;
}

void WriteDestination(Console& console, RunState& run) {
  const std::string destination(run.settings.DestinationFile.view());
  if (console.batch() && destination == kStandardStreamName) {
    if (!WriteGamesToOutput(console, run.games)) {
      run.exitCode = kExitFileFault;
      console.BlankLine();
      console.WriteLine(" Output cancelled");
      return;
    }
    console.BlankLine();
    WriteCountLine(console, run.games.gameCount(),
                   " games written to " + destination);
    return;
  }
  OpenedDestination opened;
  if (!BatchMeetsExistingDestination(console, run)) {
    opened = OpenDestination(console, run.homeDirectory, destination,
                             run.settings.OutputOption);
  } else {
    opened.failed = true;
  }
  const bool written =
      opened.file != nullptr && WriteGames(console, *opened.file, run.games);
  // A cancel at the question is the user's choice; a failed open or write
  // is a fault that the exit code tells.
  if (!written && (opened.file != nullptr || opened.failed)) {
    run.exitCode = kExitFileFault;
  }
  if (written) {
    console.BlankLine();
    std::string tail = " games ";
    tail += opened.outputWord.view();
    tail += " to ";
    tail += destination;
    WriteCountLine(console, run.games.gameCount(), tail);
    return;
  }
  console.BlankLine();
  console.WriteLine(" Output cancelled");
}

// Writes `bytes` as the whole content of `name`, for the files that come
// beside the destination; a failure is named on the error stream and gives
// the run the file fault code.
bool WriteRunFile(Console& console, RunState& run, const std::string& name,
                  std::string_view bytes) {
  SafeFileWriter file;
  if (file.Open(MakePath(run.homeDirectory, name)) && file.Write(bytes) &&
      file.Commit()) {
    return true;
  }
  console.WriteErrorLine("tagmend: " + name +
                         " could not be written: " + std::strerror(errno));
  run.exitCode = kExitFileFault;
  return false;
}

// The refused games, each as it stood in the source; false when --rejects
// names a file that could not be written.
bool WriteRejects(Console& console, RunState& run) {
  return !run.refused || WriteRunFile(console, run, *run.options.rejectsName,
                                      run.refused->text());
}

// The line on the error stream that says how many games were refused.
void ReportRejects(Console& console, const RunState& run) {
  if (run.refused) {
    console.WriteErrorLine("tagmend: " + std::to_string(run.refused->count()) +
                           " refused games written to " +
                           *run.options.rejectsName);
  }
}

// Puts the files and the output choice of the command line in place of the
// settings', for a run that the command line sets up.
void TakeCommandLineSetUp(RunState& run) {
  const RunOptions& options = run.options;
  if (options.tableName) {
    run.settings.ChangeTableFile.Set(options.tableName->view());
  }
  if (options.outputName) {
    run.settings.DestinationFile.Set(options.outputName->view());
  }
  switch (options.existingOutput) {
    case ExistingOutput::Ask:
      run.settings.OutputOption = 1;  // "Overwrite (warn)": the question
      break;
    case ExistingOutput::Append:
      run.settings.OutputOption = 2;  // "Append (no warning)"
      break;
    case ExistingOutput::Overwrite:
      run.settings.OutputOption = 0;  // "Overwrite (no warning)"
      break;
  }
}

// Whether `first` and `second` name one file: the same name, or two names
// of one existing file.
bool NameTheSameFile(std::string_view first, std::string_view second) {
  return first == second || SameFile(MakePath("", first), MakePath("", second));
}

// True, after saying so, when a file the command line writes would be one
// the run reads: the destination the change table (when the command line
// named the files; the menu's start checks judge its own), or the rejects
// or the log the source, the change table or the destination. Cleaning the
// source into itself stays allowed.
bool CommandLineWritesOverItsInput(Console& console, const RunState& run,
                                   bool afterMenu) {
  const std::string source(run.settings.SourceFile.view());
  const std::string table(run.settings.ChangeTableFile.view());
  const std::string destination(run.settings.DestinationFile.view());
  std::string fault;
  if (!afterMenu && destination != kStandardStreamName &&
      NameTheSameFile(destination, table)) {
    fault = "the destination " + destination + " is the change table";
  }
  for (const std::optional<std::string>* written :
       {&run.options.rejectsName, &run.options.logName}) {
    if (!fault.empty() || !*written) {
      continue;
    }
    for (const std::string* read : {&source, &table, &destination}) {
      if (*read != kStandardStreamName && NameTheSameFile(**written, *read)) {
        fault = **written +
                " is also the source, the change table or the "
                "destination";
        break;
      }
    }
  }
  if (fault.empty()) {
    return false;
  }
  console.WriteErrorLine("tagmend: " + fault + "; nothing was done");
  return true;
}

int Run(const CommandLine& commandLine, Console& console) {
  RunState run;
  run.options = ReadCommandLine(console, commandLine);

  if (!LoadSettings(console, run.homeDirectory, run.settings)) {
    SetDefaults(run.settings);
  }
  if (run.options.sourceName) {
    run.settings.SourceFile.Set(run.options.sourceName->view());
  }

  if (run.options.SetsUpTheRun()) {
    // The command line takes the menu's place; the settings file keeps what
    // the menu last saved.
    TakeCommandLineSetUp(run);
    if (CommandLineWritesOverItsInput(console, run, false)) {
      return kExitUsage;
    }
    if (BatchMeetsExistingDestination(console, run)) {
      return kExitFileFault;
    }
  } else {
    RunMenu(console, run.homeDirectory, run.settings);
    NormalizeSettings(run.settings);
    SaveSettings(console, run.homeDirectory, run.settings);
    if (CommandLineWritesOverItsInput(console, run, true)) {
      return kExitUsage;
    }
  }

  LoadGames(console, run);

  console.BlankLine();
  console.WriteLine(" Extracting Site, Event, & Round...");
  ExtractAllHeaderValues(run.games);

  console.BlankLine();
  console.WriteLine(" Temporary sort to Site/Event...");
  // The review sorts when it first needs the order.
  run.review.sortPending = true;

  LoadTable(console, run);

  // A batch review asks nothing and shows nothing, not even the options.
  run.review.batch = console.batch();
  run.review.showOptions = !run.review.batch;
  if (run.options.logName) {
    run.review.changeLog = &run.changeLog;
  }
  if (!run.review.batch) {
    console.BlankLine();
  }
  ReviewChanges(console, run.changeTable, run.games, run.review);

  console.BlankLine();
  console.WriteLine(" Setting changes in games");
  StageProgress rewriting(console, " Setting changes in games",
                          run.games.gameCount(), "games");
  RewriteChangedGames(console, run.games, rewriting);
  rewriting.End();

  console.BlankLine();
  console.WriteLine(" Resorting games to original order...");
  if (!run.review.sortPending) {
    SortGames(1, run.games.gameCount(), run.games, SortOrder::Load);
  }

  // The refused games are kept before the destination is written, so that
  // a destination that replaces the source never leaves them nowhere.
  if (WriteRejects(console, run)) {
    WriteDestination(console, run);
    ReportRejects(console, run);
  } else {
    console.BlankLine();
    console.WriteLine(" Output cancelled");
  }
  // The log says what reached the destination: none of it when the output
  // was cancelled.
  if (run.options.logName && run.exitCode == kExitNormal) {
    WriteRunFile(console, run, *run.options.logName,
                 ChangeLogText(run.changeTable, run.changeLog));
  }

  console.BlankLine();
  console.WriteLine(" Releasing memory");
  run.changeTable.Release();
  run.games.ReleaseGames();
  run.gameTextBuffer = std::string();

  if (!console.batch()) {
    console.BlankLine();
    console.Write(" Done. Press Enter... ");
    console.WaitForEnter();
  }
  return run.exitCode;
}

}  // namespace

int RunTagmend(const CommandLine& commandLine, Console& console) {
  try {
    return Run(commandLine, console);
  } catch (const ProgramEnd& end) {
    return end.exitCode;
  } catch (const FatalFault& fault) {
    return EndWithFatalFault(console, fault);
  }
}

}  // namespace tagmend
