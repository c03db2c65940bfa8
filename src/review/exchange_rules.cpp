#include "review/exchange_rules.h"

// Placeholder bodies; the full implementation replaces them.
namespace tagmend {
bool ExchangeRule(RuleContext&) { return false; }
bool RoundDropRule(RuleContext&) { return false; }
}  // namespace tagmend
