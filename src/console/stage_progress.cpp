/*
 * Limits how often a stage's progress line is redrawn, so that Update can be called often at
 * little cost. Update measures time on the steady clock and draws through the Console, and End
 * clears the line only if one was drawn.
 */
#include "console/stage_progress.h"

#include <utility>

namespace tagmend {

namespace {

constexpr auto kQuietTime = std::chrono::seconds(1);
constexpr auto kRedrawTime = std::chrono::milliseconds(200);

}  // namespace

StageProgress::StageProgress(Console& console, std::string stage,
                             std::size_t total, std::string unit)
    : console_(console),
      stage_(std::move(stage)),
      total_(total),
      unit_(std::move(unit)),
      start_(std::chrono::steady_clock::now()),
      shown_(start_) {}

void StageProgress::Update(std::size_t games, std::size_t done) {
  if (!console_.errorIsTerminal()) {
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  // The redraw limit applies only once a line shows, so the first one appears at the first call
  // after a full second.
  if (now - start_ < kQuietTime || (showing_ && now - shown_ < kRedrawTime)) {
    return;
  }
  std::string line = stage_ + " ";
  if (unit_ == "MB") {
    // Shifting by 20 divides by 1048576 and rounds down: 325058560 bytes show as 310.
    line += std::to_string(games) + " games, " + std::to_string(done >> 20) +
            " of " + std::to_string(total_ >> 20) + " MB";
  } else {
    line +=
        std::to_string(done) + " of " + std::to_string(total_) + " " + unit_;
  }
  console_.ShowProgress(line);
  showing_ = true;
  shown_ = now;
}

void StageProgress::End() {
  if (showing_) {
    console_.ClearProgress();
    showing_ = false;
  }
}

}  // namespace tagmend
