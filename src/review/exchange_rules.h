#pragma once

// Site Exchange moves a leading word group of the Site to its end; Round
// Drop replaces a Round that holds a pattern by "?".

#include "review/replace_rules.h"

namespace tagmend {

// Moves the prefix `fromText` from the front of the (unquoted) work text to
// its end, after a blank, and quotes the result; with separator 1 a blank
// must follow the prefix. The value must be longer than the prefix.
bool ExchangeRule(RuleContext& context);
// The work text becomes "?" in quotes when the pattern `fromText` occurs in
// it anywhere.
bool RoundDropRule(RuleContext& context);

}  // namespace tagmend
