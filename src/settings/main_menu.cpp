#include "settings/main_menu.h"

// Placeholder bodies; the full implementation replaces them.
namespace tagmend {
void ShowBanner(Console&) {}
void ShowItemList(Console&, const IniRec&) {}
void ShowHelpPage(Console&) {}
void ShowSubmenuHelp(Console&) {}
std::uint8_t ActionSubmenu(Console&, std::uint8_t current, const ShortText&) { return current; }
std::uint8_t OutputSubmenu(Console&, std::uint8_t current, const ShortText&) { return current; }
void ItemEntry(Console&, std::string_view, IniRec&, const ShortText&) {}
bool GoChecks(Console&, IniRec&) { return true; }
bool IsAllDigits(std::string_view) { return false; }
int CountWords(std::string_view) { return 0; }
int CompareNoCase(std::string_view, std::string_view) { return 0; }
void RunMenu(Console& console, std::string_view, IniRec&) {
  console.BlankLine();
  console.Write("         Change item number? > ");
  ShortText line = console.ReadReply(127);
  if (line == "q" || line == "Q" || line == "0") {
    QuitProgram();
  }
}
}  // namespace tagmend
