/*
 * Checks ReadCommandLine from both sides: argument lists that give back a RunOptions, and lists
 * that end the run with an exit code and a message. Read makes the call for a ConsoleHarness,
 * whose captured output and error text are compared afterwards. An end of the run arrives as a
 * ProgramEnd exception, so tests that expect one go through ExitCodeOf or catch it themselves. The
 * table-driven tests build a new harness for each case, so text from one case cannot reach the
 * next.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace tagmend {
namespace {

using testing::ConsoleHarness;
using testing::ExitCodeOf;

// Takes the list by value, so a braced list or a row of a case table will do, and moves that copy
// into the CommandLine.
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
  // A lone - is a source here because -y is given; without it the same name is a usage error.
  // After -- a leading dash has no meaning, so a second -- is itself the name. An empty argument
  // still counts as a name: the result holds "" and is not absent.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"Games.PGN"}, "Games.PGN"},
      {{"sub/Games.pgn"}, "sub/Games.pgn"},
      {{"/data/Games.PGN"}, "/data/Games.PGN"},
      {{""}, ""},
      {{"-y", "-"}, "-"},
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

TEST(ReadCommandLine, OptionsSetUpTheRun) {
  ConsoleHarness h;
  // Mixes two ways of giving a value: in the next argument (-t tab.txt) and after an equals sign
  // (--output=out.pgn).
  RunOptions options =
      Read(h, {"-t", "tab.txt", "--output=out.pgn", "-y", "--append",
               "--rejects", "bad.pgn", "--log=changes.tsv", "games.pgn"});
  EXPECT_EQ("games.pgn", *options.sourceName);
  EXPECT_EQ("tab.txt", *options.tableName);
  EXPECT_EQ("out.pgn", *options.outputName);
  EXPECT_EQ(ExistingOutput::Append, options.existingOutput);
  EXPECT_TRUE(options.batch);
  EXPECT_EQ("bad.pgn", *options.rejectsName);
  EXPECT_EQ("changes.tsv", *options.logName);
  EXPECT_TRUE(options.SetsUpTheRun());

  // The argument after --table is its value even with a dash in front, and -ofile carries its
  // value in the same word. Batch and source are unset again, so nothing stays from the first
  // read.
  options = Read(h, {"--table", "-x.txt", "-ofile", "--overwrite"});
  EXPECT_EQ("-x.txt", *options.tableName);
  EXPECT_EQ("file", *options.outputName);
  EXPECT_EQ(ExistingOutput::Overwrite, options.existingOutput);
  EXPECT_FALSE(options.batch);
  EXPECT_FALSE(options.sourceName.has_value());
  EXPECT_TRUE(options.SetsUpTheRun());
  EXPECT_EQ("", h.Output() + h.err.str());
}

// Which options take the place of the menu.
TEST(ReadCommandLine, OnlyOptionsThatSetUpTheRunSkipTheMenu) {
  // A source, a rejects file or a log leaves the menu in place; a table, a destination, an output
  // mode or --yes replaces it.
  const std::pair<std::vector<std::string>, bool> cases[] = {
      {{"games.pgn"}, false},
      {{"--rejects", "r.pgn", "--log", "l.tsv"}, false},
      {{"-t", "t.txt"}, true},
      {{"-o", "o.pgn"}, true},
      {{"--append"}, true},
      {{"--overwrite"}, true},
      {{"--yes"}, true},
  };
  for (const auto& [arguments, setsUp] : cases) {
    SCOPED_TRACE(arguments.front());
    ConsoleHarness h;
    EXPECT_EQ(setsUp, Read(h, arguments).SetsUpTheRun());
  }
}

TEST(ReadCommandLine, LongNameIsCutTo127) {
  ConsoleHarness h;
  // A name that is too long is cut without a message, and the run goes on.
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
  // Position 0 means that the usage line comes first, with nothing written ahead of it.
  EXPECT_EQ(0u, h.Output().find("Usage: tagmend [OPTIONS] [SOURCE]\n"));
  EXPECT_NE(std::string::npos, h.Output().find("  3    standard input"));
}

// A help or version text that cannot be written is a write fault.
TEST(ReadCommandLine, HelpAndVersionThatCannotBeWrittenEndWithFileFault) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    std::istringstream in;
    std::ostream out(nullptr);  // every write fails
    std::ostringstream err;
    Console console(in, out, err);
    // Stays at -1 if no ProgramEnd is thrown, so a normal return fails the comparison below.
    int code = -1;
    try {
      ReadCommandLine(console, CommandLine{{option}});
    } catch (const ProgramEnd& end) {
      code = end.exitCode;
    }
    EXPECT_EQ(kExitFileFault, code);
  }
}

TEST(ReadCommandLine, UnknownOptionIsOneLineOnTheErrorStream) {
  // An unknown option ahead of --help gives the error and no help text. The single-dash -help is
  // not taken as -h.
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

TEST(ReadCommandLine, OtherUsageErrors) {
  // A flag with a value (--yes=no) and joined short options (-yt) are unknown as whole words. A -
  // for the rejects file is refused even with -y, which would allow it for the source or
  // destination.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"-t"}, "option -t needs a file name"},
      {{"games.pgn", "--log"}, "option --log needs a file name"},
      {{"--yes=no"}, "unknown option --yes=no"},
      {{"-yt", "x"}, "unknown option -yt"},
      {{"--append", "--overwrite"},
       "--append and --overwrite exclude each other"},
      {{"-"}, "- as the source needs --yes"},
      {{"-o", "-"}, "- as the destination needs --yes"},
      {{"-y", "--rejects", "-"}, "--rejects and --log take a file, not -"},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(message);
    ConsoleHarness h;
    EXPECT_EQ(2, ExitCodeOf(h, [&] { Read(h, arguments); }));
    EXPECT_EQ("", h.Output());
    EXPECT_EQ("tagmend: " + message + " (see tagmend --help)\n", h.err.str());
  }
}

TEST(ReadCommandLine, TwoSourcesAreTheFatalErrorWithUsageCode) {
  for (const char* typed : {"\n", "x\n"}) {
    SCOPED_TRACE(typed);
    ConsoleHarness h(typed);
    // The -- is no source itself; b.pgn after it is the second one. Unlike the other usage errors,
    // this message goes to the output and waits for Enter, and text typed before Enter makes no
    // difference.
    EXPECT_EQ(2, ExitCodeOf(h, [&] { Read(h, {"a.pgn", "--", "b.pgn"}); }));
    EXPECT_EQ(
        "\nTerminating Error:  program was given more than one input "
        "parameter\nPress Enter to Halt...",
        h.Output());
  }
}

}  // namespace
}  // namespace tagmend
