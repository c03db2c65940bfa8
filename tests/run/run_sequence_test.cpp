/*
 * Runs the program from command line to last prompt through RunTagmend, with the user's replies
 * scripted as input, and checks the exit code, the text and the files left behind. Each test first
 * makes a ScopedTempDir, because the settings file, change table and destination are looked for by
 * relative name in the current directory. Replies are used up in the order of the questions, so a
 * new or dropped question shifts the ones after it. The codes seen are 0 for a finished or quit
 * run, 1 for a file fault, 2 for wrong usage and 3 for input that ends too early.
 */
#include "run/run_sequence.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_support.h"

namespace tagmend {
namespace {

namespace fs = std::filesystem;
using testing::ConsoleHarness;
using testing::FileSizeLimit;
using testing::ReadFile;
using testing::ScopedTempDir;
using testing::WriteFile;

// The menu as it first shows, up to the prompt, for the given source name.
std::string MenuUpToPrompt(const std::string& source) {
  // Indents the five item lines. The other names are the defaults, so just the source differs
  // between callers, and the text stops right after the prompt, where a reply would be typed.
  const std::string pad(16, ' ');
  return "\n" + std::string(25, ' ') + "Tagmend/Event\n" +
         std::string(26, ' ') + "Version 1.0b\n" + std::string(10, ' ') +
         "Auto-cleaning of PGN Site, Event, & Round fields\n\n" +
         std::string(12, ' ') + std::string(43, '_') +
         "\n\n    (enter H for Help)\n\n Enter an item you want changed. When "
         "ready, press Enter...\n\n" +
         pad + "Action         1 : Action1\n" + pad +
         "Output option  2 : Overwrite (warn)\n\n" + pad +
         "Source file    3 : " + source + "\n" + pad +
         "Keyword change 4 : SiteTab.txt\n" + pad +
         "Destination    5 : Trialout.txt\n\n" + std::string(9, ' ') +
         "Change item number? > ";
}

TEST(RunTagmend, TwoArgumentsEndInTheFatalErrorBeforeAnythingElse) {
  ScopedTempDir dir;
  ConsoleHarness h("\n");
  EXPECT_EQ(2, RunTagmend(CommandLine{{"a.pgn", "b.pgn"}}, h.console));
  EXPECT_EQ(
      "\nTerminating Error:  program was given more than one input "
      "parameter\nPress Enter to Halt...",
      h.Output());
  // The absent settings file shows that the run stopped before saving anything.
  EXPECT_FALSE(fs::exists(dir.path() / "Tagmend.INI"));
}

TEST(RunTagmend, QuitAtTheMenuSavesNothing) {
  ScopedTempDir dir;
  ConsoleHarness h("q\n");
  EXPECT_EQ(0, RunTagmend(CommandLine{}, h.console));
  EXPECT_EQ(MenuUpToPrompt("Trial.txt"), h.Output());
  EXPECT_FALSE(fs::exists(dir.path() / "Tagmend.INI"));
}

TEST(RunTagmend, EndOfInputAtAReplyEndsWithItsOwnCode) {
  ScopedTempDir dir;
  // With no input at all the menu is still shown in full, but the code is 3, where a typed q gives
  // 0.
  ConsoleHarness h("");
  EXPECT_EQ(3, RunTagmend(CommandLine{}, h.console));
  EXPECT_EQ(MenuUpToPrompt("Trial.txt"), h.Output());
  EXPECT_FALSE(fs::exists(dir.path() / "Tagmend.INI"));
}

// A file name on the command line becomes the source as it was typed; the
// settings file, the change table and the destination stay in the current
// directory. Typed in a directory deeper than a file name's 127 characters,
// the name still fits the settings record and the run goes through.
TEST(RunTagmend, ArgumentNamesTheSourceInTheCurrentDirectory) {
  // With 150 letters the directory name alone is longer than 127, so an absolute path would not
  // fit, while games.pgn takes 9 characters.
  for (const std::string& subName :
       {std::string("sub"), std::string(150, 'd')}) {
    SCOPED_TRACE(subName.size());
    ScopedTempDir dir;
    const fs::path here = dir.path() / subName;
    fs::create_directory(here);
    fs::current_path(here);
    const std::string game =
        "[Event \"E\"]\r\n[Site \"S\"]\r\n[Date \"?\"]\r\n[Round \"1\"]"
        "\r\n[White \"W\"]\r\n[Black \"B\"]\r\n[Result \"1-0\"]\r\n\r\n"
        "1. e4 1-0\r\n";
    WriteFile(here / "games.pgn", game + "\r\n" + game);
    WriteFile(here / "SiteTab.txt", "");
    WriteFile(here / "Trialout.txt", "old\r\n");
    // Enter starts the run from the menu, 0 answers a question asked before the destination is
    // opened, o chooses overwrite, and the last Enter answers the closing prompt.
    ConsoleHarness h("\n0\no\n\n");
    EXPECT_EQ(0, RunTagmend(CommandLine{{"games.pgn"}}, h.console));
    const std::string output = h.Output();
    EXPECT_EQ(0u, output.find(MenuUpToPrompt("games.pgn")));
    const std::string tail =
        "\n The file Trialout.txt already exists\n\n Enter option...\n\n"
        "   a - append (default)\n   o - overwrite\n   c - cancel\n > "
        "\n 2 games written to Trialout.txt\n"
        "\n Releasing memory\n\n Done. Press Enter... ";
    // Must hold before the subtraction below: the sizes are unsigned, and a shorter output would
    // wrap around to a huge offset.
    ASSERT_GE(output.size(), tail.size());
    EXPECT_EQ(tail, output.substr(output.size() - tail.size()));
    // The old line is gone, one blank line stands on top, and each game is followed by a blank
    // line, also the last one, which has none in the source.
    EXPECT_EQ("\r\n" + game + "\r\n" + game + "\r\n",
              ReadFile(here / "Trialout.txt"));
    EXPECT_TRUE(fs::exists(here / "Tagmend.INI"));
    // The outer directory holds just the subdirectory, so no file was written beside it.
    EXPECT_EQ(1, std::distance(fs::directory_iterator(dir.path()),
                               fs::directory_iterator()));
  }
}

// A destination that cannot be written cancels the output as designed and
// ends the run with the file fault code.
TEST(RunTagmend, FailedOutputEndsWithTheFileFaultCode) {
  ScopedTempDir dir;
  // One game is a little over 4000 bytes, so two pass the limit of 5000 and writing fails part of
  // the way through.
  const std::string game =
      "[Event \"E\"]\n[Site \"S\"]\n[Date \"?\"]\n[Round \"1\"]\n"
      "[White \"W\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1. e4 " +
      std::string(4000, 'x') + " 1-0\n";
  WriteFile(dir.path() / "Trial.txt", game + "\n" + game);
  WriteFile(dir.path() / "SiteTab.txt", "");
  // No destination exists, so no append or overwrite question comes; the third line answers the
  // pause after the error, the fourth the closing prompt.
  ConsoleHarness h("\n0\n\n\n");
  int code;
  {
    // The inner block ends the limit as soon as the run is over, before the checks.
    FileSizeLimit limit(5000);
    code = RunTagmend(CommandLine{}, h.console);
  }
  EXPECT_EQ(1, code);
  const std::string tail =
      "\a\n IOError while writing Trialout.txt: File too large\n"
      "\n Press Enter to continue... \n Output cancelled\n"
      "\n Releasing memory\n\n Done. Press Enter... ";
  const std::string output = h.Output();
  ASSERT_GE(output.size(), tail.size());
  EXPECT_EQ(tail, output.substr(output.size() - tail.size()));
  // No partly written destination may stay behind.
  EXPECT_FALSE(fs::exists(dir.path() / "Trialout.txt"));
}

}  // namespace
}  // namespace tagmend
