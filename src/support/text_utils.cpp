#include "support/text_utils.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "support/squeeze.h"
#include "support/utf8.h"

namespace tagmend {

namespace {

// Only this many characters of a StrPosFrom pattern take part.
constexpr std::size_t kPatternCapacity = 31;

bool IsBlankOrTab(char ch) {
  return ch == ' ' || ch == '\t';
}

}  // namespace

int CharPosFrom(char ch, int start, std::string_view text) {
  if (start < 1 || text.empty() ||
      static_cast<std::size_t>(start) > text.size()) {
    return -1;
  }
  const std::size_t found = text.find(ch, static_cast<std::size_t>(start) - 1);
  return found == std::string_view::npos ? -1 : static_cast<int>(found) + 1;
}

int StrPosFrom(std::string_view pattern, int start, std::string_view text) {
  // A start equal to the length gives -1 as well: the search begins only
  // before the last character.
  if (pattern.empty() || text.empty() || start < 1 ||
      static_cast<std::size_t>(start) >= text.size()) {
    return -1;
  }
  pattern = pattern.substr(0, Utf8PrefixSize(pattern, kPatternCapacity));
  const std::size_t found =
      text.find(pattern, static_cast<std::size_t>(start) - 1);
  return found == std::string_view::npos ? -1 : static_cast<int>(found) + 1;
}

int LastCharPos(char ch, std::string_view text) {
  const std::size_t found = text.rfind(ch);
  return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
}

int CountChar(char ch, std::string_view text) {
  return static_cast<int>(std::count(text.begin(), text.end(), ch));
}

void AppendStr(ShortText& text, std::string_view tail) {
  if (text.full()) {
    return;
  }
  // Only whole characters of `tail` are taken.
  text.Mutable().append(Utf8Cut(tail, text.capacity() - text.length()));
}

void AppendChar(ShortText& text, char ch) {
  if (!text.full()) {
    text.Mutable().push_back(ch);
  }
}

void SetStrLength(ShortText& text, std::size_t length, char fill) {
  text.Mutable().resize(std::min(length, text.capacity()), fill);
}

ShortText SliceText(std::string_view source, long first, long last) {
  if (source.empty() || last < first) {
    return {};
  }
  const long lastOffset = static_cast<long>(source.size()) - 1;
  first = std::max(first, 0L);
  last = std::min(last, lastOffset);
  if (first > last) {
    return {};
  }
  // The ShortText constructor keeps the first 255 characters.
  return ShortText(source.substr(static_cast<std::size_t>(first),
                                 static_cast<std::size_t>(last - first) + 1));
}

std::optional<std::string> NewHeapStr(std::string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  return std::string(text);
}

void TrimLeadingBlanks(ShortText& text) {
  std::string& chars = text.Mutable();
  const std::size_t first = chars.find_first_not_of(' ');
  if (first == std::string::npos) {
    chars.clear();
  } else if (first > 0) {
    chars.erase(0, first);
  }
}

void TrimTrailingBlanks(ShortText& text) {
  std::string& chars = text.Mutable();
  const std::size_t last = chars.find_last_not_of(' ');
  chars.resize(last == std::string::npos ? 0 : last + 1);
}

void CollapseBlanks(ShortText& text) {
  std::string& chars = text.Mutable();
  const std::size_t firstPair = chars.find("  ");
  if (firstPair == std::string::npos) {
    return;
  }
  char* data = chars.data();
  std::size_t write = firstPair + 1;
  for (std::size_t read = firstPair + 1; read < chars.size(); ++read) {
    if (data[read] == ' ' && data[write - 1] == ' ') {
      continue;
    }
    data[write++] = data[read];
  }
  chars.resize(write);
}

bool IsSqueezed(std::string_view text) {
  return FirstToSqueeze(text.data(), text.size()) == text.size() &&
         (text.empty() || text.back() != ' ');
}

void SqueezeStr(ShortText& text) {
  SqueezeStr(text.Mutable());
}
void SqueezeStr(std::string& text) {
  text.resize(SqueezeInPlace(text.data(), text.size()));
}
void AppendSqueezed(std::string& out, std::string_view text) {
  AppendSqueezed(out, text, FirstToSqueeze(text.data(), text.size()));
}
void AppendSqueezed(std::string& out, std::string_view text,
                    std::size_t firstToSqueeze) {
  // Copied whole, then squeezed where it stands.
  const std::size_t start = out.size();
  out.append(text);
  if (firstToSqueeze < text.size() || (!text.empty() && text.back() == ' ')) {
    out.resize(start + SqueezeInPlaceFrom(out.data() + start, text.size(),
                                          firstToSqueeze));
  }
}

void UpperStr(ShortText& text) {
  UpperStr(text.Mutable());
}
void LowerStr(ShortText& text) {
  LowerStr(text.Mutable());
}
void UpperStr(std::string& text) {
  for (char& ch : text) {
    if (ch >= 'a' && ch <= 'z') {
      ch = static_cast<char>(ch - 'a' + 'A');
    }
  }
}
void LowerStr(std::string& text) {
  for (char& ch : text) {
    if (ch >= 'A' && ch <= 'Z') {
      ch = static_cast<char>(ch - 'A' + 'a');
    }
  }
}

void NormalizeReply(ShortText& text) {
  SqueezeStr(text);
  UpperStr(text);
}

bool ReplaceFirst(std::string_view newText, std::string_view oldText,
                  ShortText& text) {
  if (oldText.empty()) {
    return false;
  }
  std::string& chars = text.Mutable();
  const std::size_t found = chars.find(oldText);
  if (found == std::string::npos) {
    return false;
  }
  if (newText.size() == 1 && oldText.size() == 1) {
    chars[found] = newText.front();
    return true;
  }
  // A replacement that re-creates its own pattern at the front would make a
  // replace-all loop grow the text forever; once the text is full, stop it.
  if (text.full() && newText.size() >= oldText.size() &&
      newText.substr(0, oldText.size()) == oldText) {
    text.Assign("***programmer error***");
    return false;
  }
  chars.replace(found, oldText.size(), newText);
  text.CutToCapacity();
  return true;
}

ShortText WordOfStr(std::string_view text, int n) {
  if (text.empty() || n < 1) {
    return {};
  }
  // Words are the runs of characters other than blanks and tabs, which is
  // what the squeezed text splits into at its single blanks.
  int word = 0;
  std::size_t position = 0;
  const std::size_t size = text.size();
  while (position < size) {
    while (position < size && IsBlankOrTab(text[position])) {
      ++position;
    }
    if (position == size) {
      break;
    }
    const std::size_t begin = position;
    while (position < size && !IsBlankOrTab(text[position])) {
      ++position;
    }
    if (++word == n) {
      return ShortText(text.substr(begin, position - begin));
    }
  }
  return {};
}

std::int32_t StrToLong(std::string_view text) {
  std::size_t position = text.find_first_not_of(' ');
  if (position == std::string_view::npos) {
    return 0;
  }
  bool negative = false;
  if (text[position] == '+' || text[position] == '-') {
    negative = text[position] == '-';
    ++position;
  }
  int base = 10;
  if (position < text.size() && text[position] == '$') {
    base = 16;
    ++position;
  }
  // Digits only, to the end: the unsigned parse takes no second sign. The
  // magnitude may reach 2^31 for a negative number.
  const char* const end = text.data() + text.size();
  std::uint32_t magnitude = 0;
  const auto [stop, error] =
      std::from_chars(text.data() + position, end, magnitude, base);
  const std::uint32_t limit =
      static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) +
      (negative ? 1U : 0U);
  if (error != std::errc{} || stop != end || magnitude > limit) {
    return 0;
  }
  const std::int64_t value = magnitude;
  return static_cast<std::int32_t>(negative ? -value : value);
}

bool IsAllDigits(std::string_view text) {
  if (text.empty()) {
    return false;
  }
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

int CountWords(std::string_view text) {
  // A word is a run of characters other than blanks and tabs, which is what
  // squeezing leaves between single blanks.
  int words = 0;
  bool inWord = false;
  for (const char c : text) {
    const bool separator = c == ' ' || c == '\t';
    if (!separator && !inWord) {
      ++words;
    }
    inWord = !separator;
  }
  return words;
}

int CompareNoCase(std::string_view a, std::string_view b) {
  std::string left(a);
  std::string right(b);
  UpperStr(left);
  UpperStr(right);
  // std::string compares its bytes as unsigned, a prefix being the smaller.
  const int order = left.compare(right);
  return (order > 0) - (order < 0);
}

}  // namespace tagmend
