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

void ShowBanner(Console& console);
void ShowItemList(Console& console, const IniRec& record);
void ShowHelpPage(Console& console);
void ShowSubmenuHelp(Console& console);
std::uint8_t ActionSubmenu(Console& console, std::uint8_t current,
                           const ShortText& preset);
std::uint8_t OutputSubmenu(Console& console, std::uint8_t current,
                           const ShortText& preset);
void ItemEntry(Console& console, std::string_view home, IniRec& record,
               const ShortText& line);
// The start checks: true to start the run. With "Action2" it explains that
// the action has no function, sets `Action` back to 0 and gives false.
// "Action1" needs the three names, the source and the change table to exist
// and a valid destination path. With "Action1" and with any other value
// (only a damaged settings file holds one), a destination equal to the change
// table stops the start and one equal to the source is asked about.
bool GoChecks(Console& console, IniRec& record);

bool IsAllDigits(std::string_view text);
int CountWords(std::string_view text);
int CompareNoCase(std::string_view a, std::string_view b);

// The banner, then the menu loop until the start checks pass (or the user
// quits, which ends the program).
void RunMenu(Console& console, std::string_view home, IniRec& record);

}  // namespace tagmend
