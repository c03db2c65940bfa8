#include "review/replace_rules.h"

#include <algorithm>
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

// The work text of one Replace together with which of its characters the
// Replace inserted. An occurrence of the old text made only of inserted
// characters is never replaced, so a new text that holds the old text (or
// new texts that together make it) cannot feed on itself; an occurrence
// that takes at least one character of the value as it stood is replaced.
// Every replacement turns at least one character of that value into an
// inserted one, so a Replace makes at most as many replacements as the
// value has characters.
class InsertionMarks {
 public:
  explicit InsertionMarks(ShortText& workText) : workText_(workText) {}

  // Whether the `length` characters at 1-based `position` reach into the
  // value as it stood.
  bool ReachesValue(int position, std::size_t length) const {
    if (inserted_.empty()) {
      return true;
    }
    const auto first = inserted_.begin() + (position - 1);
    return std::find(first, first + static_cast<std::ptrdiff_t>(length),
                     char{0}) != first + static_cast<std::ptrdiff_t>(length);
  }

  // Replaces the `length` characters at 1-based `position` by `newText`,
  // marks those of `newText` as inserted, and cuts the text back to its
  // capacity.
  void Replace(int position, std::size_t length, std::string_view newText) {
    if (inserted_.empty()) {
      inserted_.assign(workText_.length(), char{0});
    }
    const auto at = static_cast<std::size_t>(position) - 1;
    workText_.Mutable().replace(at, length, newText);
    inserted_.replace(at, length, newText.size(), char{1});
    workText_.CutToCapacity();
    inserted_.resize(workText_.length());
  }

 private:
  ShortText& workText_;
  std::string inserted_;  // per character: 1 when inserted; empty at first
};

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
// search starts one character after the last occurrence found; one that
// lies in the text just inserted is passed over.
bool ReplaceWholeWords(std::string_view newText, std::string_view oldText,
                       ShortText& workText) {
  InsertionMarks marks(workText);
  bool changed = false;
  int position = 0;
  while ((position = FindWholeWord(oldText, position + 1, workText)) > 0) {
    if (marks.ReachesValue(position, oldText.size())) {
      marks.Replace(position, oldText.size(), newText);
      changed = true;
    }
  }
  return changed;
}

// The first occurrence of `oldText` in the work text that reaches into the
// value as it stood, replaced as ReplaceFirst replaces: a one-character
// text by overwriting; a full work text in which `newText` is at least as
// long as `oldText` and begins with it becomes "***programmer error***"
// with the result false; otherwise the result is cut to the capacity. False
// when there is no such occurrence.
bool ReplaceFirstOfValue(std::string_view newText, std::string_view oldText,
                         ShortText& workText, InsertionMarks& marks) {
  const std::string& chars = workText.str();
  std::size_t found = chars.find(oldText);
  while (found != std::string::npos &&
         !marks.ReachesValue(static_cast<int>(found) + 1, oldText.size())) {
    found = chars.find(oldText, found + 1);
  }
  if (found == std::string::npos) {
    return false;
  }
  if (workText.full() && !(newText.size() == 1 && oldText.size() == 1) &&
      newText.size() >= oldText.size() &&
      newText.substr(0, oldText.size()) == oldText) {
    workText.Assign("***programmer error***");
    return false;
  }
  marks.Replace(static_cast<int>(found) + 1, oldText.size(), newText);
  return true;
}

// Anywhere: the first occurrence, searching from the start, until none is
// left, so that occurrences a replacement creates with the value's own
// characters are replaced too (aa : a turns aaaa into a). The guard of a
// full work text keeps the designed end of a value that grows to it.
bool ReplaceAnywhere(std::string_view newText, std::string_view oldText,
                     ShortText& workText) {
  if (oldText.empty()) {
    return false;
  }
  InsertionMarks marks(workText);
  if (!ReplaceFirstOfValue(newText, oldText, workText, marks)) {
    return false;
  }
  while (ReplaceFirstOfValue(newText, oldText, workText, marks)) {
  }
  return true;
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

std::size_t WorkTextCapacity(std::size_t valueLength) {
  return valueLength <= kWorkTextCapacity ? kWorkTextCapacity
                                          : valueLength + kWorkTextCapacity;
}

bool ApplyRuleToValue(Console& console, Rule rule, std::string& workValue,
                      bool& fieldChanged, RuleContext& context) {
  context.workText.Reset(workValue, WorkTextCapacity(workValue.size()));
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
  if (restoreQuote && !workText.full()) {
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
