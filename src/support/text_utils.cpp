#include "support/text_utils.h"

// Placeholder bodies; the full implementation replaces them.
namespace tagmend {
int CharPosFrom(char, int, std::string_view) { return -1; }
int StrPosFrom(std::string_view, int, std::string_view) { return -1; }
int LastCharPos(char, std::string_view) { return 0; }
int CountChar(char, std::string_view) { return 0; }
void AppendStr(ShortText& text, std::string_view tail) {
  text.Assign(text.str() + std::string(tail));
}
void AppendChar(ShortText& text, char ch) { AppendStr(text, std::string(1, ch)); }
void SetStrLength(ShortText&, std::size_t) {}
ShortText SliceText(std::string_view, long, long) { return {}; }
std::optional<std::string> NewHeapStr(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return std::string(text);
}
void TrimLeadingBlanks(ShortText&) {}
void TrimTrailingBlanks(ShortText&) {}
void CollapseBlanks(ShortText&) {}
bool IsSqueezed(std::string_view) { return true; }
void SqueezeStr(ShortText&) {}
void SqueezeStr(std::string&) {}
void UpperStr(ShortText&) {}
void LowerStr(ShortText&) {}
void UpperStr(std::string&) {}
void LowerStr(std::string&) {}
void NormalizeReply(ShortText&) {}
bool ReplaceFirst(std::string_view, std::string_view, ShortText&) { return false; }
ShortText WordOfStr(std::string_view, int) { return {}; }
std::int32_t StrToLong(std::string_view) { return 0; }
}  // namespace tagmend
