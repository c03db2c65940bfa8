#pragma once

// The source text of the games the reader refuses, kept so that a run can
// write it out and lose nothing of the collection: every refused game as it
// stood in the source (its lines as read, line ends included), in source
// order. The reader itself keeps no text of a refused game; this follows
// its calls from outside, by the offsets of the lines it has read.

#include <cstddef>
#include <string>

#include "games/line_readers.h"
#include "support/line_source.h"

namespace tagmend {

class RefusedGames {
 public:
  // Starts where the reading of `source` starts.
  explicit RefusedGames(const LineSource& source) : begin_(source.Position()) {}

  // Called after each ReadGame on `source` with whether that call stored a
  // game. The text the call went through, from where the last one stopped
  // to the line it left in `currentLine` (or to the end of the file), is
  // kept when no game was stored; the blank lines before a game are not
  // part of it. A last line of the file that the reader left out after a
  // stored game is kept as well.
  void AfterRead(const LineSource& source, const ReaderState& state,
                 bool stored);

  // The games refused so far.
  std::size_t count() const { return count_; }
  // Their text, one after the other.
  const std::string& text() const { return text_; }

 private:
  // Keeps the text from `begin` to `end` without its leading blank lines;
  // false when nothing else was there.
  bool Keep(const LineSource& source, std::size_t begin, std::size_t end);

  std::size_t begin_;  // where the text of the next ReadGame call begins
  std::size_t count_ = 0;
  std::string text_;
};

}  // namespace tagmend
