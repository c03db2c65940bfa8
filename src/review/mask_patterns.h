#pragma once

// Mask patterns: masks that accept a shape of text (digits, capitals, small
// letters, exact characters), the matcher, the mask of a pattern rule's
// text, the template filler, and the pattern rule of the SIP, EVP, SEP and
// ROP kinds.

#include <bitset>
#include <cstddef>
#include <string_view>
#include <vector>

#include "review/replace_rules.h"
#include "support/short_text.h"

namespace tagmend {

// One flag per 1-based start position of a text. Positions 0 to 255 live
// in a fixed set; a longer text gets flags of its own, allocated.
class MatchPositions {
 public:
  // Clears every flag and makes room for the start positions of a text of
  // `textLength` characters.
  void Reset(std::size_t textLength) {
    small_.reset();
    if (textLength < small_.size()) {
      large_.clear();
    } else {
      large_.assign(textLength + 1, false);
    }
  }
  // The positions held: 0 to size() - 1.
  std::size_t size() const {
    return large_.empty() ? small_.size() : large_.size();
  }
  // Whether `position` is set; false beyond size().
  bool test(std::size_t position) const {
    if (large_.empty()) {
      return position < small_.size() && small_.test(position);
    }
    return position < large_.size() && large_[position];
  }
  // REQUIRES: `position` is below size().
  void set(std::size_t position) {
    if (large_.empty()) {
      small_.set(position);
    } else {
      large_[position] = true;
    }
  }
  bool any() const {
    for (const bool flag : large_) {
      if (flag) {
        return true;
      }
    }
    return small_.any();
  }

 private:
  std::bitset<256> small_;
  std::vector<bool> large_;
};

// Whether every mask character accepts the text character under it, the
// mask laid on `text` from 1-based `start`: 'N'/'n' a digit, 'A' a capital,
// 'a' a small letter, 'X'/'x' a digit or letter, 'E'/'e' the character of
// `exact` at the same place, '?' anything. A span past the end of the text
// does not match. Any other mask character ends the run ("Bad Mask"), but
// only when the test reaches it.
bool MatchMaskAt(std::string_view mask, std::string_view exact,
                 std::string_view text, int start);
// Sets in `positions` the start of every match in `text`, however long,
// scanning left to right and going on after the end of each
// match, so matches never overlap; true when there is one. `mask` and
// `exact` are cut to 31 characters (of `exact`, as support/utf8.h counts
// them; the mask has one character per byte of `exact`) and must then be
// equally long, else the run ends ("Pattern does not match mask"). An empty
// mask matches nothing.
bool FindMaskMatches(std::string_view mask, std::string_view exact,
                     std::string_view text, MatchPositions& positions);

struct PatternMask {
  ShortText mask{kEntryValueBytes};
  ShortText exact{kEntryValueBytes};
};
// The mask of a pattern rule's text (its first 31 characters): 'A' and 'a'
// stay, 'N' and 'n' become 'N', every other byte 'E'; the exact characters
// are the pattern.
PatternMask BuildPatternMask(std::string_view pattern);

// The template with its placeholders 'A', 'a' and 'n' filled, in order, by
// the next character of `matched` of their class (capital, small letter,
// digit); when none is left, the rest of the template stays as written.
ShortText FillTemplate(std::string_view templateText, std::string_view matched);

// Replaces every match of the pattern `fromText` in the work text by the
// filled template `toText`, right to left; with separator 1 only matches
// that are whole words once the replacements to their right are made. Keeps
// the work text's capacity.
bool PatternRule(RuleContext& context);

}  // namespace tagmend
