#include "review/replace_rules.h"

// Placeholder bodies; the full implementation replaces them.
namespace tagmend {
bool DelimitedStr(std::string_view, int, int) { return false; }
bool ApplyRuleToValue(Console&, Rule, std::string&, bool&, RuleContext&) { return false; }
bool ReplaceRule(RuleContext&) { return false; }
bool SubstituteRule(RuleContext&) { return false; }
void TidyValue(ShortText&) {}
void ProposeValue(Console&, std::string&, RuleContext&) {}
std::string RuleHeading(const ChangeEntry&, const RuleContext&) { return {}; }
}  // namespace tagmend
