#include "review/mask_patterns.h"

#include <algorithm>
#include <string>

#include "support/text_utils.h"
#include "support/utf8.h"

namespace tagmend {

namespace {

constexpr std::size_t kMaskCapacity = 31;

// The byte length of the first kMaskCapacity characters of `exact`.
std::size_t MaskCut(std::string_view exact) {
  return Utf8PrefixSize(exact, kMaskCapacity);
}

bool IsDigit(unsigned char ch) {
  return ch >= '0' && ch <= '9';
}
bool IsCapital(unsigned char ch) {
  return ch >= 'A' && ch <= 'Z';
}
bool IsSmall(unsigned char ch) {
  return ch >= 'a' && ch <= 'z';
}

// The template placeholders: 'A' a capital, 'a' a small letter, 'n' a digit.
bool IsPlaceholder(char ch) {
  return ch == 'A' || ch == 'a' || ch == 'n';
}

bool FitsPlaceholder(char placeholder, unsigned char ch) {
  switch (placeholder) {
    case 'A':
      return IsCapital(ch);
    case 'a':
      return IsSmall(ch);
    default:
      return IsDigit(ch);
  }
}

}  // namespace

bool MatchMaskAt(std::string_view mask, std::string_view exact,
                 std::string_view text, int start) {
  for (std::size_t i = 0; i < mask.size(); ++i) {
    const std::size_t at = static_cast<std::size_t>(start) - 1 + i;
    if (start < 1 || at >= text.size()) {
      return false;
    }
    const unsigned char ch = static_cast<unsigned char>(text[at]);
    bool fits = false;
    switch (mask[i]) {
      case 'N':
      case 'n':
        fits = IsDigit(ch);
        break;
      case 'A':
        fits = IsCapital(ch);
        break;
      case 'a':
        fits = IsSmall(ch);
        break;
      case 'X':
      case 'x':
        fits = IsDigit(ch) || IsCapital(ch) || IsSmall(ch);
        break;
      case 'E':
      case 'e':
        fits = i < exact.size() && text[at] == exact[i];
        break;
      case '?':
        fits = true;
        break;
      default:
        FatalError("Bad Mask");
    }
    if (!fits) {
      return false;
    }
  }
  return true;
}

bool FindMaskMatches(std::string_view mask, std::string_view exact,
                     std::string_view text, MatchPositions& positions) {
  const std::size_t cut = MaskCut(exact);
  mask = mask.substr(0, std::max(cut, kMaskCapacity));
  exact = exact.substr(0, cut);
  if (mask.size() != exact.size()) {
    FatalError("Pattern does not match mask");
  }
  positions.Reset(text.size());
  const std::size_t maskLength = mask.size();
  if (maskLength == 0 || maskLength > text.size()) {
    return false;
  }
  // A match at `start` needs the anchor, the exact character under the
  // first capital 'E', at start + anchorOffset. When there is no anchor
  // character at or after that place, no later start can match either, and
  // the starts before the next one cannot match: the scan jumps there. The
  // matches are those of testing every start.
  const std::size_t anchorOffset = mask.find('E');
  const std::size_t lastStart = text.size() - maskLength + 1;
  bool found = false;
  std::size_t start = 1;
  while (start <= lastStart) {
    if (anchorOffset != std::string_view::npos) {
      const std::size_t anchor =
          text.find(exact[anchorOffset], start - 1 + anchorOffset);
      if (anchor == std::string_view::npos) {
        break;
      }
      start = anchor - anchorOffset + 1;
      if (start > lastStart) {
        break;
      }
    }
    if (MatchMaskAt(mask, exact, text, static_cast<int>(start))) {
      positions.set(start);
      found = true;
      start += maskLength;  // matches never overlap
    } else {
      ++start;
    }
  }
  return found;
}

PatternMask BuildPatternMask(std::string_view pattern) {
  pattern = pattern.substr(0, MaskCut(pattern));
  std::string mask(pattern.size(), 'E');
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    switch (pattern[i]) {
      case 'n':
      case 'N':
        mask[i] = 'N';
        break;
      case 'A':
      case 'a':
        mask[i] = pattern[i];
        break;
      default:
        break;
    }
  }
  PatternMask result;
  result.mask = mask;
  result.exact = pattern;
  return result;
}

ShortText FillTemplate(std::string_view templateText,
                       std::string_view matched) {
  std::string filled(templateText);
  std::size_t next = 0;  // 0-based: the first matched character not taken
  for (char& ch : filled) {
    if (!IsPlaceholder(ch)) {
      continue;
    }
    const char placeholder = ch;
    while (next < matched.size() &&
           !FitsPlaceholder(placeholder,
                            static_cast<unsigned char>(matched[next]))) {
      ++next;
    }
    if (next == matched.size()) {
      break;  // the rest of the template stays as written
    }
    ch = matched[next++];
  }
  return ShortText(filled);
}

bool PatternRule(RuleContext& context) {
  const PatternMask pattern = BuildPatternMask(context.fromText);
  ShortText& workText = context.workText;
  MatchPositions positions;
  if (!FindMaskMatches(pattern.mask, pattern.exact, workText, positions)) {
    return false;
  }
  // Right to left, so that every replacement leaves the matches still to be
  // handled where they were found.
  const std::size_t length = pattern.mask.length();
  bool changed = false;
  for (std::size_t p = workText.length(); p >= 1; --p) {
    if (!positions.test(p)) {
      continue;
    }
    const ShortText matched(workText.view().substr(p - 1, length));
    if (context.separator == 0 ||
        DelimitedStr(workText, static_cast<int>(p),
                     static_cast<int>(matched.length()))) {
      const ShortText replacement = FillTemplate(context.toText, matched);
      workText.Mutable().replace(p - 1, matched.length(), replacement.view());
      workText.CutToCapacity();
      changed = true;
    }
  }
  return changed;
}

}  // namespace tagmend
