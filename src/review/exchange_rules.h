#pragma once

// Site Exchange moves a leading word group of the Site to its end; Round
// Drop replaces a Round that holds a pattern by "?".

#include "review/replace_rules.h"

namespace tagmend {

bool ExchangeRule(RuleContext& context);
bool RoundDropRule(RuleContext& context);

}  // namespace tagmend
