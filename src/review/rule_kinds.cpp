#include "review/rule_kinds.h"

// Placeholder body; the full implementation replaces it.
namespace tagmend {
std::optional<bool> TryEntryOnGame(Console&, const ChangeEntry&, GameRecord&,
                                   RuleContext&) {
  return std::nullopt;
}
}  // namespace tagmend
