#include "settings/file_name_entry.h"

// Placeholder bodies; the full implementation replaces them.
namespace tagmend {
void EnterSourceName(Console&, std::string_view, std::string_view, ShortText&) {}
void EnterDestinationName(Console&, std::string_view, ShortText&) {}
void ShowUnderwriteHelp(Console&) {}
}  // namespace tagmend
