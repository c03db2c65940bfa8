/*
 * Feeds small texts to the line readers and checks what each call leaves behind. A LineSource
 * hands out the text, and a ReaderState passed to successive calls carries the current line, its
 * number and the end flag, so later checks depend on the reads before them. The opening tests use
 * real files in a temporary directory and compare console output, and the exit code where the
 * input can't be opened.
 */
#include "games/line_readers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>

#include "test_support.h"

namespace tagmend {
namespace {

namespace fs = std::filesystem;
using testing::ConsoleHarness;
using testing::ExitCodeOf;
using testing::RunInChild;
using testing::ScopedTempDir;
using testing::WriteFile;

TEST(ReadLine, SqueezesCountsAndMarksTheLastLine) {
  // The tab and two blanks inside the first line become one blank, and the blanks at its ends go
  // along with the CR LF. "last" has no line end, so the flag comes with it; a fourth read gives
  // an empty line but still counts to 4.
  LineSource source = LineSource::FromText("  a\t  b  \r\n\nlast");
  ReaderState state;
  const struct {
    const char* line;
    std::int64_t lineNumber;
    bool endOfInput;
  } expected[] = {
      {"a b", 1, false}, {"", 2, false}, {"last", 3, true}, {"", 4, true}};
  for (const auto& row : expected) {
    SCOPED_TRACE(row.lineNumber);
    ReadLine(source, state);
    EXPECT_EQ(row.line, state.currentLine);
    EXPECT_EQ(row.lineNumber, state.lineNumber);
    EXPECT_EQ(row.endOfInput, state.endOfInput);
  }
}

TEST(ReadLine, LastLineEndSetsEndOfInputWithTheLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"only\n", "only"}, {"only\r\n", "only"}, {"only", "only"}};
  for (const auto& [text, line] : cases) {
    SCOPED_TRACE(text);
    LineSource source = LineSource::FromText(text);
    ReaderState state;
    ReadLine(source, state);
    EXPECT_EQ(line, state.currentLine);
    EXPECT_TRUE(state.endOfInput);
    EXPECT_EQ(1, state.lineNumber);
  }
}

TEST(ReadLine, KeepsLongLinesAndNulBytesWhole) {
  const std::string longLine(1000, 'x');
  // The length 3 is needed: built from the literal alone, the string would end at the NUL and hold
  // just "a".
  const std::string withNul("a\0b", 3);
  LineSource source = LineSource::FromText(longLine + "\n" + withNul + "\n");
  ReaderState state;
  ReadLine(source, state);
  EXPECT_EQ(longLine, state.currentLine);
  ReadLine(source, state);
  EXPECT_EQ(withNul, state.currentLine);
}

TEST(ReadNonBlankLine, SkipsBlankLinesAndStopsAtTheEnd) {
  LineSource source = LineSource::FromText("\n \n\t x  y\n\n  \n");
  ReaderState state;
  ReadNonBlankLine(source, state);
  EXPECT_EQ("x y", state.currentLine);
  EXPECT_EQ(3, state.lineNumber);
  EXPECT_FALSE(state.endOfInput);
  ReadNonBlankLine(source, state);
  EXPECT_EQ("", state.currentLine);
  EXPECT_EQ(5, state.lineNumber);
  EXPECT_TRUE(state.endOfInput);
}

TEST(ReadNonBlankLine, LastLineNonBlankSetsEndOfInput) {
  LineSource source = LineSource::FromText("\n\nend");
  ReaderState state;
  ReadNonBlankLine(source, state);
  EXPECT_EQ("end", state.currentLine);
  EXPECT_EQ(3, state.lineNumber);
  EXPECT_TRUE(state.endOfInput);
}

TEST(OpenInputOrStop, OpensTheNameInTheHomeDirectory) {
  ScopedTempDir dir;
  fs::create_directory("home");
  WriteFile("home/Trial.txt", "[Event \"x\"]\r\n");
  ConsoleHarness h;
  LineSource source =
      OpenInputOrStop(h.console, (dir.path() / "home/").string(), "Trial.txt");
  std::string_view line;
  ASSERT_TRUE(source.NextLine(line));
  EXPECT_EQ("[Event \"x\"]", line);
  EXPECT_EQ("", h.Output());
}

TEST(OpenInputOrStop, MissingFileIsReportedAndStopsWithFileFault) {
  // The end of input ends the wait like Enter.
  for (const char* typed : {"\n", ""}) {
    SCOPED_TRACE(typed);
    ScopedTempDir dir;
    ConsoleHarness h(typed);
    EXPECT_EQ(1, ExitCodeOf(h, [&] {
                // Appending an empty path leaves the directory with a trailing separator; the
                // report still names just the file.
                OpenInputOrStop(h.console, (dir.path() / "").string(),
                                "Missing.pgn");
              }));
    EXPECT_EQ(
        "\n Could not open Missing.pgn\n I/O Result=" + std::to_string(ENOENT) +
            "\n\n Press Enter to Halt\n Close Window\n",
        h.Output());
  }
}

TEST(OpenInputOrStop, WhatIsNoRegularFileCannotBeOpenedAndNeverWaits) {
  // A named pipe nobody writes would block an open for ever; the child ends
  // the test when it does.
  RunInChild(
      [] {
        ScopedTempDir dir;
        fs::create_directory("games");
        ASSERT_EQ(0, ::mkfifo("pipe.pgn", 0600));
        fs::create_symlink("pipe.pgn", "link.pgn");
        fs::create_symlink("/dev/null", "null.pgn");
        // The code depends on the kind of file, and a link is judged by its target, so link.pgn
        // gives the pipe's code. /dev/null would open and read as empty, yet it is refused too.
        const std::pair<const char*, int> cases[] = {
            {"games", EISDIR},
            {"pipe.pgn", ESPIPE},
            {"link.pgn", ESPIPE},
            {"null.pgn", ENODEV},
        };
        for (const auto& [name, code] : cases) {
          SCOPED_TRACE(name);
          ConsoleHarness h("\n");
          EXPECT_EQ(
              1, ExitCodeOf(h, [&] { OpenInputOrStop(h.console, "", name); }));
          EXPECT_EQ(std::string("\n Could not open ") + name +
                        "\n I/O Result=" + std::to_string(code) +
                        "\n\n Press Enter to Halt\n Close Window\n",
                    h.Output());
        }
      },
      10);
}

}  // namespace
}  // namespace tagmend
