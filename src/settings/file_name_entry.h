#pragma once

// File name entry for the menu's file items: completes an input name with a
// default extension, lets the user edit it by underwriting, tests it, and
// offers a retry, the default name or the quit.

#include <string_view>

#include "console/console.h"
#include "support/short_text.h"

namespace tagmend {

inline constexpr std::string_view kDefaultExtensions = "pgntxtdoc";

void EnterSourceName(Console& console, std::string_view home,
                     std::string_view label, ShortText& name);
void EnterDestinationName(Console& console, std::string_view label,
                          ShortText& name);
void ShowUnderwriteHelp(Console& console);

}  // namespace tagmend
