/*
 * Two rules that rewrite the context's work text on a match and otherwise return false, leaving it
 * untouched.
 */
#include "review/exchange_rules.h"

#include <string>

#include "review/mask_patterns.h"

namespace tagmend {

bool ExchangeRule(RuleContext& context) {
  const std::string_view prefix = context.fromText;
  std::string_view value = context.workText;
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  // The strict length check also keeps the index into the value below in range.
  if (!value.starts_with(prefix) || value.size() <= prefix.size()) {
    return false;
  }
  if (context.separator == 1 && value[prefix.size()] != ' ') {
    return false;
  }
  // The rest keeps the blank that followed the prefix; tidying removes it.
  std::string moved = "\"";
  // With prefix ch, "ch Paris" becomes " Paris ch".
  moved += value.substr(prefix.size());
  moved += ' ';
  moved += prefix;
  moved += '"';
  context.workText = moved;  // cut to the work text's capacity
  return true;
}

bool RoundDropRule(RuleContext& context) {
  const PatternMask pattern = BuildPatternMask(context.fromText);
  // The matcher needs somewhere to record starts, but only its result counts here: n.n matches 2.3
  // inside 12.3, and the whole value is replaced.
  MatchPositions positions;
  if (!FindMaskMatches(pattern.mask, pattern.exact, context.workText,
                       positions)) {
    return false;
  }
  context.workText = "\"?\"";
  return true;
}

}  // namespace tagmend
