/*
 * Checks what the console writes, when it flushes, how it reads replies and with which code a run
 * ends. Most tests script the input through a ConsoleHarness and compare its collected streams;
 * those that depend on the terminal flags build a Console over string streams themselves. Endings
 * are observed through ExitCodeOf: 0 for quitting, 3 for exhausted input, 231 for a fatal error
 * and -1 when the call returns normally.
 */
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
  // Flushing an output stream calls sync on its buffer, so the counter sees flushes that leave no
  // trace in the text.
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
    // Two line ends give two flushes on a terminal; the unfinished text before them gives none.
    // Without a terminal the text is the same but is not pushed out line by line.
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
    // The carriage return goes back to the start of the line and the escape sequence erases to its
    // end, so a shorter text leaves no remains of a longer one. The second clearing adds nothing,
    // hence one final pair.
    EXPECT_EQ(terminal ? "\r 1 of 2\x1b[K\r 2 of 2\x1b[K\r\x1b[K" : "",
              err.str());
  }
}

TEST(Console, ReplyIsCutToCapacityAndLosesItsCarriageReturn) {
  ConsoleHarness h("abcdefgh\r\nxy\r\n");
  // The rest of the long line, "defgh", is dropped, not kept for the next reply. In the second
  // line "xy" and the carriage return would fit in 3, so its absence shows that it is removed and
  // not merely cut off.
  EXPECT_EQ("abc", h.console.ReadReply(3));
  EXPECT_EQ("xy", h.console.ReadReply(3));
  // Input exhausted: the program ends with its own code.
  EXPECT_EQ(3, ExitCodeOf(h, [&] { h.console.ReadReply(3); }));
}

TEST(Console, ReplyCutKeepsWholeCharacters) {
  // "aó€" is a, then two bytes, then three.
  const struct {
    std::size_t capacity;
    const char* kept;
  } cases[] = {{1, "a"},         {2, "a"},
               {3, "a\xC3\xB3"}, {4, "a\xC3\xB3"},
               {5, "a\xC3\xB3"}, {6, "a\xC3\xB3\xE2\x82\xAC"}};
  // The characters end after bytes 1, 3 and 6. Capacity 2 falls inside the second and goes back to
  // 1; 4 and 5 fall inside the third and go back to 3.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.capacity);
    ConsoleHarness h("a\xC3\xB3\xE2\x82\xAC\n");
    EXPECT_EQ(c.kept, h.console.ReadReply(c.capacity));
  }
  // Bytes that are not UTF-8 are cut anywhere, as before.
  ConsoleHarness stray("\xE9\xE9\xE9\n");
  // The byte E9 would need two continuation bytes after it; followed by another E9, it counts as a
  // character of its own.
  EXPECT_EQ("\xE9\xE9", stray.console.ReadReply(2));
}

// Leading blanks are not skipped, so " y" means no, as does an empty reply. The empty output shows
// that the question itself is left to the caller.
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

// Quitting by choice and running out of input must stay distinguishable, hence 0 against 3.
TEST(AskYesNo, QuitAndEndOfInputEndTheProgram) {
  const std::pair<const char*, int> cases[] = {
      {"q\n", 0}, {"Q\n", 0}, {"quit\n", 0}, {"", 3}};
  for (const auto& [typed, code] : cases) {
    SCOPED_TRACE(typed);
    ConsoleHarness h(typed);
    EXPECT_EQ(code, ExitCodeOf(h, [&] { AskYesNo(h.console); }));
  }
}

TEST(Pause, WritesItsLineAndWaits) {
  ConsoleHarness h("anything\n");
  Pause(h.console);
  EXPECT_EQ("\n Press Enter to continue... ", h.Output());
}

TEST(FatalError, EnterAloneHaltsWithoutTheWindow) {
  ConsoleHarness h("\n");
  // FatalError is given no console, yet its text is expected on the harness streams. The empty
  // error stream is what shows that the window stayed closed.
  EXPECT_EQ(231, ExitCodeOf(h, [] { FatalError("Logic 4238"); }));
  EXPECT_EQ("\nTerminating Error: Logic 4238\nPress Enter to Halt...",
            h.Output());
  EXPECT_EQ("", h.err.str());
}

TEST(FatalError, AnyTextOrEndOfInputOpensTheErrorWindow) {
  for (const char* typed : {"x\n", ""}) {
    SCOPED_TRACE(typed);
    ConsoleHarness h(typed);
    EXPECT_EQ(231, ExitCodeOf(h, [] { FatalError(" two blanks"); }));
    // The message is passed on unaltered: its own leading blank follows the one after the colon.
    EXPECT_EQ("\nTerminating Error:  two blanks\nPress Enter to Halt...",
              h.Output());
    EXPECT_NE(std::string::npos, h.err.str().find(" two blanks"));
  }
}

TEST(IOErrorReport, SuccessDoesNothingFailureOpensTheWindowOnly) {
  ConsoleHarness h("\n");
  // A result code of 0 must return to the caller, which ExitCodeOf shows as -1.
  EXPECT_EQ(-1, ExitCodeOf(h, [] { IOErrorReport(204, 0); }));
  EXPECT_EQ(231, ExitCodeOf(h, [] { IOErrorReport(204, 5); }));
  EXPECT_EQ("", h.Output());
  EXPECT_NE(std::string::npos,
            h.err.str().find(
                "An I/O error has occurred at 204. The result code is 5"));
}

// A batch console writes its messages to the error stream, keeps the output
// stream for the destination and reads nothing: waits return at once, a
// reply finds the end of input, and the fatal error is its message alone.
TEST(Console, BatchWritesToTheErrorStreamAndReadsNothing) {
  // The input holds a line on purpose: the reply must still end the run with 3, and the last check
  // reads the line directly to prove that neither the waits nor the reply consumed it.
  ConsoleHarness h("typed\n");
  h.console.StartBatch();
  h.console.WriteLine(" Loading games...");
  Pause(h.console);
  h.console.WaitForEnter();
  h.console.StandardOutput() << "games";
  EXPECT_EQ(3, ExitCodeOf(h, [&] { h.console.ReadReply(9); }));
  EXPECT_EQ(231, ExitCodeOf(h, [] { FatalError("Logic 4238"); }));
  EXPECT_EQ("games", h.Output());
  // Pause leaves no text here, and the fatal error omits its request to press Enter.
  EXPECT_EQ(" Loading games...\n\nTerminating Error: Logic 4238\n",
            h.err.str());
  std::string left;
  std::getline(h.in, left);
  EXPECT_EQ("typed", left);
}

}  // namespace
}  // namespace tagmend
