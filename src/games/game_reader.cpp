#include "games/game_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "support/text_utils.h"

namespace tagmend {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kEventPrefix = "[Event ";
// The seven-tag roster after its Event tag, in the standard's order.
constexpr std::string_view kRosterPrefixes[] = {
    "[Site ", "[Date ", "[Round ", "[White ", "[Black ", "[Result "};
// The Result value keeps at most this many characters.
constexpr std::size_t kResultValueCapacity = 31;

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Whether `text` holds `part`, which is not empty: the character of `part`
// at `anchor` is looked for with memchr and the whole part compared around
// each one found, so an anchor that is rare in `text` makes the search
// about as fast as memchr.
bool ContainsAround(std::string_view text, std::string_view part,
                    std::size_t anchor) {
  if (part.size() > text.size()) {
    return false;
  }
  const std::size_t lastStart = text.size() - part.size();
  std::size_t start = 0;
  while (start <= lastStart) {
    const void* found = std::memchr(text.data() + start + anchor, part[anchor],
                                    lastStart - start + 1);
    if (found == nullptr) {
      return false;
    }
    start = static_cast<std::size_t>(static_cast<const char*>(found) -
                                     text.data()) -
            anchor;
    if (text.substr(start, part.size()) == part) {
      return true;
    }
    ++start;
  }
  return false;
}

// The offset in `value` of its first character that is rare in movetext,
// which is mostly move numbers, letters, dots and blanks: the "-" of "1-0",
// the "/" of "1/2-1/2". 0 when every character is common.
std::size_t RareCharacterOffset(std::string_view value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char ch = value[i];
    const bool common = (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') ||
                        (ch >= 'A' && ch <= 'Z') || ch == '.' || ch == ' ';
    if (!common) {
      return i;
    }
  }
  return 0;
}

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

// The number of brackets and double quotes in `text`. Counted without a
// branch per character, which the compiler can turn into vector code.
std::size_t CountTagMarks(std::string_view text) {
  std::size_t count = 0;
  for (const char ch : text) {
    count += static_cast<std::size_t>((ch == '[') | (ch == ']') | (ch == '"'));
  }
  return count;
}

// The verdict on the common tag line, in which the only brackets are the
// first and last character and the only double quotes are the one after
// the first blank and the one before the last character: such a line needs
// no repair, and the full scan would find exactly what is tested here.
// Absent for any other line.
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

// CheckTagLine on the characters of a line held in a larger text.
bool JudgeTagLine(Console& console, std::span<char> chars,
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
    return !Contains(line, "\" ");
  }
  // Bracket repairs touch neither quotes nor blanks.
  return !scan.quoteBlank;
}

enum class LineOutcome { TagLine, BlankLine, TextLine, Reported };

// One call of ReadGame: the game being read, over the run's reader state.
// The game's text and the current line share one buffer: the text so far,
// every line with its line end, then the current line from `lineStart_` on.
// A line is squeezed straight into the buffer and joins the game by gaining
// its line end, so it is copied once. The line read and not taken is handed
// back in the state's `currentLine` at the end.
class GameReading {
 public:
  GameReading(Console& console, LineSource& source, ReaderState& state,
              GameTable& games, std::string& text)
      : console_(console),
        source_(source),
        state_(state),
        games_(games),
        text_(text) {}

  void Read();

 private:
  void ReadGameText();
  std::string_view GameText() const {
    return std::string_view(text_).substr(0, lineStart_);
  }
  std::string_view CurrentLine() const {
    return std::string_view(text_).substr(lineStart_);
  }
  void ReadLine();
  void AppendLine();
  LineOutcome TakeNextLine(std::string_view prefix);
  bool FinishGame();
  void ReportGameError(std::string_view message);
  void TakeResultValue();
  bool LineHoldsResult() const;
  void StoreGame() { games_.AddGame(GameText()); }

  Console& console_;
  LineSource& source_;
  ReaderState& state_;
  GameTable& games_;
  std::string& text_;
  std::size_t lineStart_ = 0;     // where the current line begins in text_
  std::string resultValue_;       // the Result tag's value without its quotes
  std::size_t resultAnchor_ = 0;  // its character ContainsAround looks for
};

