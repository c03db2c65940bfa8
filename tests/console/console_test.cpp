#include "console/console.h"

#include <gtest/gtest.h>

#include <sstream>

#include "test_support.h"

namespace tagmend {
namespace {

using testing::ConsoleHarness;
using testing::ExitCodeOf;

TEST(Console, ConventionsOfLinesPromptsAndBell) {
  ConsoleHarness h;
  h.console.BlankLine();
  h.console.WriteLine(" Loading games...");
  h.console.Write(" > ");
  Beep(h.console);
  EXPECT_EQ("\n Loading games...\n > \a", h.Output());
}

// A string buffer that counts how often it is flushed.
class CountingBuffer : public std::stringbuf {
 public:
  int flushes = 0;

 protected:
  int sync() override {
    ++flushes;
    return std::stringbuf::sync();
  }
};

TEST(Console, OnATerminalEveryLineGoesOutAsItIsWritten) {
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal);
    std::istringstream in;
    CountingBuffer buffer;
    std::ostream out(&buffer);
    std::ostringstream err;
    Console console(in, out, err, terminal);
    console.Write(" no line end yet");
    EXPECT_EQ(0, buffer.flushes);
    console.WriteLine();
    console.WriteLine(" Loading games...");
    EXPECT_EQ(terminal ? 2 : 0, buffer.flushes);
    EXPECT_EQ(" no line end yet\n Loading games...\n", buffer.str());
  }
}

TEST(Console, ProgressGoesToAnErrorTerminalOnlyAndIsOverwritten) {
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal);
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    Console console(in, out, err, false, terminal);
    console.ShowProgress(" 1 of 2");
    console.ShowProgress(" 2 of 2");
    console.ClearProgress();
    console.ClearProgress();  // nothing shown any more
    EXPECT_EQ("", out.str());
    EXPECT_EQ(terminal ? "\r 1 of 2\x1b[K\r 2 of 2\x1b[K\r\x1b[K" : "",
              err.str());
  }
}

TEST(Console, ReplyIsCutToCapacityAndLosesItsCarriageReturn) {
  ConsoleHarness h("abcdefgh\r\nxy\r\n");
  EXPECT_EQ("abc", h.console.ReadReply(3));
  EXPECT_EQ("xy", h.console.ReadReply(3));
  // Input exhausted: the quit path.
  EXPECT_EQ(0, ExitCodeOf(h, [&] { h.console.ReadReply(3); }));
}

TEST(AskYesNo, FirstCharacterDecides) {
  const std::pair<const char*, bool> cases[] = {
      {"y\n", true},  {"Y\n", true},   {"yes\n", true},
      {"Yx\n", true}, {"\n", false},   {"n\n", false},
      {"x\n", false}, {" y\n", false}, {"yno-more\n", true}};
  for (const auto& [typed, expected] : cases) {
    SCOPED_TRACE(typed);
    ConsoleHarness h(typed);
    EXPECT_EQ(expected, AskYesNo(h.console));
    EXPECT_EQ("", h.Output());
  }
}

TEST(AskYesNo, QuitAndEndOfInputTakeTheQuitPath) {
  for (const char* typed : {"q\n", "Q\n", "quit\n", ""}) {
    SCOPED_TRACE(typed);
    ConsoleHarness h(typed);
    EXPECT_EQ(0, ExitCodeOf(h, [&] { AskYesNo(h.console); }));
  }
}

TEST(Pause, WritesItsLineAndWaits) {
  ConsoleHarness h("anything\n");
  Pause(h.console);
  EXPECT_EQ("\n Press Enter to continue... ", h.Output());
}

TEST(FatalError, EnterAloneHaltsWithZero) {
  ConsoleHarness h("\n");
  EXPECT_EQ(0, ExitCodeOf(h, [] { FatalError("Logic 4238"); }));
  EXPECT_EQ("\nTerminating Error: Logic 4238\nPress Enter to Halt...",
            h.Output());
  EXPECT_EQ("", h.err.str());
}

TEST(FatalError, AnyTextOrEndOfInputOpensTheErrorWindow) {
  for (const char* typed : {"x\n", ""}) {
    SCOPED_TRACE(typed);
    ConsoleHarness h(typed);
    EXPECT_EQ(999, ExitCodeOf(h, [] { FatalError(" two blanks"); }));
    EXPECT_EQ("\nTerminating Error:  two blanks\nPress Enter to Halt...",
              h.Output());
    EXPECT_NE(std::string::npos, h.err.str().find(" two blanks"));
  }
}

TEST(IOErrorReport, SuccessDoesNothingFailureOpensTheWindowOnly) {
  ConsoleHarness h("\n");
  EXPECT_EQ(-1, ExitCodeOf(h, [] { IOErrorReport(204, 0); }));
  EXPECT_EQ(999, ExitCodeOf(h, [] { IOErrorReport(204, 5); }));
  EXPECT_EQ("", h.Output());
  EXPECT_NE(std::string::npos,
            h.err.str().find(
                "An I/O error has occurred at 204. The result code is 5"));
}

}  // namespace
}  // namespace tagmend
