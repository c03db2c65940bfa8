#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace tagmend {
namespace {

using testing::ConsoleHarness;
using testing::ExitCodeOf;

RunOptions Read(ConsoleHarness& h, std::vector<std::string> arguments) {
  return ReadCommandLine(h.console, CommandLine{std::move(arguments)});
}

TEST(ReadCommandLine, NoArgumentNamesNoSource) {
  ConsoleHarness h;
  EXPECT_FALSE(Read(h, {}).sourceName.has_value());
  EXPECT_EQ("", h.Output());
}

// The name is kept as it was typed: not made absolute, not lower-cased.
TEST(ReadCommandLine, SourceNameIsKeptAsTyped) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"Games.PGN"}, "Games.PGN"},
      {{"sub/Games.pgn"}, "sub/Games.pgn"},
      {{"/data/Games.PGN"}, "/data/Games.PGN"},
      {{""}, ""},
      {{"-"}, "-"},
      {{"--", "-games.pgn"}, "-games.pgn"},
      {{"--", "--"}, "--"},
      {{"./-games.pgn"}, "./-games.pgn"},
  };
  for (const auto& [arguments, expected] : cases) {
    SCOPED_TRACE(expected);
    ConsoleHarness h;
    const RunOptions options = Read(h, arguments);
    ASSERT_TRUE(options.sourceName.has_value());
    EXPECT_EQ(expected, *options.sourceName);
  }
}

TEST(ReadCommandLine, LongNameIsCutTo127) {
  ConsoleHarness h;
  const RunOptions options = Read(h, {std::string(200, 'g')});
  ASSERT_TRUE(options.sourceName.has_value());
  EXPECT_EQ(std::string(127, 'g'), *options.sourceName);
}

TEST(ReadCommandLine, HelpAndVersionWriteToTheOutputAndEndTheRun) {
  for (const char* option : {"-h", "--help", "--version"}) {
    SCOPED_TRACE(option);
    ConsoleHarness h;
    EXPECT_EQ(0, ExitCodeOf(h, [&] { Read(h, {"games.pgn", option}); }));
    EXPECT_NE(std::string::npos, h.Output().find("Tagmend"));
    EXPECT_EQ("", h.err.str());
  }
  ConsoleHarness h;
  ExitCodeOf(h, [&] { Read(h, {"--help"}); });
  EXPECT_EQ(0u, h.Output().find("Usage: tagmend [OPTIONS] [SOURCE]\n"));
  EXPECT_NE(std::string::npos, h.Output().find("  3    standard input"));
}

TEST(ReadCommandLine, UnknownOptionIsOneLineOnTheErrorStream) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"-x"}, "-x"},
      {{"games.pgn", "--frobnicate"}, "--frobnicate"},
      {{"-help"}, "-help"},
      {{"-x", "--help"}, "-x"},
  };
  for (const auto& [arguments, named] : cases) {
    SCOPED_TRACE(named);
    ConsoleHarness h;
    EXPECT_EQ(2, ExitCodeOf(h, [&] { Read(h, arguments); }));
    EXPECT_EQ("", h.Output());
    EXPECT_EQ("tagmend: unknown option " + named + " (see tagmend --help)\n",
              h.err.str());
  }
}

TEST(ReadCommandLine, TwoSourcesAreTheFatalErrorWithUsageCode) {
  for (const char* typed : {"\n", "x\n"}) {
    SCOPED_TRACE(typed);
    ConsoleHarness h(typed);
    EXPECT_EQ(2, ExitCodeOf(h, [&] { Read(h, {"a.pgn", "--", "b.pgn"}); }));
    EXPECT_EQ(
        "\nTerminating Error:  program was given more than one input "
        "parameter\nPress Enter to Halt...",
        h.Output());
  }
}

}  // namespace
}  // namespace tagmend
