#pragma once

// Mask patterns: masks that accept a shape of text (digits, capitals, small
// letters, exact characters), the matcher, the mask of a pattern rule's
// text, the template filler, and the pattern rule of the SIP, EVP, SEP and
// ROP kinds.

#include <bitset>
#include <string_view>

#include "review/replace_rules.h"
#include "support/short_text.h"

namespace tagmend {

// One flag per 1-based start position 0 to 255.
using MatchPositions = std::bitset<256>;

bool MatchMaskAt(std::string_view mask, std::string_view exact,
                 std::string_view text, int start);
bool FindMaskMatches(std::string_view mask, std::string_view exact,
                     std::string_view text, MatchPositions& positions);

struct PatternMask {
  ShortText mask{31};
  ShortText exact{31};
};
PatternMask BuildPatternMask(std::string_view pattern);

ShortText FillTemplate(std::string_view templateText, std::string_view matched);

// Replaces every match of `fromText` by the filled `toText`, right to left.
bool PatternRule(RuleContext& context);

}  // namespace tagmend
