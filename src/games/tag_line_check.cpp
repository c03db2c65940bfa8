#include "games/tag_line_check.h"

#include <algorithm>
#include <cstddef>

namespace tagmend {

namespace {

bool IsCapital(char ch) {
  return ch >= 'A' && ch <= 'Z';
}

// A blank line, the repair message with the line number, then the repaired
// line after one blank.
void AnnounceRepair(Console& console, std::string_view message,
                    std::int64_t lineNumber, std::string_view line) {
  console.BlankLine();
  console.WriteLine(std::string(message) + std::to_string(lineNumber));
  console.Write(" ");
  console.WriteLine(line);
}

// What CheckTagLine needs to know of a line, gathered in one pass.
struct TagLineScan {
  std::size_t firstBlank = std::string::npos;
  std::size_t openBrackets = 0;
  std::size_t closeBrackets = 0;
  std::size_t quotes = 0;
  bool quoteBracket = false;       // holds "]
  bool blankQuoteBracket = false;  // holds a blank, " and ]
  bool quoteBlank = false;         // holds " and a blank
};

TagLineScan ScanTagLine(std::string_view line) {
  TagLineScan scan;
  // The two characters before the current one; a NUL before the first
  // matches nothing looked for.
  char before = '\0';
  char previous = '\0';
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    switch (ch) {
      case '[':
        ++scan.openBrackets;
        break;
      case ']':
        ++scan.closeBrackets;
        if (previous == '"') {
          scan.quoteBracket = true;
          scan.blankQuoteBracket = scan.blankQuoteBracket || before == ' ';
        }
        break;
      case '"':
        ++scan.quotes;
        break;
      case ' ':
        if (scan.firstBlank == std::string::npos) {
          scan.firstBlank = i;
        }
        scan.quoteBlank = scan.quoteBlank || previous == '"';
        break;
      default:
        break;
    }
    before = previous;
    previous = ch;
  }
  return scan;
}

// The number of brackets and double quotes in `text`.
std::size_t CountTagMarks(std::string_view text) {
  std::size_t count = 0;
  for (const char ch : text) {
    count += static_cast<std::size_t>((ch == '[') | (ch == ']') | (ch == '"'));
  }
  return count;
}

}  // namespace

// On a plain line the full scan would find exactly what is tested here.
std::optional<bool> JudgePlainTagLine(std::string_view line) {
  if (line.size() < 4 || line.front() != '[' || line.back() != ']' ||
      line[line.size() - 2] != '"') {
    return std::nullopt;
  }
  const std::size_t firstBlank = line.find(' ');
  const std::size_t closingQuote = line.size() - 2;
  if (firstBlank == std::string_view::npos || firstBlank + 1 >= closingQuote ||
      line[firstBlank + 1] != '"' ||
      CountTagMarks(line.substr(1, line.size() - 2)) != 2) {
    return std::nullopt;
  }
  // Good unless the name begins with no capital, a blank follows the
  // opening quote or a blank precedes the closing quote and "]".
  return IsCapital(line[1]) && line[firstBlank + 2] != ' ' &&
         line[closingQuote - 1] != ' ';
}

bool CheckTagLine(Console& console, std::span<char> chars,
                  std::int64_t lineNumber) {
  const std::string_view line(chars.data(), chars.size());
  if (const std::optional<bool> plain = JudgePlainTagLine(line)) {
    return *plain;
  }
  const TagLineScan scan = ScanTagLine(line);
  if (line.size() < 2 || line.front() != '[' || line.back() != ']' ||
      !IsCapital(line[1]) || scan.blankQuoteBracket || !scan.quoteBracket) {
    return false;
  }
  // The tag name holds no blank, and one blank separates it from the value:
  // the first blank is the one before a double quote.
  if (scan.firstBlank == std::string::npos ||
      scan.firstBlank + 1 >= line.size() || line[scan.firstBlank + 1] != '"') {
    return false;
  }

  if (scan.openBrackets > 1) {
    std::replace(chars.begin() + 1, chars.end(), '[', '{');
    AnnounceRepair(console,
                   " embedded bracket changed to { at Line:", lineNumber, line);
  }
  if (scan.closeBrackets > 1) {
    std::replace(chars.begin(), chars.end() - 1, ']', '}');
    AnnounceRepair(console,
                   " embedded bracket changed to } at Line:", lineNumber, line);
  }
  if (scan.quotes < 2) {
    FatalError("Logic #7364");
  }
  if (scan.quotes > 2) {
    const std::size_t first = line.find('"');
    const std::size_t last = line.rfind('"');
    std::replace(chars.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                 chars.begin() + static_cast<std::ptrdiff_t>(last), '"', '\'');
    AnnounceRepair(console, " embedded quote changed to single quote at Line:",
                   lineNumber, line);
    // The repair may have taken the quote of a quote and blank pair.
    return line.find("\" ") == std::string_view::npos;
  }
  // Bracket repairs touch neither quotes nor blanks.
  return !scan.quoteBlank;
}

bool CheckTagLine(Console& console, std::string& line,
                  std::int64_t lineNumber) {
  return CheckTagLine(console, std::span<char>(line), lineNumber);
}

}  // namespace tagmend
