/*
 * Shows the settings, takes one line at a time and changes the settings record until it is fit to
 * start a run. RunMenu sorts each line into quit, help, start or item; ItemEntry passes an item to
 * a submenu or a file name entry and stores what comes back. An empty line leads to GoChecks,
 * whose refusal only returns to the list, so the user can correct the record and try again. The
 * option values are zero-based in the record and one-based on the screen, and the lists, the name
 * functions and the submenu limits have to agree on them.
 */
#include "settings/main_menu.h"

#include <string>

#include "settings/file_name_entry.h"
#include "support/file_utils.h"
#include "support/text_utils.h"

namespace tagmend {

namespace {

constexpr std::size_t kMenuLineCapacity = 127;
constexpr std::size_t kItemNumberCapacity = 31;
constexpr std::string_view kItemIndent = "                ";  // 16 blanks

void WriteItem(Console& console, std::string_view label,
               std::string_view value) {
  std::string line(kItemIndent);
  line += label;
  line += value;
  console.WriteLine(line);
}

void ReportInvalidEntry(Console& console) {
  console.BlankLine();
  console.WriteLine(" invalid entry");
}

// Asks for a submenu choice until one is given. Only the first character of
// the answer counts; a preset from the item line is taken as it stands,
// a typed reply is normalised first. `choiceCount` choices "1".."N" map to
// 0..N-1.
std::uint8_t RunSubmenu(Console& console, std::uint8_t current,
                        const ShortText& preset, void (*showList)(Console&),
                        char choiceCount) {
  // A preset makes the first pass skip the list and the prompt. It also skips NormalizeReply, so
  // "1 q" on the item line is answered with " choice not valid", while "q" typed at the submenu
  // prompt quits.
  ShortText reply = preset;
  for (;;) {
    if (reply.empty()) {
      showList(console);
      console.Write(" > ");
      reply = console.ReadReply(kMenuLineCapacity);
      NormalizeReply(reply);
    }
    // Only a typed reply can be empty here, since an empty preset has just been replaced by one.
    // Enter alone therefore keeps the setting.
    if (reply.empty()) {
      return current;
    }
    const unsigned char first = reply.At(1);
    // With four choices the upper bound is '1' + 4, which is '5', so "3" gives 2. Later characters
    // are not looked at: "12" counts as "1" and gives 0.
    if (first >= '1' && first < '1' + choiceCount) {
      return static_cast<std::uint8_t>(first - '1');
    }
    if (first == 'Q') {
      QuitProgram();
    }
    if (first == 'H') {
      ShowSubmenuHelp(console);
    } else {
      console.BlankLine();
      console.WriteLine(" choice not valid");
    }
    // Emptied so that the next pass asks the user. Without this the same rejected answer would be
    // tested again forever.
    reply = ShortText(kMenuLineCapacity);
  }
}

void ShowActionList(Console& console) {
  console.BlankLine();
  console.WriteLine("   1 Action1");
  console.WriteLine("   2 Action2");
}

// Each number shown is the stored value plus one, so the order here must stay that of
// OutputOptionName: "3" is stored as 2, "Append (no warning)".
void ShowOutputList(Console& console) {
  console.BlankLine();
  console.WriteLine(" Output handling...");
  console.BlankLine();
  console.WriteLine("   1 Overwrite (no warning)");
  console.WriteLine("   2 Overwrite (warn)");
  console.WriteLine("   3 Append (no warning)");
  console.WriteLine("   4 Append (warn)");
}

// Beep, an empty line and `message`: how every failed start check begins.
void ReportCheckFailure(Console& console, std::string_view message) {
  Beep(console);
  console.BlankLine();
  console.WriteLine(message);
}

}  // namespace

std::string ActionName(std::uint8_t action) {
  switch (action) {
    case 0:
      return "Action1";
    case 1:
      return "Action2";
    default:
      // std::to_string takes the byte as an integer, so 7 is shown as "unknown (7)" and not as a
      // character.
      return "unknown (" + std::to_string(action) + ")";
  }
}

// The cases are the values OutputSubmenu returns, 0 to 3. A new option needs a case here, a line
// in ShowOutputList and a higher count in OutputSubmenu.
std::string OutputOptionName(std::uint8_t option) {
  switch (option) {
    case 0:
      return "Overwrite (no warning)";
    case 1:
      return "Overwrite (warn)";
    case 2:
      return "Append (no warning)";
    case 3:
      return "Append (warn)";
    default:
      return "unknown (" + std::to_string(option) + ")";
  }
}

void ShowBanner(Console& console) {
  console.BlankLine();
  console.WriteLine("                         Tagmend/Event");
  console.WriteLine("                          Version 1.0b");
  console.WriteLine(
      "          Auto-cleaning of PGN Site, Event, & Round fields");
  console.BlankLine();
  console.WriteLine("            ___________________________________________");
  console.BlankLine();
  console.WriteLine("    (enter H for Help)");
  console.BlankLine();
  console.WriteLine(
      " Enter an item you want changed. When ready, press Enter...");
}

// The item numbers are part of the label texts, while ItemEntry tests them as integers. Which
// items appear for which action must match the limits there, or the list would offer an item that
// is refused.
void ShowItemList(Console& console, const IniRec& record) {
  console.BlankLine();
  WriteItem(console, "Action         1 : ", ActionName(record.Action));
  if (record.Action == 0) {
    WriteItem(console,
              "Output option  2 : ", OutputOptionName(record.OutputOption));
    console.BlankLine();
    WriteItem(console, "Source file    3 : ", record.SourceFile.view());
    WriteItem(console, "Keyword change 4 : ", record.ChangeTableFile.view());
    WriteItem(console, "Destination    5 : ", record.DestinationFile.view());
  } else if (record.Action == 1) {
    WriteItem(console,
              "Output option  2 : ", OutputOptionName(record.OutputOption));
    WriteItem(console, "Source file    3 : ", record.SourceFile.view());
  }
}

void ShowHelpPage(Console& console) {
  console.Clear();
  console.BlankLine();
  console.WriteLine(" Dorvak provides three Actions:");
  console.BlankLine();
  console.WriteLine(
      "    Combine   - combines a series of named source files into a");
  console.WriteLine("                single destination file.");
  console.WriteLine(
      "    Split     - splits a large file of chess games into smaller");
  console.WriteLine(
      "                files by specifying the number of games per output");
  console.WriteLine("                file.");
  console.WriteLine(
      " Custom Split - a large file is split at user-specified break points");
  console.WriteLine(
      "                into smaller files by the insertion of \"signal "
      "strings\"");
  console.WriteLine(
      "                in the source file. The signal strings must be "
      "unique,");
  console.WriteLine(
      "                left-justified, and on a line by themselves. (A good");
  console.WriteLine("                choice for a signal string might be << )");
  console.BlankLine();
  console.WriteLine(
      " All output files will be given one blank line on top. Multiple blank");
  console.WriteLine(
      " lines in source files are compressed to a single blank line on "
      "output.");
  console.BlankLine();
  console.WriteLine(" The basic Split works only on chess games. The other");
  console.WriteLine(" actions can be applied to most any ASCII files.");
  // Holds the first page until the user goes on. The screen is not cleared again, so the second
  // page is written after the first.
  Pause(console);
  console.BlankLine();
  console.WriteLine(" Shortcuts:");
  console.BlankLine();
  console.WriteLine("   1).  > 5 : trial.txt");
  console.WriteLine("   2).  > 6 trial.txt");
  console.WriteLine("   3).  > 7 *");
  console.WriteLine("   4).  > 5 a");
  console.WriteLine("   5).  > 7 a3");
  console.BlankLine();
  console.WriteLine(
      " Items 1 & 2 are equivalent. Item 3 deletes the filename entry.");
  console.WriteLine(
      " Item 4 adds a new numbered filename. Item 5 adds three new numbered ");
  console.WriteLine(
      " filenames. (Items 4 & 5 are for Combine only and can only be used to");
  console.WriteLine(" extend the series from an existing base-numbered file.");
  console.BlankLine();
  console.WriteLine(" Underwriting help:");
  console.BlankLine();
  console.WriteLine(
      "   When underwriting file names, space over and change only the");
  console.WriteLine(
      "   characters which need to be changed. Use a string of *** to");
  console.WriteLine(
      "   remove characters. If an error is made, underwrite the entire");
  console.WriteLine("   field with blanks to restore the original.");
  Pause(console);
}

void ShowSubmenuHelp(Console& console) {
  console.BlankLine();
  console.WriteLine(
      " Submenus request a choice of options or settings which most often "
      "can");
  console.WriteLine(
      " be selected by entering a single character. If unsure of the proper");
  console.WriteLine(
      " choice, just press Enter for now (or experiment). The item can be");
  console.WriteLine(" changed later.");
}

std::uint8_t ActionSubmenu(Console& console, std::uint8_t current,
                           const ShortText& preset) {
  // The count is the number 2, not the character '2', because RunSubmenu adds it to '1'.
  return RunSubmenu(console, current, preset, ShowActionList, 2);
}

std::uint8_t OutputSubmenu(Console& console, std::uint8_t current,
                           const ShortText& preset) {
  return RunSubmenu(console, current, preset, ShowOutputList, 4);
}

// Each test guards the next, and the record is written only once a submenu or name entry has
// returned. For example, "3 games.pgn" has two words, gives item 3 and the preset "games.pgn", and
// starts the source name entry with that name.
void ItemEntry(Console& console, std::string_view home, IniRec& record,
               const ShortText& line) {
  const int words = CountWords(line);
  if (words != 1 && words != 2) {
    ReportInvalidEntry(console);
    return;
  }
  const ShortText number(WordOfStr(line, 1).view(), kItemNumberCapacity);
  // Comes before the conversion, so StrToLong is given digits only; "-1" and "2a" are refused
  // here.
  if (!IsAllDigits(number)) {
    ReportInvalidEntry(console);
    return;
  }
  const std::int32_t item = StrToLong(number);
  // RunMenu quits on a lone "0", but "00" or "0 x" is passed on and stops here.
  if (item < 1) {
    ReportInvalidEntry(console);
    return;
  }
  // Empty when the line has one word, which the submenus and the file items below take as no
  // preset.
  const ShortText preset(WordOfStr(line, 2).view(), kFileNameCapacity);

  if (item == 1) {
    record.Action = ActionSubmenu(console, record.Action, preset);
    return;
  }
  // Items 2 to 5 exist with "Action1", items 2 and 3 with "Action2"; any
  // other action offers item 1 alone and ignores the rest.
  if (record.Action != 0 && record.Action != 1) {
    return;
  }
  // The action is 0 or 1 by now: item 4 passes with 0 and is refused with 1.
  if (item > 5 || (record.Action == 1 && item > 3)) {
    ReportInvalidEntry(console);
    return;
  }
  if (item == 2) {
    record.OutputOption = OutputSubmenu(console, record.OutputOption, preset);
    return;
  }
  // A working copy: the name entries edit it in place, and the record keeps its old name until the
  // entry returns.
  ShortText value(kFileNameCapacity);
  if (item == 3) {
    value = preset.empty() ? record.SourceFile.view() : preset.view();
    EnterSourceName(console, home, "Source file", value);
    // A "*" typed in the editor shows the help instead, so the mark seen here was either the
    // starting value or a "y" to the default question.
    if (value == "*") {
      value = "Trial.txt";
    }
    // The stored name may be untested, as with the default above or a preset given back after the
    // help. GoChecks looks for the file before an "Action1" run.
    record.SourceFile.Set(value);
  } else if (item == 4) {
    value = preset.empty() ? record.ChangeTableFile.view() : preset.view();
    EnterSourceName(console, home, "Change Table file", value);
    if (value == "*") {
      value = "SiteTab.txt";
    }
    record.ChangeTableFile.Set(value);
  } else {
    value = preset.empty() ? record.DestinationFile.view() : preset.view();
    EnterDestinationName(console, "Destination", value);
    // Here "*" means no destination. The empty name can be stored, but GoChecks refuses to start
    // "Action1" with it.
    if (value == "*") {
      value = "";
    }
    record.DestinationFile.Set(value);
  }
}

namespace {

bool DestinationIsNotTable(Console& console, std::string_view table,
                           std::string_view destination) {
  // The comparison ignores case, so "SITETAB.TXT" counts as "SiteTab.txt". Two empty names are
  // equal as well, so callers must rule out an empty table first.
  if (CompareNoCase(table, destination) == 0) {
    ReportCheckFailure(console,
                       " Source and destination files cannot be the same");
    return false;
  }
  return true;
}

// Asks before the destination is written over the source: the same name,
// or another name of the same file (a path such as ./Trial.txt, a link or a
// hard link).
bool SourceOverwriteAccepted(Console& console, std::string_view source,
                             std::string_view destination) {
  // SameFile is asked only when the names differ, as equal names already settle it.
  if (CompareNoCase(source, destination) != 0 &&
      !SameFile(std::string(source), std::string(destination))) {
    return true;
  }
  Beep(console);
  console.BlankLine();
  // Written without a line end, so that the answer stands on the same line. ReportCheckFailure
  // would end the line first.
  console.Write(" Output file same as input file. Continue? y/n > ");
  return AskYesNo(console);
}

}  // namespace

// Goes from the cheapest test to the question: names present, files found, path valid, then the
// clashes. The user is asked about overwriting only when nothing else stands in the way.
bool GoChecks(Console& console, IniRec& record) {
  if (record.Action == 1) {
    ReportCheckFailure(
        console, " This section (Action2) has no function yet (beta version)");
    Pause(console);
    // The next list then shows the five items of "Action1", and the next empty line runs its
    // checks.
    record.Action = 0;
    return false;
  }
  // These views refer to the record's own text, so the three names must not be changed while the
  // checks below use them.
  const std::string_view source = record.SourceFile.view();
  const std::string_view table = record.ChangeTableFile.view();
  const std::string_view destination = record.DestinationFile.view();
  // The emptiness tests in this branch matter because the "File name required" check is not
  // reached: an empty table and an empty destination would otherwise compare as equal and stop the
  // start.
  if (record.Action != 0) {
    // An action only a damaged settings file can hold starts unchecked;
    // only a destination that would write over the change table or the
    // source is stopped or asked about, since that would lose a file.
    return (table.empty() ||
            DestinationIsNotTable(console, table, destination)) &&
           (source.empty() ||
            SourceOverwriteAccepted(console, source, destination));
  }
  // Has to precede the file and path tests, which are given these names. A destination cleared
  // with "*" under item 5 ends up here.
  if (source.empty() || destination.empty() || table.empty()) {
    ReportCheckFailure(console, " File name required");
    return false;
  }
  if (!FileExists(source)) {
    ReportCheckFailure(console, " Could not find file: " + std::string(source));
    return false;
  }
  if (!FileExists(table)) {
    ReportCheckFailure(console, " Could not find file: " + std::string(table));
    return false;
  }
  const PathCheck destinationCheck = PathValid(destination);
  IOErrorReport(204, destinationCheck.closeError);
  if (!destinationCheck.valid) {
    ReportCheckFailure(console, " Invalid path: " + std::string(destination));
    return false;
  }
  // The order counts: a destination that is the change table is refused before any question about
  // the source is put.
  return DestinationIsNotTable(console, table, destination) &&
         SourceOverwriteAccepted(console, source, destination);
}

void RunMenu(Console& console, std::string_view home, IniRec& record) {
  ShowBanner(console);
  for (;;) {
    ShowItemList(console, record);
    console.BlankLine();
    console.Write("         Change item number? > ");
    ShortText line = console.ReadReply(kMenuLineCapacity);
    // Squeezed first so that extra blanks do not hide the " : " looked for next.
    SqueezeStr(line);
    // Makes "5 : trial.txt" the same as "5 trial.txt". With the colon left in, the line would have
    // three words and ItemEntry would refuse it.
    ReplaceFirst(" ", " : ", line);
    // Both cases are tested because the line is not upper-cased, which leaves a file name in it as
    // typed. The whole line must match, so "0 x" does not quit.
    if (line == "0" || line == "Q" || line == "q") {
      QuitProgram();
    }
    if (line.empty()) {
      // When the checks fail, the loop goes on and shows the list again, with any change GoChecks
      // made to the action.
      if (GoChecks(console, record)) {
        return;
      }
    } else if (line.At(1) == 'H' || line.At(1) == 'h') {
      // The first character alone decides, so "help" works too. Item lines have to begin with a
      // digit, so none of them is caught here.
      ShowHelpPage(console);
    } else {
      ItemEntry(console, home, record, line);
    }
  }
}

}  // namespace tagmend
