#pragma once

// Operations on short texts shared by every line-oriented part of Tagmend:
// searching from a position, counting, appending, blank handling, ASCII case,
// replacing the first occurrence, words and numbers. None writes to the
// console or ends the run. Positions are 1-based; out-of-range arguments give
// the neutral results stated per operation (-1, 0, an empty or unchanged
// text). A blank is code 32; SqueezeStr, IsSqueezed, WordOfStr and
// NormalizeReply also take every tab as a blank.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/short_text.h"

namespace tagmend {

// Position of the first `ch` at `start` or later; -1 when there is none, when
// `start` is below 1 or beyond the length, or when `text` is empty.
int CharPosFrom(char ch, int start, std::string_view text);

// Position of the first occurrence of `pattern` (its first 31 characters, as
// support/utf8.h counts them) at `start` or later; -1 when there is none,
// when `pattern` or `text` is empty, when `start` is below 1, or when `start`
// is not below the length of `text`.
int StrPosFrom(std::string_view pattern, int start, std::string_view text);

// Position of the last `ch`; 0 when there is none.
int LastCharPos(char ch, std::string_view text);

// Number of occurrences of `ch`.
int CountChar(char ch, std::string_view text);

// Appends `tail`, keeping at most the capacity of `text`.
void AppendStr(ShortText& text, std::string_view tail);

// Appends `ch`; a full text stays unchanged.
void AppendChar(ShortText& text, char ch);

// Sets the length to `length` (at most the capacity); new positions hold
// `fill`, blanks unless given.
void SetStrLength(ShortText& text, std::size_t length, char fill = ' ');

// The characters of `source` at 0-based offsets `first` to `last`, both
// included, at most 255 of them; empty when `last` is below `first`. The
// range is clipped to `source`.
ShortText SliceText(std::string_view source, long first, long last);

// A heap copy of `text`; absent when `text` is empty.
std::optional<std::string> NewHeapStr(std::string_view text);

// Blank handling. TrimLeadingBlanks, TrimTrailingBlanks and CollapseBlanks
// treat tabs as ordinary characters; the std::string forms serve texts that
// have no capacity, such as the reader's lines.
void TrimLeadingBlanks(ShortText& text);
void TrimTrailingBlanks(ShortText& text);
void CollapseBlanks(ShortText& text);
bool IsSqueezed(std::string_view text);
void SqueezeStr(ShortText& text);
void SqueezeStr(std::string& text);
// Appends `text` to `out` as SqueezeStr would leave it, in one pass; an
// already squeezed text is only scanned and copied.
void AppendSqueezed(std::string& out, std::string_view text);
// AppendSqueezed when the caller knows where squeezing starts, as
// LineSource::NextLine tells it: an already squeezed text is only copied.
// REQUIRES: `firstToSqueeze` == FirstToSqueeze(text.data(), text.size())
void AppendSqueezed(std::string& out, std::string_view text,
                    std::size_t firstToSqueeze);

// ASCII case: only a-z and A-Z change.
void UpperStr(ShortText& text);
void LowerStr(ShortText& text);
void UpperStr(std::string& text);
void LowerStr(std::string& text);

// SqueezeStr followed by UpperStr.
void NormalizeReply(ShortText& text);

// Replaces the first occurrence of `oldText` in `text` by `newText`; true
// when a replacement was made. A full `text` in which `newText` is at least
// as long as `oldText` and begins with it becomes "***programmer error***"
// and the result is false. A longer result is cut to the capacity.
bool ReplaceFirst(std::string_view newText, std::string_view oldText,
                  ShortText& text);

// The `n`-th word (1-based) of `text` as SqueezeStr would leave it; empty
// when there is no such word.
ShortText WordOfStr(std::string_view text, int n);

// The number `text` spells: leading blanks, an optional sign, decimal digits
// or "$" and hexadecimal digits, and nothing after; 0 otherwise, and for a
// decimal number outside the 32-bit signed range.
std::int32_t StrToLong(std::string_view text);

// True when `text` is one or more of the digits 0-9 and nothing else.
bool IsAllDigits(std::string_view text);

// The number of words: runs of characters other than blanks and tabs.
int CountWords(std::string_view text);

// -1, 0 or 1 as `a` orders before, equal to or after `b` once both are
// upper-cased (ASCII only); bytes compare unsigned, a prefix first.
int CompareNoCase(std::string_view a, std::string_view b);

}  // namespace tagmend
