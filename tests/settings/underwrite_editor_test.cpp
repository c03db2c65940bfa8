/*
 * Drives the interactive line editor Underwrite and the padding helpers PadStr and PadStrWith. The
 * editor tests give a ConsoleHarness the lines a user would type, pass its console and a ShortText
 * to Underwrite, and then check the changed value or the harness's output. Each typed line is one
 * cycle that works on the result of the cycle before, until an empty line accepts the value or a
 * one-character answer (h, q or *) replaces it.
 */
#include "settings/underwrite_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace tagmend {
namespace {

using testing::ConsoleHarness;
using testing::ExitCodeOf;

// An empty entry becomes a bare newline, the user pressing Enter: {"x", ""} gives "x\n\n", one
// edit and then the acceptance.
std::string Typed(const std::vector<std::string>& lines) {
  std::string typed;
  for (const std::string& line : lines) {
    typed += line + "\n";
  }
  return typed;
}

TEST(Underwrite, EditsColumnByColumn) {
  struct Case {
    const char* name;
    const char* value;
    std::vector<std::string> typed;
    const char* result;
  };
  const std::string twelve(12, ' ');
  // Columns decide the result: in "       **" seven blanks keep "Trialou", the asterisks blank out
  // "t." and the gap collapses to one blank, giving "Trialou txt". Blanks after typed text blank
  // out as well. A tab is not a plain blank: " \t" on "abcd" clears column two, while a line of
  // blanks shorter than the value deletes from the front.
  const Case cases[] = {
      {"past the end extends",
       "Trial.txt",
       {"     out.txt", ""},
       "Trialout.txt"},
      {"extension rule", "Trialout.txt", {"new.pgn", ""}, "new.pgn"},
      {"extension rule, short old", "Trialout.txt", {"x.pgn", ""}, "x.pgn"},
      {"too short for the rule", "Trialout.txt", {"a.b", ""}, "a.balout.txt"},
      {"trailing blanks defeat the rule",
       "Trialout.txt",
       {"new.pgn  ", ""},
       "new.pgn txt"},
      {"rule needs a longer value", "ab", {"new.pgn", ""}, "new.pgn"},
      {"leading asterisks delete", "Trialout.txt", {"*****", ""}, "out.txt"},
      {"blanks only delete", "Trialout.txt", {"   ", ""}, "alout.txt"},
      {"inner asterisks leave one blank",
       "Trialout.txt",
       {"       **", ""},
       "Trialou txt"},
      {"all blanks restore", "Trialout.txt", {twelve, ""}, "Trialout.txt"},
      {"more blanks restore",
       "Trialout.txt",
       {twelve + "   ", ""},
       "Trialout.txt"},
      {"gap shrinks to one blank", "Trial", {"         x", ""}, "Trial x"},
      {"empty value extended", "", {"abc", ""}, "abc"},
      {"empty value kept", "", {""}, ""},
      {"enter accepts", "Trial.txt", {""}, "Trial.txt"},
      {"h answers H", "Trial.txt", {"h"}, "H"},
      {"H answers H", "Trial.txt", {"H"}, "H"},
      {"q answers Q", "Trial.txt", {"q"}, "Q"},
      {"Q answers Q", "Trial.txt", {"Q"}, "Q"},
      {"asterisk answers", "Trial.txt", {"*"}, "*"},
      {"hh is an edit", "Trialout.txt", {"hh", ""}, "hhialout.txt"},
      {"one other character is an edit", "Trial.txt", {"x", ""}, "xrial.txt"},
      {"restore brings back the value at entry",
       "Trialout.txt",
       {"X", "   y", twelve, ""},
       "Trialout.txt"},
      {"cycles work on the previous result",
       "abc",
       {"x", " y", "  z", ""},
       "xyz"},
      {"a tab typed becomes a blank", "abcd", {" \t", ""}, "a cd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleHarness harness(Typed(c.typed));
    ShortText value(c.value, 127);
    // Underwrite can end the program, so it runs inside ExitCodeOf; -1 is expected of sessions
    // that return to the caller, against 3 when the input runs out.
    EXPECT_EQ(-1, ExitCodeOf(harness, [&] {
      Underwrite(harness.console, "Source file", value);
    }));
    EXPECT_EQ(c.result, value.str());
    // Every typed line was read, and no more.
    EXPECT_TRUE(harness.in.peek() == EOF);
  }
}

TEST(Underwrite, KeepsTheValueWithinItsCapacity) {
  // The typed line of 130 characters is cut to the capacity of 127, which leaves 120 blanks and
  // "abcdefg". The gap of 20 columns after the v's then shrinks to one blank: 100 + 1 + 7 = 108
  // characters. Cutting after the shrinking would have kept all ten letters.
  ConsoleHarness harness(std::string(120, ' ') + "abcdefghij\n\n");
  ShortText value(std::string(100, 'v'), 127);
  Underwrite(harness.console, "Destination", value);
  EXPECT_EQ(std::string(100, 'v') + " abcdefg", value.str());
  EXPECT_EQ(127u, value.capacity());
}

TEST(Underwrite, WritesDisplaysHintsAndPrompts) {
  // Nine cycles: "T" rewrites the first character with itself.
  ConsoleHarness harness(Typed({"T", "T", "T", "T", "T", "T", "T", "T", ""}));
  ShortText value("Trial.txt", 127);
  Underwrite(harness.console, "Source file", value);

  const std::string prompt = "             > ";  // 1 + 11 blanks + " > "
  const std::string shown = "\n Source file > Trial.txt";
  const std::string ok = " (press Enter if ok)\n" + prompt;
  const std::string hint =
      "\n (use asterisks (*) to blank-out, delete, collapse, and shorten)\n";
  const std::string restore =
      " (fill the entire field with spaces to restore the original text)\n";
  // Cycle 1 lacks the "press Enter if ok". The asterisk hint precedes cycles 3, 5 and 7, joined by
  // the restore hint from 5 on; cycle 9 has neither.
  const std::string expected =
      "\n Underwrite with changes or press Enter to accept.\n" +  //
      shown + "\n" + prompt +                                     // 1
      shown + ok +                                                // 2
      hint + shown + ok +                                         // 3
      shown + ok +                                                // 4
      hint + restore + shown + ok +                               // 5
      shown + ok +                                                // 6
      hint + restore + shown + ok +                               // 7
      shown + ok +                                                // 8
      shown + ok;                                                 // 9
  EXPECT_EQ(expected, harness.Output())
      << testing::FirstDifference(expected, harness.Output());
}

TEST(Underwrite, PromptMatchesTheLabelWidth) {
  struct Case {
    std::string label;
    std::string display;
    std::string prompt;
  };
  const std::string longLabel(70, 'L');
  const Case cases[] = {
      {"Destination", " Destination > a", "             > "},
      {"", "  > a", "   > "},  // at least one blank under the label
      {longLabel, " " + std::string(63, 'L') + " > a",
       " " + std::string(63, ' ') + " > "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Enter at once limits the output to the heading, one display and one prompt. A label of 70
    // letters is cut to 63 in both.
    ConsoleHarness harness("\n");
    ShortText value("a", 127);
    Underwrite(harness.console, c.label, value);
    EXPECT_EQ("\n Underwrite with changes or press Enter to accept.\n\n" +
                  c.display + "\n" + c.prompt,
              harness.Output());
  }
}

TEST(Underwrite, EndOfInputEndsTheProgram) {
  // The only line is an edit, so a second cycle starts and finds no input.
  ConsoleHarness harness("x\n");
  ShortText value("Trial.txt", 127);
  EXPECT_EQ(3, ExitCodeOf(harness, [&] {
              Underwrite(harness.console, "Source file", value);
            }));
}

TEST(PadStr, SetsTheLength) {
  ShortText text("abc", 127);
  PadStr(text, 6);
  EXPECT_EQ("abc   ", text.str());
  PadStrWith(text, 8, '*');
  EXPECT_EQ("abc   **", text.str());
  PadStr(text, 2);
  EXPECT_EQ("ab", text.str());
  PadStrWith(text, 0, '*');
  EXPECT_EQ("", text.str());

  // The capacity wins over the requested length: 300 stops at the 255 of a default ShortText, and
  // 200 below at 127.
  ShortText full;
  PadStrWith(full, 300, 'x');
  EXPECT_EQ(std::string(255, 'x'), full.str());
  ShortText field("a", 127);
  PadStr(field, 200);
  EXPECT_EQ(127u, field.length());
}

}  // namespace
}  // namespace tagmend
