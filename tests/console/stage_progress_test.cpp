/*
 * Checks in real time when StageProgress draws its line on the error stream and when it wipes it,
 * comparing the whole stream after each step; the sleeps of 1100 ms get past the first second, in
 * which nothing is drawn.
 */
#include "console/stage_progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace tagmend {
namespace {

struct Streams {
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
};

TEST(StageProgress, ShowsAfterASecondOnATerminalAndClearsAtTheEnd) {
  Streams s;
  Console console(s.in, s.out, s.err, false, true);
  StageProgress progress(console, " Loading games...", 3u << 20, "MB");
  progress.Update(10, 1u << 20);
  EXPECT_EQ("", s.err.str()) << "nothing in the first second";
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  progress.Update(20, 2u << 20);
  EXPECT_EQ("\r Loading games... 20 games, 2 of 3 MB\x1b[K", s.err.str());
  progress.Update(25, 2u << 20);  // too soon to be drawn again
  progress.End();
  EXPECT_EQ(
      "\r Loading games... 20 games, 2 of 3 MB\x1b[K"
      "\r\x1b[K",
      s.err.str());
  EXPECT_EQ("", s.out.str());
}

TEST(StageProgress, WritesNothingWhenTheErrorStreamIsNoTerminal) {
  Streams s;
  Console console(s.in, s.out, s.err, true, false);
  {
    // The inner scope destroys the progress before the checks, so anything written on destruction
    // would show in them as well.
    StageProgress progress(console, " Writing games...", 10, "games");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    progress.Update(5, 5);
  }
  EXPECT_EQ("", s.err.str());
  EXPECT_EQ("", s.out.str());
}

}  // namespace
}  // namespace tagmend
