#include "games/refused_games.h"

#include <string_view>

namespace tagmend {

namespace {

// The length of the blank lines (blanks, tabs and line ends alone) at the
// start of `text`.
std::size_t LeadingBlankLines(std::string_view text) {
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      lineStart = i + 1;
    } else if (c != ' ' && c != '\t' && c != '\r') {
      return lineStart;
    }
  }
  return text.size();
}

}  // namespace

void RefusedGames::AfterRead(const LineSource& source, const ReaderState& state,
                             bool stored) {
  // The line left current belongs to the next call; at the end of the file
  // there is none, and everything read belongs to this one.
  const bool lineLeft = !state.currentLine.empty();
  const std::size_t end = state.endOfInput ? source.Size()
                          : lineLeft       ? source.LastLineStart()
                                           : source.Position();
  if (!stored) {
    // A call that went through blank lines alone refused nothing.
    if (Keep(source, begin_, end)) {
      ++count_;
    }
  } else if (state.endOfInput && lineLeft) {
    Keep(source, source.LastLineStart(), end);
  }
  begin_ = end;
}

bool RefusedGames::Keep(const LineSource& source, std::size_t begin,
                        std::size_t end) {
  const std::string_view text = source.Text(begin, end);
  const std::string_view kept = text.substr(LeadingBlankLines(text));
  text_.append(kept);
  return !kept.empty();
}

}  // namespace tagmend
