#include "games/game_reader.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "games/result_search.h"
#include "games/tag_line_check.h"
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

enum class LineOutcome { TagLine, BlankLine, TextLine, Reported };

// One call of ReadGame: the game being read, over the run's reader state.
// The game's text and the current line share one buffer: the text so far,
// every line with its line end, then the current line from `lineStart_` on.
// A line is squeezed straight into the buffer and joins the game by gaining
// its line end, so it is copied once. The line read and not taken is handed
// back in the state's `currentLine` at the end.
//
// A game is read in phases, in order: its start, the tag roster, the further
// tags, the blank line after the tags, the movetext and the end of the file.
// Each phase gives true when the game goes on to the next one, and false
// when the game has ended in it: stored, reported, or left unreported for
// the next game to start from. Everything a phase uses comes in through the
// constructor, so the phases read any source into any table.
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
  bool StartGame();
  bool ReadTagRoster();
  LineOutcome ReadFurtherTags();
  bool TakeBlankLineAfterTags(LineOutcome lastTag);
  bool ReadMovetext();
  void EndAtEndOfFile();

  std::string_view GameText() const {
    return std::string_view(text_).substr(0, lineStart_);
  }
  std::string_view CurrentLine() const {
    return std::string_view(text_).substr(lineStart_);
  }
  void ReadLineIntoText();
  void AppendLine();
  LineOutcome TakeNextLine(std::string_view prefix);
  bool FinishGame();
  void ReportGameError(std::string_view message);
  void TakeResultValue();
  bool LineHoldsResult() const { return result_.FoundIn(CurrentLine()); }
  void StoreGame();

  Console& console_;
  LineSource& source_;
  ReaderState& state_;
  GameTable& games_;
  std::string& text_;
  std::size_t lineStart_ = 0;   // where the current line begins in text_
  std::size_t lineOffset_ = 0;  // where it begins in the source's bytes
  std::size_t gameOffset_ = 0;  // where the game's first line begins there
  ResultSearch result_;         // the Result tag's value without its quotes
};

// The line left current, which the next game starts from, goes back to the
// state; the buffer keeps only the text of the game.
void GameReading::Read() {
  text_.assign(state_.currentLine);
  lineStart_ = 0;
  lineOffset_ = state_.currentLineOffset;
  ReadGameText();
  state_.currentLine.assign(CurrentLine());
  state_.currentLineOffset = lineOffset_;
  text_.resize(lineStart_);
}

void GameReading::ReadGameText() {
  if (!StartGame() || !ReadTagRoster()) {
    return;
  }
  const LineOutcome lastTag = ReadFurtherTags();
  if (!TakeBlankLineAfterTags(lastTag) || !ReadMovetext()) {
    return;
  }
  EndAtEndOfFile();
}

// Start: the first non-blank line, counted as a game start, must be a good
// "[Event " tag line. False without a count when the search for it reaches
// the end of the file; a last line found there is not looked at.
bool GameReading::StartGame() {
  if (CurrentLine().empty()) {
    // ReadNonBlankLine, into the buffer.
    do {
      ReadLineIntoText();
    } while (CurrentLine().empty() && !source_.AtEnd());
    if (state_.endOfInput) {
      return false;
    }
  }
  ++state_.gameNumber;
  gameOffset_ = lineOffset_;
  if (!CurrentLine().starts_with(kEventPrefix)) {
    ReportGameError("Odd game start");
    return false;
  }
  // The Event line is judged and repaired like every other tag line; one
  // left as it stood by an error skip is squeezed first. The buffer holds
  // only this line yet.
  SqueezeStr(text_);
  if (!CheckTagLine(console_, text_, state_.lineNumber)) {
    ReportGameError("Bad PGN");
    return false;
  }
  return true;
}

// Tag roster: the six tags after the Event tag, each in its place, then the
// Result value taken from the last. A blank or movetext line inside the
// roster ends the game unreported; the next game starts from it.
bool GameReading::ReadTagRoster() {
  for (const std::string_view prefix : kRosterPrefixes) {
    if (TakeNextLine(prefix) != LineOutcome::TagLine) {
      return false;
    }
  }
  TakeResultValue();
  return true;
}

// Further tags: any tag lines after the roster. Gives the outcome of the
// first line that is not one.
LineOutcome GameReading::ReadFurtherTags() {
  LineOutcome outcome;
  do {
    outcome = TakeNextLine({});
  } while (outcome == LineOutcome::TagLine && !state_.endOfInput);
  return outcome;
}

