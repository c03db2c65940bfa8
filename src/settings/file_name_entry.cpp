/*
 * Edits and tests file names at the console in a loop: the editor changes the caller's text in
 * place, a test follows, and a failed test offers another try, then the default, and quits if both
 * are refused. A "*" left in the name is a mark for the caller, which puts a default name for an
 * input file and clears a destination.
 */
#include "settings/file_name_entry.h"

#include <optional>
#include <string>

#include "settings/underwrite_editor.h"
#include "support/file_utils.h"
#include "support/text_utils.h"

namespace tagmend {

namespace {

// An empty line, `question` and its yes/no answer: every question of the
// file name dialogues.
bool AskOnNewLine(Console& console, std::string_view question) {
  console.BlankLine();
  console.Write(question);
  return AskYesNo(console);
}

}  // namespace

void EnterSourceName(Console& console, std::string_view home,
                     std::string_view label, ShortText& name) {
  if (name == "*") {
    return;
  }
  // Every "Try again" is a fresh entry with the name as edited so far.
  for (;;) {
    // Copied before the completion below, so the help path undoes both an added extension and the
    // edit.
    const ShortText valueAtEntry = name;
    // Tested on every pass: "games" typed in the editor is looked up as it stands, and gets an
    // extension only when a "y" brings it back here.
    if (CharPosFrom('.', 1, name) == -1) {
      const std::optional<ShortText> found =
          TryDefaultExtensions(home, kDefaultExtensions, name);
      if (!found) {
        FatalError("Logic IOUnit 397");
      }
      name = found->view();
    }
    Underwrite(console, label, name);
    // One call takes out one blank, so it repeats until none is left: "a b c.pgn", "ab c.pgn",
    // "abc.pgn".
    while (ReplaceFirst("", " ", name)) {
    }
    if (name == "*" || name == "H") {
      ShowUnderwriteHelp(console);
      name = valueAtEntry.view();
      return;
    }
    if (name == "Q") {
      QuitProgram();
    }
    if (FileExists(name)) {
      return;
    }
    if (!AskOnNewLine(console, " File " + name.str() +
                                   " could not be found. Try again? y/n > ")) {
      break;
    }
  }
  if (!AskOnNewLine(console, " Restore default file? y/n > ")) {
    QuitProgram();
  }
  name = "*";
}

void EnterDestinationName(Console& console, std::string_view label,
                          ShortText& name) {
  if (name == "*") {
    return;
  }
  for (;;) {
    Underwrite(console, label, name);
    if (name == "*") {
      return;
    }
    // An empty name skips the path test and goes straight to the question below, which picks its
    // wording by the same emptiness.
    if (!name.empty()) {
      const PathCheck check = PathValid(name);
      IOErrorReport(204, check.closeError);
      if (check.valid) {
        if (check.existed) {
          Beep(console);
          console.BlankLine();
          console.WriteLine(" Warning: file " + name.str() + " already exists");
        }
        return;
      }
    }
    const std::string question =
        name.empty()
            ? " Type an * to clear a file name. Try again ? y/n > "
            : " File " + name.str() + " has bad path. Try again? y/n > ";
    if (!AskOnNewLine(console, question)) {
      break;
    }
  }
  if (!AskOnNewLine(console, " Restore default filename? y/n > ")) {
    QuitProgram();
  }
  // Set here and not left as "*", which ItemEntry would turn into an empty destination.
  name = "Trialout.txt";
}

void ShowUnderwriteHelp(Console& console) {
  console.BlankLine();
  console.WriteLine(" Underwrite Help:");
  console.BlankLine();
  console.WriteLine(
      " It is only necessary to underwrite text that is to be changed. To");
  console.WriteLine(
      " restore the original text, underwrite the entire field with blanks.");
}

}  // namespace tagmend
