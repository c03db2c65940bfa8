#include "review/mask_patterns.h"

// Placeholder bodies; the full implementation replaces them.
namespace tagmend {
bool MatchMaskAt(std::string_view, std::string_view, std::string_view, int) { return false; }
bool FindMaskMatches(std::string_view, std::string_view, std::string_view,
                     MatchPositions&) { return false; }
PatternMask BuildPatternMask(std::string_view) { return {}; }
ShortText FillTemplate(std::string_view t, std::string_view) { return ShortText(t); }
bool PatternRule(RuleContext&) { return false; }
}  // namespace tagmend