// Blank line after the tags: the one blank line that must follow `lastTag`
// (the outcome that ended the further tags) is taken, or added and
// announced when the movetext follows the tags directly.
bool GameReading::TakeBlankLineAfterTags(LineOutcome lastTag) {
  switch (lastTag) {
    case LineOutcome::Reported:
      return false;
    case LineOutcome::TextLine:
      console_.BlankLine();
      console_.WriteLine(
          " adding missing blank line after last PGN header. Line:" +
          std::to_string(state_.lineNumber));
      text_.insert(lineStart_, kLineEnd);
      lineStart_ += kLineEnd.size();
      return true;
    case LineOutcome::BlankLine: {
      const LineOutcome outcome = TakeNextLine({});
      if (outcome == LineOutcome::Reported) {
        return false;
      }
      if (outcome != LineOutcome::TextLine) {
        ReportGameError("Expecting notation");
        return false;
      }
      return true;
    }
    case LineOutcome::TagLine:
      // Not given: TakeNextLine reports a tag line that is the file's last.
      // Were it given, the movetext phase would find the file ended.
      return true;
  }
  return true;
}

// Movetext: lines up to the one that holds the result and ends the game. A
// line that FinishGame declines is tested for the result again before it
// joins the text. True when the file ended first.
bool GameReading::ReadMovetext() {
  while (!state_.endOfInput) {
    if (LineHoldsResult()) {
      if (FinishGame()) {
        return false;
      }
      continue;
    }
    const std::string_view line = CurrentLine();
    if (line.starts_with('[') && line.find("\"]") != std::string_view::npos) {
      ReportGameError("Expecting game end, found header");
      return false;
    }
    if (TakeNextLine({}) == LineOutcome::Reported) {
      return false;
    }
  }
  return true;
}

// End of file: the file's last line ends the game when it holds the result.
void GameReading::EndAtEndOfFile() {
  if (LineHoldsResult() && FinishGame()) {
    return;
  }
  ReportGameError("Premature end of file");
}

// ReadLine into the buffer: reads the next line, squeezed, as the current
// line in place of the one there; counts it and sets `endOfInput` with the
// last line.
void GameReading::ReadLineIntoText() {
  std::string_view line;
  std::size_t firstToSqueeze;
  source_.NextLine(line, firstToSqueeze);
  ++state_.lineNumber;
  lineOffset_ = source_.lineStart();
  text_.resize(lineStart_);
  AppendSqueezed(text_, line, firstToSqueeze);
  if (source_.AtEnd()) {
    state_.endOfInput = true;
  }
}

// The current line and its line end join the game's text.
void GameReading::AppendLine() {
  text_.append(kLineEnd);
  lineStart_ = text_.size();
}

// Adds the current line to the game and judges the next one: a tag line
// that begins with `prefix` (any tag when `prefix` is empty), a blank line
// or a line of movetext. Anything else has been reported.
LineOutcome GameReading::TakeNextLine(std::string_view prefix) {
  AppendLine();
  ReadLineIntoText();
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
  if (!CheckTagLine(console_, std::span<char>(text_).subspan(lineStart_),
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
  ReadLineIntoText();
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
    ReadLineIntoText();
  }
  StoreGame();
  return true;
}

// Adds the game to the table. A text that repeats the source byte for byte
// (lines already squeezed, CR LF line ends, nothing repaired) is kept where
// it stands in the source's bytes rather than copied.
void GameReading::StoreGame() {
  const std::string_view text = GameText();
  const std::string_view bytes = source_.Bytes();
  if (gameOffset_ <= bytes.size() &&
      bytes.substr(gameOffset_, text.size()) == text) {
    games_.AddGameInPlace(source_.WritableBytes() + gameOffset_, text.size(),
                          source_.Owner(), bytes);
    return;
  }
  games_.AddGame(text);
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
    source_.NextLine(line);
    ++state_.lineNumber;
    atGameStart = line.starts_with(kEventPrefix);
    if (!atGameStart) {
      console_.Write(" ");
      console_.WriteLine(line);
    }
  } while (!source_.AtEnd() && !atGameStart);
  lineOffset_ = source_.lineStart();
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
  result_.SetValue(
      line.substr(quote + 1, std::min(length, kResultValueCapacity)));
}

}  // namespace

void ReadGame(Console& console, LineSource& source, ReaderState& state,
              GameTable& games, std::string& gameTextBuffer) {
  GameReading(console, source, state, games, gameTextBuffer).Read();
}

}  // namespace tagmend
