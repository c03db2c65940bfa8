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

// Whether every mask character accepts the text character under it, the
// mask laid on `text` from 1-based `start`: 'N'/'n' a digit, 'A' a capital,
// 'a' a small letter, 'X'/'x' a digit or letter, 'E'/'e' the character of
// `exact` at the same place, '?' anything. A span past the end of the text
// does not match. Any other mask character ends the run ("Bad Mask"), but
// only when the test reaches it.
bool MatchMaskAt(std::string_view mask, std::string_view exact,
                 std::string_view text, int start);
// Sets in `positions` the start of every match in `text` (its first 255
// characters), scanning left to right and going on after the end of each
// match, so matches never overlap; true when there is one. `mask` and
// `exact` are cut to 31 characters and must then be equally long, else the
// run ends ("Pattern does not match mask"). An empty mask matches nothing.
bool FindMaskMatches(std::string_view mask, std::string_view exact,
                     std::string_view text, MatchPositions& positions);

struct PatternMask {
  ShortText mask{31};
  ShortText exact{31};
};
// The mask of a pattern rule's text: 'A' and 'a' stay, 'N' and 'n' become
// 'N', every other character 'E'; the exact characters are the pattern.
PatternMask BuildPatternMask(std::string_view pattern);

// The template with its placeholders 'A', 'a' and 'n' filled, in order, by
// the next character of `matched` of their class (capital, small letter,
// digit); when none is left, the rest of the template stays as written.
ShortText FillTemplate(std::string_view templateText, std::string_view matched);

// Replaces every match of the pattern `fromText` in the work text by the
// filled template `toText`, right to left; with separator 1 only matches
// that are whole words once the replacements to their right are made. Keeps
// the first 127 characters.
bool PatternRule(RuleContext& context);

}  // namespace tagmend
