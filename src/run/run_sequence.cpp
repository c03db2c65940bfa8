#include "run/run_sequence.h"

#include <string>

#include "games/game_order.h"
#include "games/game_reader.h"
#include "games/game_table.h"
#include "games/header_values.h"
#include "output/game_writer.h"
#include "output/header_rewrite.h"
#include "review/change_review.h"
#include "settings/main_menu.h"
#include "settings/settings_file.h"
#include "table/change_table.h"
#include "table/table_loader.h"

namespace tagmend {

namespace {

// The run-wide state, alive from start-up to the release step.
struct RunState {
  std::string homeDirectory;
  IniRec settings = ZeroSettings();
  GameTable games;
  ChangeTable changeTable;
  std::string gameTextBuffer;
  ReaderState reader;
  ReviewState review;
};

// One blank, `count` in decimal and `tail`, on one line.
void WriteCountLine(Console& console, std::size_t count,
                    std::string_view tail) {
  console.Write(" ");
  console.Write(std::to_string(count));
  console.WriteLine(tail);
}

void LoadGames(Console& console, RunState& run) {
  LineSource source = OpenInputOrStop(console, run.homeDirectory,
                                      run.settings.SourceFile.view());
  run.reader = ReaderState{};
  console.BlankLine();
  console.WriteLine(" Loading games...");
  ReadGame(console, source, run.reader, run.games, run.gameTextBuffer);
  if (run.reader.endOfInput && run.games.gameCount() == 0) {
    Beep(console);
    console.BlankLine();
    console.WriteLine(" End of file at first game read");
    console.BlankLine();
    console.Write(" Press Enter to quit...");
    console.WaitForEnter();
    QuitProgram();
  }
  while (!run.reader.endOfInput) {
    ReadGame(console, source, run.reader, run.games, run.gameTextBuffer);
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
  LoadChangeTable(console, source, run.reader, run.changeTable);
  console.BlankLine();
  WriteCountLine(console, run.changeTable.entryCount(), " table items loaded");
}

void WriteDestination(Console& console, RunState& run) {
  const std::string destination(run.settings.DestinationFile.view());
  OpenedDestination opened = OpenDestination(
      console, run.homeDirectory, destination, run.settings.OutputOption);
  if (opened.file != nullptr && WriteGames(console, *opened.file, run.games)) {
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

int Run(const CommandLine& commandLine, Console& console) {
  RunState run;
  CommandLineResult arguments = ReadCommandLine(commandLine);
  run.homeDirectory = arguments.homeDirectory;

  if (!LoadSettings(console, run.homeDirectory, run.settings)) {
    SetDefaults(run.settings);
  }
  if (arguments.fileName) {
    run.settings.SourceFile.Set(arguments.fileName->view());
  }

  RunMenu(console, run.homeDirectory, run.settings);
  NormalizeSettings(run.settings);
  SaveSettings(console, run.homeDirectory, run.settings);

  LoadGames(console, run);

  console.BlankLine();
  console.WriteLine(" Extracting Site, Event, & Round...");
  for (std::size_t i = 1; i <= run.games.gameCount(); ++i) {
    ExtractHeaderValues(run.games, run.games.At(i));
  }

  console.BlankLine();
  console.WriteLine(" Temporary sort to Site/Event...");
  SortGames(1, run.games.gameCount(), run.games, SortOrder::SiteEvent);

  LoadTable(console, run);

  run.review.showOptions = true;
  console.BlankLine();
  ReviewChanges(console, run.changeTable, run.games, run.review);

  console.BlankLine();
  console.WriteLine(" Setting changes in games");
  for (std::size_t i = 1; i <= run.games.gameCount(); ++i) {
    const GameRef game = run.games.GameAt(i);
    if (game.record().changed) {
      RewriteGameHeader(console, game);
    }
  }

  console.BlankLine();
  console.WriteLine(" Resorting games to original order...");
  SortGames(1, run.games.gameCount(), run.games, SortOrder::Load);

  WriteDestination(console, run);

  console.BlankLine();
  console.WriteLine(" Releasing memory");
  run.changeTable.Release();
  run.games.ReleaseGames();
  run.gameTextBuffer = std::string();

  console.BlankLine();
  console.Write(" Done. Press Enter... ");
  console.WaitForEnter();
  return 0;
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