// Reads the next line, squeezed, as the current line, in place of the one
// there; counts it and sets `endOfInput` with the last line, as ReadLine.
void GameReading::ReadLine() {
  std::string_view line;
  source_.ReadLine(line);
  ++state_.lineNumber;
  text_.resize(lineStart_);
  AppendSqueezed(text_, line);
  if (source_.AtEnd()) {
    state_.endOfInput = true;
  }
}

// The current line and its line end join the game's text.
void GameReading::AppendLine() {
  text_.append(kLineEnd);
  lineStart_ = text_.size();
}

// Whether the current line holds the Result value. Movetext is full of the
// value's first character (a move number's digit), so the search steps
// from one of its rare characters to the next instead.
bool GameReading::LineHoldsResult() const {
  return !resultValue_.empty() &&
         ContainsAround(CurrentLine(), resultValue_, resultAnchor_);
}

// Adds the current line to the game and judges the next one: a tag line
// that begins with `prefix` (any tag when `prefix` is empty), a blank line
// or a line of movetext. Anything else has been reported.
LineOutcome GameReading::TakeNextLine(std::string_view prefix) {
  AppendLine();
  ReadLine();
  const std::string_view line = CurrentLine();
  if (line.empty()) {
    return LineOutcome::BlankLine;
  }
  if (line.front() != '[') {
    return LineOutcome::TextLine;
  }
  if (state_.endOfInput) {
    ReportGameError("Premature EOF");
    return LineOutcome::Reported;
  }
  if (!JudgeTagLine(console_, std::span<char>(text_).subspan(lineStart_),
                    state_.lineNumber)) {
    ReportGameError("Bad PGN");
    return LineOutcome::Reported;
  }
  if (prefix.empty() || line.starts_with(prefix)) {
    return LineOutcome::TagLine;
  }
  ReportGameError("Bad " + std::string(prefix) + "]");
  return LineOutcome::Reported;
}

// Called on a line that holds the result: the game ends with it when the
// file ends, or when a blank line or the next game's "[Event " line follows.
// Otherwise the result stood inside the movetext: nothing is stored, and the
// line read next (still in `currentLine`) goes on as movetext, so a later
// line with the result can still end the game. The file's last line goes on
// only when it holds the result itself; any other last line is left out and
// the game ends here.
bool GameReading::FinishGame() {
  AppendLine();
  if (state_.endOfInput) {
    StoreGame();
    return true;
  }
  ReadLine();
  if (state_.endOfInput) {
    const std::string_view line = CurrentLine();
    if (!line.empty() && !line.starts_with(kEventPrefix) && LineHoldsResult()) {
      return false;
    }
    StoreGame();
    return true;
  }
  if (!CurrentLine().empty() && !CurrentLine().starts_with(kEventPrefix)) {
    return false;
  }
  while (CurrentLine().empty()) {
    if (state_.endOfInput) {
      StoreGame();
      return true;
    }
    ReadLine();
  }
  StoreGame();
  return true;
}

// Shows the game so far and the lines up to the next "[Event " line, each as
// it stands, names the fault and waits. The skip leaves that "[Event " line
// in `currentLine`, and the next game starts from it.
void GameReading::ReportGameError(std::string_view message) {
  console_.BlankLine();
  console_.WriteLine(GameText());
  console_.Write(" ");
  console_.WriteLine(CurrentLine());
  const std::string errorLine(CurrentLine());
  const std::int64_t errorLineNumber = state_.lineNumber;

  // The first line is read before anything is tested, so a report at an
  // "[Event " line skips that game as well.
  std::string_view line;
  bool atGameStart;
  do {
    source_.ReadLine(line);
    ++state_.lineNumber;
    atGameStart = line.starts_with(kEventPrefix);
    if (!atGameStart) {
      console_.Write(" ");
      console_.WriteLine(line);
    }
  } while (!source_.AtEnd() && !atGameStart);
  text_.resize(lineStart_);
  text_.append(line);
  if (source_.AtEnd()) {
    state_.endOfInput = true;
  }

  console_.WriteLine(" ***Error noted at : " + std::string(message));
  console_.Write(" ");
  console_.WriteLine(errorLine);
  console_.WriteLine(" Game number " + std::to_string(state_.gameNumber));
  console_.WriteLine(" Line number " + std::to_string(errorLineNumber));
  console_.WriteLine(" Correct with QUORIN.exe");
  Pause(console_);
}

