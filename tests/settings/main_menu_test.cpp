/*
 * Tests the menu from its pieces (banner, item list, help, submenus, start checks) up to RunMenu,
 * which joins them around one IniRec that it changes in place. A typed line either changes an item
 * and shows the list again, asks for help, quits, or, when empty, runs GoChecks and leaves the
 * menu if they pass. Action and OutputOption are stored from zero while the menu numbers them from
 * one. Action values above 1 come from a damaged settings file and follow rules of their own. The
 * expected texts are written out here, so a change of wording has to be made in both places.
 */
#include "settings/main_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace tagmend {
namespace {

using testing::ConsoleHarness;
using testing::ExitCodeOf;
using testing::FirstDifference;
using testing::ScopedTempDir;
using testing::WriteFile;

const std::string kIndent(16, ' ');
// Begins with a newline, which gives the blank line between the list and the question. RunMenuOver
// searches for this text to split the output.
const std::string kPrompt = "\n         Change item number? > ";
// Uses kIndent, which has to stay above it: objects at namespace scope in one file are initialised
// in the order of their definitions. Enough of the list to show that the menu came round again,
// whatever the values in it.
const std::string kListStart = "\n" + kIndent + "Action         1 : ";

// Gives the state that DefaultList describes: Action 0, OutputOption 1, and the names Trial.txt,
// SiteTab.txt and Trialout.txt. Tests start here and change just what they are about.
IniRec DefaultRecord() {
  IniRec record = ZeroSettings();
  SetDefaults(record);
  return record;
}

// Stops before the prompt, so it serves both for ShowItemList alone and, followed by kPrompt, for
// a whole menu.
std::string DefaultList() {
  return "\n" + kIndent + "Action         1 : Action1\n" + kIndent +
         "Output option  2 : Overwrite (warn)\n\n" + kIndent +
         "Source file    3 : Trial.txt\n" + kIndent +
         "Keyword change 4 : SiteTab.txt\n" + kIndent +
         "Destination    5 : Trialout.txt\n";
}

// RunMenu writes it once at the start; later rounds begin with the list.
std::string Banner() {
  return "\n" + std::string(25, ' ') + "Tagmend/Event\n" +
         std::string(26, ' ') + "Version 1.0b\n" + std::string(10, ' ') +
         "Auto-cleaning of PGN Site, Event, & Round fields\n\n" +
         std::string(12, ' ') + std::string(43, '_') +
         "\n\n    (enter H for Help)\n\n"
         " Enter an item you want changed. When ready, press Enter...\n";
}

// Has to stay above kHelpPage, which is built from it.
const std::string kPause = "\n Press Enter to continue... ";

// Two screens, each closed by kPause, so a script that asks for this help needs two more Enters
// before the menu reads again.
const std::string kHelpPage =
    "\n"
    " Dorvak provides three Actions:\n"
    "\n"
    "    Combine   - combines a series of named source files into a\n"
    "                single destination file.\n"
    "    Split     - splits a large file of chess games into smaller\n"
    "                files by specifying the number of games per output\n"
    "                file.\n"
    " Custom Split - a large file is split at user-specified break points\n"
    "                into smaller files by the insertion of \"signal "
    "strings\"\n"
    "                in the source file. The signal strings must be unique,\n"
    "                left-justified, and on a line by themselves. (A good\n"
    "                choice for a signal string might be << )\n"
    "\n"
    " All output files will be given one blank line on top. Multiple blank\n"
    " lines in source files are compressed to a single blank line on "
    "output.\n"
    "\n"
    " The basic Split works only on chess games. The other\n"
    " actions can be applied to most any ASCII files.\n" +
    kPause +
    "\n"
    " Shortcuts:\n"
    "\n"
    "   1).  > 5 : trial.txt\n"
    "   2).  > 6 trial.txt\n"
    "   3).  > 7 *\n"
    "   4).  > 5 a\n"
    "   5).  > 7 a3\n"
    "\n"
    " Items 1 & 2 are equivalent. Item 3 deletes the filename entry.\n"
    " Item 4 adds a new numbered filename. Item 5 adds three new numbered \n"
    " filenames. (Items 4 & 5 are for Combine only and can only be used to\n"
    " extend the series from an existing base-numbered file.\n"
    "\n"
    " Underwriting help:\n"
    "\n"
    "   When underwriting file names, space over and change only the\n"
    "   characters which need to be changed. Use a string of *** to\n"
    "   remove characters. If an error is made, underwrite the entire\n"
    "   field with blanks to restore the original.\n" +
    kPause;

// Has no pause: the submenu shows its choices again directly after it.
const std::string kSubmenuHelp =
    "\n"
    " Submenus request a choice of options or settings which most often can\n"
    " be selected by entering a single character. If unsure of the proper\n"
    " choice, just press Enter for now (or experiment). The item can be\n"
    " changed later.\n";

// Ends in the submenu's own prompt. A whole submenu round is therefore this text, and an invalid
// reply adds a message and the same text again.
const std::string kActionList = "\n   1 Action1\n   2 Action2\n > ";
const std::string kOutputList =
    "\n Output handling...\n\n   1 Overwrite (no warning)\n"
    "   2 Overwrite (warn)\n   3 Append (no warning)\n   4 Append (warn)\n > ";

TEST(ShowBanner, WritesItsLines) {
  ConsoleHarness harness;
  ShowBanner(harness.console);
  EXPECT_EQ(Banner(), harness.Output());
}

TEST(ShowItemList, ShowsTheItemsOfTheAction) {
  IniRec record = DefaultRecord();
  {
    ConsoleHarness harness;
    ShowItemList(harness.console, record);
    EXPECT_EQ(DefaultList(), harness.Output());
  }
  {
    // An empty name leaves the label alone, its trailing blank included.
    IniRec empty = record;
    empty.DestinationFile.Set("");
    // Stored values are one below the menu numbers, so 2 is the third choice, Append (no warning).
    empty.OutputOption = 2;
    ConsoleHarness harness;
    ShowItemList(harness.console, empty);
    EXPECT_EQ("\n" + kIndent + "Action         1 : Action1\n" + kIndent +
                  "Output option  2 : Append (no warning)\n\n" + kIndent +
                  "Source file    3 : Trial.txt\n" + kIndent +
                  "Keyword change 4 : SiteTab.txt\n" + kIndent +
                  "Destination    5 : \n",
              harness.Output());
  }
  {
    // The second action has no change table and no destination, so the list ends at item 3, and
    // the blank line before the file names goes too.
    IniRec action2 = record;
    action2.Action = 1;
    action2.OutputOption = 0;
    ConsoleHarness harness;
    ShowItemList(harness.console, action2);
    EXPECT_EQ("\n" + kIndent + "Action         1 : Action2\n" + kIndent +
                  "Output option  2 : Overwrite (no warning)\n" + kIndent +
                  "Source file    3 : Trial.txt\n",
              harness.Output());
  }
}

TEST(ShowItemList, NamesValuesOnlyADamagedFileCanHold) {
  IniRec record = DefaultRecord();
  // An unknown action is shown by its number, and the list stops there, as it is not known which
  // other items apply.
  record.Action = 7;
  ConsoleHarness harness;
  ShowItemList(harness.console, record);
  EXPECT_EQ("\n" + kIndent + "Action         1 : unknown (7)\n",
            harness.Output());

  // Back to a valid action, since an unknown one would hide the option line that is tested next.
  record.Action = 0;
  record.OutputOption = 200;
  ConsoleHarness option;
  ShowItemList(option.console, record);
  EXPECT_NE(
      std::string::npos,
      option.Output().find(kIndent + "Output option  2 : unknown (200)\n"));
}

// Runs the menu over `typed` from `record` in the current directory and
// gives what was written after the first prompt.
struct MenuRun {
  // The code the menu ended the run with, or -1 if RunMenu returned because the run may start.
  int exitCode;
  std::string afterPrompt;
  std::string output;
};

// The record is taken by reference, so the caller sees changes made before the run ended, even
// though RunMenu then never returns.
MenuRun RunMenuOver(const std::string& typed, IniRec& record) {
  ConsoleHarness harness(typed);
  MenuRun run;
  // The empty string is the home directory, so bare names are looked for in the current directory.
  run.exitCode =
      ExitCodeOf(harness, [&] { RunMenu(harness.console, "", record); });
  run.output = harness.Output();
  // Finds the first prompt only; text of later rounds, their prompts included, stays in
  // afterPrompt.
  const std::size_t prompt = run.output.find(kPrompt);
  // Without this test a missing prompt would give npos, and adding the prompt's length to it would
  // wrap around to a small, wrong offset.
  run.afterPrompt = prompt == std::string::npos
                        ? std::string()
                        : run.output.substr(prompt + kPrompt.size());
  return run;
}

// Turns the field into text so that one table column can hold numbers and names. A field name that
// is not among the four tested gives the destination.
std::string FieldOf(const IniRec& record, std::string_view field) {
  if (field == "Action") {
    return std::to_string(record.Action);
  }
  if (field == "Output") {
    return std::to_string(record.OutputOption);
  }
  if (field == "Source") {
    return std::string(record.SourceFile.view());
  }
  if (field == "Table") {
    return std::string(record.ChangeTableFile.view());
  }
  return std::string(record.DestinationFile.view());
}

TEST(RunMenu, ItemLinesReachTheirItems) {
  // Here action is the stored value before the line is typed, and reached is compared with just
  // the beginning of the text after the prompt.
  struct Case {
    const char* typed;
    std::uint8_t action;
    std::string reached;  // what follows the first prompt
    const char* field;
    const char* value;
  };
  // A refused line changes nothing and brings the list back.
  const std::string invalid = "\n invalid entry\n" + kListStart;
  // Shared by three spellings of the same request, which must all lead to the same display.
  const std::string games =
      "\n Underwrite with changes or press Enter to accept.\n\n"
      " Source file > games.pgn\n";
  // The item number and its value are separate words, and a colon needs blanks around it: "3 :
  // games.pgn" works, "3:games.pgn" does not. A leading zero is allowed, but "00" is no quit. An
  // asterisk restores the default of items 3 and 4 and clears item 5. A choice counts by its first
  // character, so "1 2x" stores 1; a choice that is not valid opens the submenu, where Enter keeps
  // the old value. Help needs just a first h, quitting exactly q or 0. With action 9, items 2 and
  // 5 are passed over without a message.
  const Case cases[] = {
      {"3 : games.pgn\n\n", 0, games, "Source", "games.pgn"},
      {"  3   games.pgn  \n\n", 0, games, "Source", "games.pgn"},
      {"3 games.pgn\n\n", 0, games, "Source", "games.pgn"},
      {"3:games.pgn\n", 0, invalid, "Source", "old.pgn"},
      {"3\n\n", 0,
       "\n Underwrite with changes or press Enter to accept.\n\n"
       " Source file > old.pgn\n",
       "Source", "old.pgn"},
      {"03 name\n\n", 0,
       "\n Underwrite with changes or press Enter to accept.\n\n"
       " Source file > name.txt\n",
       "Source", "name.txt"},
      {"3 *\n", 0, kListStart, "Source", "Trial.txt"},
      {"4 *\n", 0, kListStart, "Table", "SiteTab.txt"},
      {"5 *\n", 0, kListStart, "Destination", ""},
      {"5 a\n\n", 0,
       "\n Underwrite with changes or press Enter to accept.\n\n"
       " Destination > a\n",
       "Destination", "a"},
      {"2 3\n", 0, kListStart, "Output", "2"},
      {"2 9\n\n", 0, "\n choice not valid\n" + kOutputList, "Output", "1"},
      {"2\n4\n", 0, kOutputList, "Output", "3"},
      {"1 2x\n", 0, kListStart, "Action", "1"},
      {"1 q\n\n", 0, "\n choice not valid\n" + kActionList, "Action", "0"},
      {"1\n\n", 0, kActionList, "Action", "0"},
      {"1 2 3\n", 0, invalid, "Action", "0"},
      {"QQ\n", 0, invalid, "Action", "0"},
      {"Q5\n", 0, invalid, "Action", "0"},
      {"QUIT\n", 0, invalid, "Action", "0"},
      {"00\n", 0, invalid, "Action", "0"},
      {"007\n", 0, invalid, "Action", "0"},
      {"6 trial.txt\n", 0, invalid, "Destination", "old.out"},
      {"7 *\n", 0, invalid, "Destination", "old.out"},
      {"Help\n\n\n", 0, kHelpPage + kListStart, "Action", "0"},
      {"hello\n\n\n", 0, kHelpPage + kListStart, "Action", "0"},
      {"h\n\n\n", 0, kHelpPage + kListStart, "Action", "0"},
      // "Action2" offers items 1 to 3.
      {"4 x\n", 1, invalid, "Table", "old.tab"},
      {"5 a\n", 1, invalid, "Destination", "old.out"},
      {"2 4\n", 1, kListStart, "Output", "3"},
      {"3 *\n", 1, kListStart, "Source", "Trial.txt"},
      // An action that only a damaged file holds offers item 1 alone.
      {"2 3\n", 9, kListStart, "Output", "1"},
      {"5 a\n", 9, kListStart, "Destination", "old.out"},
      {"1 1\n", 9, kListStart, "Action", "0"},
      {"0 1\n", 9, invalid, "Action", "9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScopedTempDir dir;
    // The source dialogue accepts existing files only, so the three names the cases end up with
    // are created first.
    WriteFile("games.pgn", "x");
    WriteFile("old.pgn", "x");
    WriteFile("name.txt", "x");
    IniRec record = DefaultRecord();
    record.Action = c.action;
    // These names differ from the defaults, so a restored default can be told from a line that did
    // nothing. The table and destination need not exist, as files are checked on entry or at the
    // start of a run.
    record.SourceFile.Set("old.pgn");
    record.ChangeTableFile.Set("old.tab");
    record.DestinationFile.Set("old.out");
    const MenuRun run = RunMenuOver(c.typed, record);
    EXPECT_EQ(3, run.exitCode);  // the input ends at the next prompt
    EXPECT_EQ(c.reached, run.afterPrompt.substr(0, c.reached.size()))
        << FirstDifference(c.reached,
                           run.afterPrompt.substr(0, c.reached.size()));
    EXPECT_EQ(c.value, FieldOf(record, c.field));
  }
}

TEST(RunMenu, QuitsWithoutWritingMore) {
  // Blanks and a tab around the q are ignored. In the last script "1 q" does not quit: a small q
  // after the item number is an invalid choice, and the q typed at the submenu then ends the run.
  for (const char* typed :
       {"0\n3\n", "q\n3\n", "Q\n3\n", " Q \n3\n", "\tq\n3\n", "1 q\nq\n3\n"}) {
    SCOPED_TRACE(typed);
    IniRec record = DefaultRecord();
    ConsoleHarness harness(typed);
    EXPECT_EQ(
        0, ExitCodeOf(harness, [&] { RunMenu(harness.console, "", record); }));
    // The line after the quit is never read.
    EXPECT_EQ("3", std::string(std::istreambuf_iterator<char>(harness.in),
                               std::istreambuf_iterator<char>())
                       .substr(0, 1));
  }
}

TEST(RunMenu, StartsWhenTheChecksPass) {
  ScopedTempDir dir;
  WriteFile("Trial.txt", "x");
  WriteFile("SiteTab.txt", "x");
  IniRec record = DefaultRecord();
  // The empty line asks for the start. All checks pass without a question, so nothing follows the
  // prompt and RunMenu returns.
  ConsoleHarness harness("\n");
  EXPECT_EQ(-1,
            ExitCodeOf(harness, [&] { RunMenu(harness.console, "", record); }));
  const std::string expected = Banner() + DefaultList() + kPrompt;
  EXPECT_EQ(expected, harness.Output())
      << FirstDifference(expected, harness.Output());
  // Starting from the menu does not create the destination.
  EXPECT_FALSE(std::filesystem::exists("Trialout.txt"));
}

TEST(RunMenu, AFailedCheckShowsTheListAgain) {
  ScopedTempDir dir;
  WriteFile("SiteTab.txt", "x");
  IniRec record = DefaultRecord();
  // Enter fails because Trial.txt is missing. The second line restores the default source, which
  // is not looked for at that point, and then the input ends.
  ConsoleHarness harness("\n3 *\n");
  EXPECT_EQ(3,
            ExitCodeOf(harness, [&] { RunMenu(harness.console, "", record); }));
  // The list appears three times: at first, after the failed check and after the restored name.
  const std::string expected = Banner() + DefaultList() + kPrompt +
                               "\a\n Could not find file: Trial.txt\n" +
                               DefaultList() + kPrompt + DefaultList() +
                               kPrompt;
  EXPECT_EQ(expected, harness.Output())
      << FirstDifference(expected, harness.Output());
}

TEST(GoChecks, StopsAtTheFirstFailure) {
  struct Case {
    const char* name;
    // May also create links or copies in the current directory, so it has to run after the two
    // files are written.
    std::function<void(IniRec&)> change;
    const char* typed;
    std::string output;
    bool result;
  };
  // Names are compared without regard to case, and files also by identity, so another path to the
  // same file is recognised. The change table as destination is refused outright, while the source
  // is a question that only a yes gets past. Action values above 1 skip the tests for empty names,
  // missing files and a bad path but keep these two comparisons.
  const Case cases[] = {
      {"empty name before any file",
       [](IniRec& r) {
         // Two things are wrong at once, and the message shows which is tested first: an empty
         // name is reported before the missing source.
         r.DestinationFile.Set("");
         r.SourceFile.Set("missing.pgn");
       },
       "", "\a\n File name required\n", false},
      {"empty table name", [](IniRec& r) { r.ChangeTableFile.Set(""); }, "",
       "\a\n File name required\n", false},
      {"source missing", [](IniRec& r) { r.SourceFile.Set("missing.pgn"); }, "",
       "\a\n Could not find file: missing.pgn\n", false},
      {"source begins with an asterisk",
       [](IniRec& r) { r.SourceFile.Set("*.pgn"); }, "",
       "\a\n Could not find file: *.pgn\n", false},
      {"source begins with a blank",
       [](IniRec& r) { r.SourceFile.Set(" Trial.txt"); }, "",
       "\a\n Could not find file:  Trial.txt\n", false},
      {"table missing", [](IniRec& r) { r.ChangeTableFile.Set("none.txt"); },
       "", "\a\n Could not find file: none.txt\n", false},
      {"destination bad path",
       [](IniRec& r) { r.DestinationFile.Set("nodir/out.txt"); }, "",
       "\a\n Invalid path: nodir/out.txt\n", false},
      {"destination is the table",
       [](IniRec& r) { r.DestinationFile.Set("sitetab.txt"); }, "",
       "\a\n Source and destination files cannot be the same\n", false},
      {"destination is the source, no",
       [](IniRec& r) { r.DestinationFile.Set("TRIAL.TXT"); }, "n\n",
       "\a\n Output file same as input file. Continue? y/n > ", false},
      {"destination is the source, empty answer",
       [](IniRec& r) { r.DestinationFile.Set("trial.txt"); }, "\n",
       "\a\n Output file same as input file. Continue? y/n > ", false},
      {"destination is the source, yes",
       [](IniRec& r) { r.DestinationFile.Set("Trial.txt"); }, "y\n",
       "\a\n Output file same as input file. Continue? y/n > ", true},
      {"the source through a path",
       [](IniRec& r) { r.DestinationFile.Set("./Trial.txt"); }, "n\n",
       "\a\n Output file same as input file. Continue? y/n > ", false},
      {"the source through a link",
       [](IniRec& r) {
         // The link has its own name, so comparing names would miss that writing to it reaches the
         // source.
         std::filesystem::create_symlink("Trial.txt", "link.txt");
         r.DestinationFile.Set("link.txt");
       },
       "y\n", "\a\n Output file same as input file. Continue? y/n > ", true},
      {"the source through a hard link",
       [](IniRec& r) {
         // A hard link has no target path to follow; the match has to come from the file itself.
         std::filesystem::create_hard_link("Trial.txt", "hard.txt");
         r.DestinationFile.Set("hard.txt");
       },
       "n\n", "\a\n Output file same as input file. Continue? y/n > ", false},
      {"a copy of the source is another file",
       [](IniRec& r) {
         // The content is the same but the file is not, so there is no question.
         std::filesystem::copy_file("Trial.txt", "copy.txt");
         r.DestinationFile.Set("copy.txt");
       },
       "", "", true},
      {"damaged action asks for the source through a link",
       [](IniRec& r) {
         std::filesystem::create_symlink("Trial.txt", "link.txt");
         r.Action = 7;
         r.DestinationFile.Set("link.txt");
       },
       "n\n", "\a\n Output file same as input file. Continue? y/n > ", false},
      {"all good", [](IniRec&) {}, "", "", true},
      {"damaged action starts unchecked",
       [](IniRec& r) {
         // Three settings that would each stop a normal action pass without a message.
         r.Action = 5;
         r.SourceFile.Set("missing.pgn");
         r.ChangeTableFile.Set("");
         r.DestinationFile.Set("nodir/out.txt");
       },
       "", "", true},
      {"damaged action keeps the change table",
       [](IniRec& r) {
         r.Action = 5;
         r.DestinationFile.Set("SITETAB.TXT");
       },
       "", "\a\n Source and destination files cannot be the same\n", false},
      {"damaged action asks before writing over the source",
       [](IniRec& r) {
         // 255 is the largest value a byte can hold.
         r.Action = 255;
         r.DestinationFile.Set("Trial.txt");
       },
       "n\n", "\a\n Output file same as input file. Continue? y/n > ", false},
      {"damaged action with no names",
       [](IniRec& r) {
         // 2 is the first value past the two actions. The source and destination names are both
         // empty here, and this equality must not bring up the same-file question.
         r.Action = 2;
         r.SourceFile.Set("");
         r.ChangeTableFile.Set("");
         r.DestinationFile.Set("");
       },
       "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    WriteFile("Trial.txt", "x");
    WriteFile("SiteTab.txt", "x");
    IniRec record = DefaultRecord();
    // Comes after the files exist and before GoChecks looks at them.
    c.change(record);
    ConsoleHarness harness(c.typed);
    // Starts as the opposite of what is expected, so the comparison fails if GoChecks ends the run
    // and never assigns it.
    bool result = !c.result;
    EXPECT_EQ(-1, ExitCodeOf(harness, [&] {
      result = GoChecks(harness.console, record);
    }));
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.output, harness.Output());
    EXPECT_FALSE(std::filesystem::exists("Trialout.txt"));
  }
}

TEST(GoChecks, Action2HasNoFunction) {
  IniRec record = DefaultRecord();
  // The stored 1 is the second action. GoChecks announces that it does nothing yet, waits for
  // Enter, puts the action back to 0 and reports failure, so the menu goes on with the first
  // action.
  record.Action = 1;
  ConsoleHarness harness("\n");
  EXPECT_FALSE(GoChecks(harness.console, record));
  EXPECT_EQ(0, record.Action);
  EXPECT_EQ("\a\n This section (Action2) has no function yet (beta version)\n" +
                kPause,
            harness.Output());
}

TEST(GoChecks, QuitAtTheSameFileQuestion) {
  ScopedTempDir dir;
  WriteFile("Trial.txt", "x");
  WriteFile("SiteTab.txt", "x");
  IniRec record = DefaultRecord();
  record.DestinationFile.Set("Trial.txt");
  // A q at the question ends the whole run with code 0, where n would just go back to the menu.
  ConsoleHarness harness("q\n");
  EXPECT_EQ(0, ExitCodeOf(harness, [&] { GoChecks(harness.console, record); }));
}

TEST(ShowHelpPage, WritesBothPagesWithPauses) {
  // One Enter for each of the two pauses.
  ConsoleHarness harness("\n\n");
  ShowHelpPage(harness.console);
  EXPECT_EQ(kHelpPage, harness.Output())
      << FirstDifference(kHelpPage, harness.Output());

  // On a terminal the page begins by clearing the screen.
  std::istringstream in("\n\n");
  std::ostringstream out;
  std::ostringstream err;
  // The last argument makes this console a terminal, which the harness's console is not, as the
  // exact comparison above shows.
  Console terminal(in, out, err, true);
  ShowHelpPage(terminal);
  const std::string written = out.str();
  // Makes sure that something stands before the page, and keeps the subtraction below from
  // wrapping around.
  ASSERT_GT(written.size(), kHelpPage.size());
  // The text before the page has to begin with the escape character; the rest of that sequence is
  // left open.
  EXPECT_EQ('\x1b', written.front());
  EXPECT_EQ(kHelpPage, written.substr(written.size() - kHelpPage.size()));
}

TEST(ActionSubmenu, AsksUntilAValidChoice) {
  // Here current is the stored value that Enter keeps, and preset is the text given after the item
  // number on the menu line.
  struct Case {
    std::uint8_t current;
    const char* preset;
    const char* typed;
    std::string output;
    std::uint8_t result;
  };
  // A valid preset is taken without showing the choices or reading input. Preset letters count as
  // capitals only: "H" shows the help, "h" is an invalid choice, though a typed h does bring the
  // help. Blanks before a typed choice and words after it are ignored, so " 2 x" gives 1. Enter
  // keeps the current value, even a 9 that is not on offer.
  const Case cases[] = {
      {0, "", "2\n", kActionList, 1},
      {1, "", "1\n", kActionList, 0},
      {1, "", "\n", kActionList, 1},
      {0, "", " 2 x\n", kActionList, 1},
      {0, "", "h\n2\n", kActionList + kSubmenuHelp + kActionList, 1},
      {0, "", "x\n\n", kActionList + "\n choice not valid\n" + kActionList, 0},
      {0, "", "3\n\n", kActionList + "\n choice not valid\n" + kActionList, 0},
      {0, "2", "", "", 1},
      {0, "h", "\n", "\n choice not valid\n" + kActionList, 0},
      {0, "H", "\n", kSubmenuHelp + kActionList, 0},
      {9, "", "\n", kActionList, 9},
  };
  for (const Case& c : cases) {
    // Names both inputs, since several cases type the same line and differ in the preset.
    SCOPED_TRACE(std::string(c.preset) + "|" + c.typed);
    ConsoleHarness harness(c.typed);
    EXPECT_EQ(c.result, ActionSubmenu(harness.console, c.current,
                                      ShortText(c.preset, 127)));
    EXPECT_EQ(c.output, harness.Output());
  }
  ConsoleHarness quits("q\n");
  EXPECT_EQ(0, ExitCodeOf(quits, [&] {
              ActionSubmenu(quits.console, 0, ShortText("", 127));
            }));
  // Has no input, so the capital Q has to act before anything is read; running out of input would
  // give 3.
  ConsoleHarness presetQuits;
  EXPECT_EQ(0, ExitCodeOf(presetQuits, [&] {
              ActionSubmenu(presetQuits.console, 0, ShortText("Q", 127));
            }));
}

TEST(OutputSubmenu, MapsTheFourChoices) {
  for (char choice = '1'; choice <= '4'; ++choice) {
    SCOPED_TRACE(choice);
    ConsoleHarness harness(std::string(1, choice) + "\n");
    // Subtracting '1' turns the typed digit into the stored value: '1' gives 0 and '4' gives 3.
    EXPECT_EQ(choice - '1',
              OutputSubmenu(harness.console, 1, ShortText("", 127)));
    EXPECT_EQ(kOutputList, harness.Output());
  }
  // 5 is out of range, h shows the help, and Enter keeps the 1 passed in; the choices are shown
  // before each of these three replies.
  ConsoleHarness invalid("5\nh\n\n");
  EXPECT_EQ(1, OutputSubmenu(invalid.console, 1, ShortText("", 127)));
  EXPECT_EQ(kOutputList + "\n choice not valid\n" + kOutputList + kSubmenuHelp +
                kOutputList,
            invalid.Output());
}

}  // namespace
}  // namespace tagmend
