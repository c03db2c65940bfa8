#include "run/run_sequence.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_support.h"

namespace tagmend {
namespace {

namespace fs = std::filesystem;
using testing::ConsoleHarness;
using testing::ReadFile;
using testing::ScopedTempDir;
using testing::WriteFile;

// The menu as it first shows, up to the prompt, for the given source name.
std::string MenuUpToPrompt(const std::string& source) {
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
  CommandLine commandLine{{"a.pgn", "b.pgn"}, "/opt/tagmend", dir.path()};
  EXPECT_EQ(0, RunTagmend(commandLine, h.console));
  EXPECT_EQ(
      "\nTerminating Error:  program was given more than one input "
      "parameter\nPress Enter to Halt...",
      h.Output());
}

TEST(RunTagmend, QuitAtTheMenuSavesNothing) {
  ScopedTempDir dir;
  ConsoleHarness h("q\n");
  CommandLine commandLine{{}, "/opt/tagmend", dir.path()};
  EXPECT_EQ(0, RunTagmend(commandLine, h.console));
  EXPECT_EQ(MenuUpToPrompt("Trial.txt"), h.Output());
  EXPECT_FALSE(fs::exists(dir.path() / "Tagmend.INI"));
}

// With a file name on the command line, the name (made absolute) becomes
// the source, and the settings file and bare names belong to the directory
// of the executable. The start checks look at names as they stand, so a
// change table present only in the current directory passes them and then
// cannot be opened in the home directory: the could-not-open stop.
TEST(RunTagmend, ArgumentSetsSourceAndHomeDirectory) {
  ScopedTempDir dir;
  fs::create_directory(dir.path() / "bin");
  WriteFile(dir.path() / "games.pgn",
            "[Event \"E\"]\n[Site \"S\"]\n[Date \"?\"]\n[Round \"1\"]\n"
            "[White \"W\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1. e4 1-0\n");
  WriteFile(dir.path() / "SiteTab.txt", "");
  ConsoleHarness h("\n\n");
  CommandLine commandLine{
      {"games.pgn"}, (dir.path() / "bin" / "tagmend").string(), dir.path()};
  EXPECT_EQ(0, RunTagmend(commandLine, h.console));
  const std::string source = (dir.path() / "games.pgn").string();
  EXPECT_EQ(MenuUpToPrompt(source) +
                "\n Loading games...\n"
                "\n 1 games read\n"
                "\n Extracting Site, Event, & Round...\n"
                "\n Temporary sort to Site/Event...\n"
                "\n Loading Site/Event change table...\n"
                "\n Could not open SiteTab.txt\n I/O Result=2\n"
                "\n Press Enter to Halt\n Close Window\n",
            h.Output());
  EXPECT_TRUE(fs::exists(dir.path() / "bin" / "Tagmend.INI"));
  EXPECT_FALSE(fs::exists(dir.path() / "Tagmend.INI"));
}

// With a file name on the command line, the destination's bare name is
// written in the home directory: the question names it with the home in
// front, the summary line names it as it stands, and the current directory
// gets no destination.
TEST(RunTagmend, ArgumentRunWritesTheDestinationInTheHome) {
  // The second home lies deeper than a file name's 127 characters: the
  // settings file and the destination must still land in it.
  for (const std::string& binName :
       {std::string("bin"), std::string(150, 'd')}) {
    SCOPED_TRACE(binName.size());
    ScopedTempDir dir;
    const fs::path bin = dir.path() / binName;
    fs::create_directory(bin);
    const std::string game =
        "[Event \"E\"]\r\n[Site \"S\"]\r\n[Date \"?\"]\r\n[Round \"1\"]"
        "\r\n[White \"W\"]\r\n[Black \"B\"]\r\n[Result \"1-0\"]\r\n\r\n"
        "1. e4 1-0\r\n";
    WriteFile(dir.path() / "games.pgn", game + "\r\n" + game);
    WriteFile(dir.path() / "SiteTab.txt", "");
    WriteFile(bin / "SiteTab.txt", "");
    WriteFile(bin / "Trialout.txt", "old\r\n");
    ConsoleHarness h("\n0\no\n\n");
    CommandLine commandLine{
        {"games.pgn"}, (bin / "tagmend").string(), dir.path()};
    EXPECT_EQ(0, RunTagmend(commandLine, h.console));
    const std::string tail =
        "\n The file " + (bin / "Trialout.txt").string() +
        " already exists\n\n Enter option...\n\n   a - append (default)\n"
        "   o - overwrite\n   c - cancel\n > "
        "\n 2 games written to Trialout.txt\n"
        "\n Releasing memory\n\n Done. Press Enter... ";
    const std::string output = h.Output();
    ASSERT_GE(output.size(), tail.size());
    EXPECT_EQ(tail, output.substr(output.size() - tail.size()));
    EXPECT_EQ("\r\n" + game + "\r\n" + game + "\r\n",
              ReadFile(bin / "Trialout.txt"));
    EXPECT_FALSE(fs::exists(dir.path() / "Trialout.txt"));
    EXPECT_TRUE(fs::exists(bin / "Tagmend.INI"));
    EXPECT_FALSE(fs::exists(dir.path() / "Tagmend.INI"));
    EXPECT_EQ(3, std::distance(fs::directory_iterator(dir.path()),
                               fs::directory_iterator()));
  }
}

}  // namespace
}  // namespace tagmend
