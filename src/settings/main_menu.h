#pragma once

// The main menu: the banner, the numbered item list with the current
// settings, the item lines with their presets, the Action and Output
// submenus with their help, the help pages and the start checks. Every
// answer goes straight into the settings record.

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "settings/settings_file.h"
#include "support/short_text.h"

namespace tagmend {

// The names the list and the submenus show: "Action1", "Action2" and the
// four output options. A value that only a damaged settings file can hold is
// shown as "unknown (N)", so that the user sees it and can set it again.
std::string ActionName(std::uint8_t action);
std::string OutputOptionName(std::uint8_t option);

// Writes the banner: the program's name, version and purpose, a rule, the
// hint "(enter H for Help)" and the request to enter an item. Reads nothing.
void ShowBanner(Console& console);

// Writes an empty line and the items `record`'s action offers, each with its
// current value: with "Action1" the action and the output option, an empty
// line, the source, change table and destination; with "Action2" the
// action, the output option and the source; with any other value the action
// alone. Reads and changes nothing.
void ShowItemList(Console& console, const IniRec& record);

// Clears the screen (on a terminal only) and writes the two help pages,
// each followed by the Pause wait; the end of input there takes the quit
// path.
void ShowHelpPage(Console& console);

// Writes an empty line and the four lines of help about submenus.
void ShowSubmenuHelp(Console& console);

// The Action submenu ("1" and "2") and the Output submenu ("1" to "4"):
// return the choice as 0 to N-1, or `current` for an empty answer. A
// non-empty `preset` (the item line's second word) is the first answer, taken
// as it stands; otherwise, and after every answer that chooses nothing, the
// list is written with the prompt " > " and a reply is read, squeezed and
// upper-cased. Only an answer's first character counts: "Q" quits, "H"
// writes the submenu help, anything else " choice not valid", and each asks
// again. The end of input takes the quit path. `current` is not changed.
std::uint8_t ActionSubmenu(Console& console, std::uint8_t current,
                           const ShortText& preset);
std::uint8_t OutputSubmenu(Console& console, std::uint8_t current,
                           const ShortText& preset);

// Carries out one menu line, `line`: an item number and, as a second word,
// an optional preset. More or fewer words, a number that is not all digits
// or below 1, or an item the action does not offer (above 5 with "Action1",
// above 3 with "Action2") writes " invalid entry" and changes nothing; with
// any other action items above 1 are ignored without a word. Item 1 runs the
// Action submenu, item 2 the Output submenu, items 3 and 4 the source name
// entry for the source and the change table (a "*" sets "Trial.txt" or
// "SiteTab.txt"), item 5 the destination name entry (a "*" clears it),
// starting from the preset when there is one and from the record's value
// otherwise. The answer is stored in `record`; `home` is where names
// without a directory are completed. The quit ends the program.
void ItemEntry(Console& console, std::string_view home, IniRec& record,
               const ShortText& line);

// The start checks: true to start the run. With "Action2" it explains that
// the action has no function, waits (Pause), sets `Action` back to 0 and
// gives false. "Action1" needs the three names, the source and the change
// table to exist and a valid destination path. With "Action1" and with any
// other value (only a damaged settings file holds one), a destination equal
// to the change table stops the start and one equal to the source is asked
// about (y/n, "Q" quits). A failing check writes the bell, an empty line and
// its message. Only `Action` is ever changed.
bool GoChecks(Console& console, IniRec& record);

// Writes the banner, then until the start checks pass: the item list and the
// prompt "         Change item number? > ", and reads a line, squeezed, with
// its first " : " made one blank. "0", "Q" or "q" quits; an empty line runs
// the start checks, and returns when they pass; a line that begins with "H"
// or "h" shows the help pages; any other is handed to ItemEntry. `record`
// holds every setting the user changed. The quit and the end of input end
// the program through ProgramEnd.
void RunMenu(Console& console, std::string_view home, IniRec& record);

}  // namespace tagmend