// The value of the Result tag line in `currentLine`: after its first double
// quote and before its closing quote and "]".
void GameReading::TakeResultValue() {
  const std::string_view line = CurrentLine();
  const std::size_t quote = line.find('"');
  if (quote == std::string::npos || line.size() < quote + 3) {
    FatalError("Logic #8626");
  }
  const std::size_t length = line.size() - 2 - (quote + 1);
  resultValue_.assign(
      line.substr(quote + 1, std::min(length, kResultValueCapacity)));
  resultAnchor_ = RareCharacterOffset(resultValue_);
}

// The line left current, which the next game starts from, goes back to the
// state; the buffer keeps only the text of the game.
void GameReading::Read() {
  text_.assign(state_.currentLine);
  lineStart_ = 0;
  ReadGameText();
  state_.currentLine.assign(CurrentLine());
  text_.resize(lineStart_);
}

void GameReading::ReadGameText() {
  if (CurrentLine().empty()) {
    do {
      ReadLine();
    } while (CurrentLine().empty() && !source_.AtEnd());
    if (state_.endOfInput) {
      return;
    }
  }
  ++state_.gameNumber;
  if (!CurrentLine().starts_with(kEventPrefix)) {
    ReportGameError("Odd game start");
    return;
  }
  // The Event line is judged and repaired like every other tag line; one
  // left as it stood by an error skip is squeezed first. The buffer holds
  // only this line yet.
  SqueezeStr(text_);
  if (!CheckTagLine(console_, text_, state_.lineNumber)) {
    ReportGameError("Bad PGN");
    return;
  }

  // A blank or movetext line inside the roster ends the game unreported; the
  // next game starts from it.
  for (const std::string_view prefix : kRosterPrefixes) {
    if (TakeNextLine(prefix) != LineOutcome::TagLine) {
      return;
    }
  }
  TakeResultValue();

  LineOutcome outcome;
  do {
    outcome = TakeNextLine({});
  } while (outcome == LineOutcome::TagLine && !state_.endOfInput);
  if (outcome == LineOutcome::Reported) {
    return;
  }

  if (outcome == LineOutcome::TextLine) {
    console_.BlankLine();
    console_.WriteLine(
        " adding missing blank line after last PGN header. Line:" +
        std::to_string(state_.lineNumber));
    text_.insert(lineStart_, kLineEnd);
    lineStart_ += kLineEnd.size();
  } else if (outcome == LineOutcome::BlankLine) {
    outcome = TakeNextLine({});
    if (outcome == LineOutcome::Reported) {
      return;
    }
    if (outcome != LineOutcome::TextLine) {
      ReportGameError("Expecting notation");
      return;
    }
  }

  // Movetext. A line that FinishGame declines is tested for the result again
  // before it joins the text.
  while (!state_.endOfInput) {
    if (LineHoldsResult()) {
      if (FinishGame()) {
        return;
      }
      continue;
    }
    const std::string_view line = CurrentLine();
    if (line.starts_with('[') && Contains(line, "\"]")) {
      ReportGameError("Expecting game end, found header");
      return;
    }
    if (TakeNextLine({}) == LineOutcome::Reported) {
      return;
    }
  }
  if (LineHoldsResult() && FinishGame()) {
    return;
  }
  ReportGameError("Premature end of file");
}

}  // namespace

bool CheckTagLine(Console& console, std::string& line,
                  std::int64_t lineNumber) {
  return JudgeTagLine(console, line, lineNumber);
}

void ReadGame(Console& console, LineSource& source, ReaderState& state,
              GameTable& games, std::string& gameTextBuffer) {
  GameReading(console, source, state, games, gameTextBuffer).Read();
}

}  // namespace tagmend
