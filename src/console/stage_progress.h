#pragma once

// How far a long stage has come, shown on the error stream while it runs:
// once the stage has run about a second, and only when the error stream is
// a terminal, one line such as " Loading games... 120000 games, 310 of
// 881 MB" is written over itself as the stage goes on, at most a few times
// a second, and cleared when the stage ends. Standard output never sees it.

#include <chrono>
#include <cstddef>
#include <string>

#include "console/console.h"

namespace tagmend {

class StageProgress {
 public:
  // `stage` opens the line; `total` is what the stage goes through, in
  // `unit`: "MB" counts bytes, shown in megabytes after the games done so
  // far; any other unit is shown as it is counted (" 12 of 50 games").
  StageProgress(Console& console, std::string stage, std::size_t total,
                std::string unit);
  ~StageProgress() { End(); }
  StageProgress(const StageProgress&) = delete;
  StageProgress& operator=(const StageProgress&) = delete;

  // `games` done so far and `done` of the total. Cheap enough to be called
  // after every few thousand games.
  void Update(std::size_t games, std::size_t done);
  // Clears the line, if one was shown.
  void End();

 private:
  Console& console_;
  std::string stage_;
  std::size_t total_;
  std::string unit_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point shown_;
  bool showing_ = false;
};

}  // namespace tagmend
