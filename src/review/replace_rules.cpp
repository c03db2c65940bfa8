#include "review/replace_rules.h"

#include <string>

#include "support/text_utils.h"

namespace tagmend {

namespace {

// The blank and the punctuation 0x21-0x2F, 0x3A-0x40 and 0x7B-0x7F bound a
// word; letters, digits, control bytes, 0x5B-0x60 and bytes from 0x80 up do
// not, so accented letters count as letters.
bool IsDelimiter(unsigned char ch) {
  return (ch >= 0x20 && ch <= 0x2F) || (ch >= 0x3A && ch <= 0x40) ||
         (ch >= 0x7B && ch <= 0x7F);
}

// Replaces the `length` characters at 1-based `position` of the work text
// by `newText`, keeping the first kWorkTextCapacity characters.
void ReplaceSpan(ShortText& workText, int position, std::size_t length,
                 std::string_view newText) {
  workText.Mutable().replace(static_cast<std::size_t>(position) - 1, length,
                             newText);
  workText.Truncate(workText.capacity());
}

// Position of the first occurrence of `oldText` at 1-based `start` or later
// that stands as a whole word; -1 when there is none. After an occurrence
// that is not a word the search goes on one character after its start.
int FindWholeWord(std::string_view oldText, int start,
                  std::string_view workText) {
  const int oldLength = static_cast<int>(oldText.size());
  int position = StrPosFrom(oldText, start, workText);
  while (position > 0 && !DelimitedStr(workText, position, oldLength)) {
    position = StrPosFrom(oldText, position + 1, workText);
  }
  return position;
}

// Whole words: every occurrence that stands as a word, left to right. Each
// search starts one character after the last occurrence found, so the loop
// ends on any text.
bool ReplaceWholeWords(std::string_view newText, std::string_view oldText,
                       ShortText& workText) {
  bool changed = false;
  int position = 0;
  while ((position = FindWholeWord(oldText, position + 1, workText)) > 0) {
    ReplaceSpan(workText, position, oldText.size(), newText);
    changed = true;
  }
  return changed;
}

// Anywhere: ReplaceFirst until it replaces nothing, so that occurrences a
// replacement creates are replaced too (aa : a turns aaaa into a). A text
// that would grow forever ends at ReplaceFirst's guard once full. The one
// repetition that never ends is a new text equal to the old, which leaves the
// text as it is; the loop stops there. No longer cycle exists: a shorter new
// text shortens the text, a longer one lengthens it until it is full, and a
// replacement that keeps the length (a same-length new text, or a longer one
// cut at the capacity, which the guard allows only when it does not begin
// with the old) changes first the character at the first place where old and
// new differ, so every such step moves the text the same way in byte order
// and none comes back to an earlier text.
bool ReplaceAnywhere(std::string_view newText, std::string_view oldText,
                     ShortText& workText) {
  if (!ReplaceFirst(newText, oldText, workText)) {
    return false;
  }
  std::string previous;
  for (;;) {
    previous = workText.str();
    if (!ReplaceFirst(newText, oldText, workText)) {
      return true;
    }
    if (workText == previous) {
      return true;
    }
  }
}

}  // namespace

bool DelimitedStr(std::string_view text, int position, int length) {
  const long last = static_cast<long>(position) + length - 1;
  if (position < 1 || last > static_cast<long>(text.size())) {
    FatalError("DelimitedStr prog err.1");
  }
  const auto at = [text](long p) {
    return static_cast<unsigned char>(text[static_cast<std::size_t>(p) - 1]);
  };
  const bool leftBounded = position == 1 || IsDelimiter(at(position - 1));
  const bool rightBounded =
      last == static_cast<long>(text.size()) || IsDelimiter(at(last + 1));
  return leftBounded && rightBounded;
}

bool ApplyRuleToValue(Console& console, Rule rule, std::string& workValue,
                      bool& fieldChanged, RuleContext& context) {
  context.workText = workValue;  // cut to the work text's 127 characters
  if (!rule(context)) {
    return false;
  }
  fieldChanged = true;
  ProposeValue(console, workValue, context);
  return true;
}

bool ReplaceRule(RuleContext& context) {
  if (context.separator == 0) {
    return ReplaceAnywhere(context.toText, context.fromText, context.workText);
  }
  return ReplaceWholeWords(context.toText, context.fromText, context.workText);
}

bool SubstituteRule(RuleContext& context) {
  const std::string_view oldText = context.fromText;
  const std::string_view newText = context.toText;
  ShortText& workText = context.workText;
  const int position = FindWholeWord(oldText, 1, workText);
  if (position < 0) {
    return false;
  }
  // The closing quote goes with the dropped rest; put it back unless the new
  // text brings its own.
  const bool restoreQuote = !workText.empty() && workText.str().back() == '"' &&
                            (newText.empty() || newText.back() != '"');
  workText.Truncate(static_cast<std::size_t>(position) - 1);
  AppendStr(workText, newText);
  if (restoreQuote && workText.length() < kWorkTextCapacity) {
    AppendChar(workText, '"');
  }
  return true;
}

void TidyValue(ShortText& text) {
  SqueezeStr(text);
  ReplaceFirst("\"", "\" ", text);
  ReplaceFirst("\"", " \"", text);
  ReplaceFirst("\"?\"", "\"\"", text);
}

void ProposeValue(Console& console, std::string& workValue,
                  RuleContext& context) {
  context.anyProposal = true;
  TidyValue(context.workText);
  if (!context.silent) {
    console.WriteLine(" " + context.workText.str());
  }
  workValue = context.workText.str();
}

std::string RuleHeading(const ChangeEntry& entry) {
  std::string line = " '";
  line += entry.fromText;
  line += "' ";
  line += entry.separator == 1 ? '>' : ':';
  line += " '";
  line += entry.toText.value_or("");
  line += "'  (";
  line += SectionName(entry.kind).str();
  line += ")";
  return line;
}

}  // namespace tagmend
