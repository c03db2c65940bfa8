#include "games/game_reader_parts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "games/game_reader.h"
#include "games/game_table.h"
#include "support/line_source.h"
#include "test_support.h"

namespace tagmend {
namespace {

using testing::ConsoleHarness;

// What a reading of a whole source leaves: the console output, every game
// with its load number, the reader state and whether the first game read
// ended the input.
struct Reading {
  std::string output;
  std::vector<std::string> games;
  std::int64_t lineNumber = 0;
  std::int64_t gameNumber = 0;
  std::string currentLine;
  bool endOfInput = false;
  bool firstEnded = false;
  int exitCode = -1;
};

void Collect(Reading& reading, ConsoleHarness& h, const GameTable& games,
             const ReaderState& state) {
  reading.output = h.Output();
  for (std::size_t i = 1; i <= games.gameCount(); ++i) {
    reading.games.push_back(std::to_string(games.At(i).loadNumber) + ":" +
                            std::string(games.At(i).text()));
  }
  reading.lineNumber = state.lineNumber;
  reading.gameNumber = state.gameNumber;
  reading.currentLine = state.currentLine;
  reading.endOfInput = state.endOfInput;
}

// The single-thread reading: ReadGame until the input ends. `typed`
// answers the pauses.
Reading ReadOneByOne(const std::string& text, const std::string& typed) {
  ConsoleHarness h(typed);
  LineSource source = LineSource::FromText(text);
  ReaderState state;
  GameTable games;
  std::string buffer;
  Reading reading;
  reading.exitCode = testing::ExitCodeOf(h, [&] {
    ReadGame(h.console, source, state, games, buffer);
    reading.firstEnded = state.endOfInput;
    while (!state.endOfInput) {
      ReadGame(h.console, source, state, games, buffer);
    }
  });
  Collect(reading, h, games, state);
  return reading;
}

Reading ReadInParts(const std::string& text, const std::string& typed,
                    std::size_t partBytes) {
  ConsoleHarness h(typed);
  LineSource source = LineSource::FromText(text);
  ReaderState state;
  GameTable games;
  std::string buffer;
  Reading reading;
  reading.exitCode = testing::ExitCodeOf(h, [&] {
    reading.firstEnded =
        ReadAllGames(h.console, source, state, games, buffer, partBytes);
  });
  Collect(reading, h, games, state);
  return reading;
}

void ExpectSame(const Reading& expected, const Reading& actual) {
  EXPECT_EQ(expected.output, actual.output);
  EXPECT_EQ(expected.games, actual.games);
  EXPECT_EQ(expected.lineNumber, actual.lineNumber);
  EXPECT_EQ(expected.gameNumber, actual.gameNumber);
  EXPECT_EQ(expected.currentLine, actual.currentLine);
  EXPECT_EQ(expected.endOfInput, actual.endOfInput);
  EXPECT_EQ(expected.firstEnded, actual.firstEnded);
  EXPECT_EQ(expected.exitCode, actual.exitCode);
}

// Pieces that sources are made of: good games in both line ends, games
// that are repaired or rejected, and lines that trouble the reader where a
// part begins (an "[Event " line after a blank line that is not a game's
// start, blank lines with blanks, a missing blank line).
const char* const kPieces[] = {
    "[Event \"A\"]\r\n[Site \"S\"]\r\n[Date \"?\"]\r\n[Round \"1\"]\r\n"
    "[White \"W\"]\r\n[Black \"B\"]\r\n[Result \"1-0\"]\r\n\r\n1. e4 1-0\r\n"
    "\r\n",
    "[Event \"B\"]\n[Site \"S\"]\n[Date \"?\"]\n[Round \"2\"]\n[White \"W\"]\n"
    "[Black \"B\"]\n[Result \"0-1\"]\n[WhiteElo \"2500\"]\n\n1. d4 {0-1}\n"
    "d5 0-1\n\n",
    "[Event \"C\"]\r\n[Site \"S  T\"]\r\n[Date \"?\"]\r\n[Round \"3\"]\r\n"
    "[White \"W\"]\r\n[Black \"B\"]\r\n[Result \"*\"]\r\n1. c4 *\r\n\r\n",
    "[Event \"D \"q\" E\"]\r\n[Site \"S\"]\r\n[Date \"?\"]\r\n[Round \"4\"]\r\n"
    "[White \"W\"]\r\n[Black \"B\"]\r\n[Result \"1-0\"]\r\n\r\n1. e4 1-0\r\n"
    "\r\n",
    "[Event \"E\"]\r\n[Date \"?\"]\r\n[Site \"S\"]\r\n\r\n",
    "[Event \"F\"]\r\n[Site \"S\"]\r\n[Date \"?\"]\r\n[Round \"5\"]\r\n"
    "[White \"W\"]\r\n[Black \"B\"]\r\n[Result \"1-0\"]\r\n\r\n1. e4 e5\r\n"
    "\r\n",
    "[Event \"G\"]\r\n[Site \"S\"]\r\n\r\n",
    "\r\n",
    " \t \r\n",
    "junk line\r\n",
    "[Event bad\r\n",
    "[Event \"H\"]\r\n",
    "\xEF\xBB\xBF",
    "[Event \"I\"]\r\n[Site \"S\"]\r\n[Date \"?\"]\r\n[Round \"6\"]\r\n"
    "[White \"W\"]\r\n[Black \"B\"]\r\n[Result \"1-0\"]\r\n\r\n1. e4 1-0",
};

TEST(ReadAllGames, GivesWhatReadingGameByGameGives) {
  std::mt19937 random(81);
  const std::size_t pieceCount = std::size(kPieces);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) {
      text += kPieces[random() % pieceCount];
    }
    // Some sources end their pauses early, so that the quit path is taken
    // in the middle of the reading.
    const std::string typed = round % 5 == 0 ? "\n" : std::string(100, '\n');
    const Reading expected = ReadOneByOne(text, typed);
    for (const std::size_t partBytes : {1, 30, 150, 400, 100000}) {
      SCOPED_TRACE(testing::Visible(text) + " in parts of " +
                   std::to_string(partBytes));
      ExpectSame(expected, ReadInParts(text, typed, partBytes));
    }
  }
}

// Without a CR every game is copied, so the parts give their memory back
// as they are read, and the single-thread reader reads what it needs of it
// again from the file.
TEST(ReadAllGames, ReadsAgainWhatPartsGaveBack) {
  testing::ScopedTempDir dir;
  std::mt19937 random(82);
  for (int round = 0; round < 20; ++round) {
    std::string text;
    while (text.size() < 300000) {
      std::string piece = kPieces[random() % std::size(kPieces)];
      std::erase(piece, '\r');
      // Mostly good games, so that many parts are taken as read.
      text += random() % 80 == 0 ? piece : std::string(kPieces[1]);
    }
    testing::WriteFile("Trial.txt", text);
    int code = 0;
    std::optional<LineSource> source = LineSource::Open("Trial.txt", code);
    ASSERT_TRUE(source.has_value());
    const std::string typed(100000, '\n');
    const Reading expected = ReadOneByOne(text, typed);
    ConsoleHarness h(typed);
    ReaderState state;
    GameTable games;
    std::string buffer;
    Reading actual;
    actual.exitCode = testing::ExitCodeOf(h, [&] {
      actual.firstEnded =
          ReadAllGames(h.console, *source, state, games, buffer, 8192);
    });
    Collect(actual, h, games, state);
    SCOPED_TRACE(round);
    ExpectSame(expected, actual);
  }
}

TEST(ReadAllGames, KeepsInPlaceTheGamesThatRepeatTheSource) {
  const std::string game = kPieces[0];
  std::string text;
  for (int i = 0; i < 50; ++i) {
    text += game;
  }
  ConsoleHarness h;
  LineSource source = LineSource::FromText(text);
  ReaderState state;
  GameTable games;
  std::string buffer;
  EXPECT_FALSE(ReadAllGames(h.console, source, state, games, buffer, 200));
  ASSERT_EQ(50u, games.gameCount());
  for (std::size_t i = 1; i <= games.gameCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(static_cast<std::int64_t>(i), games.At(i).loadNumber);
    // The text is the source's own bytes, one game after the other.
    EXPECT_EQ(source.Bytes().data() + (i - 1) * game.size(),
              games.At(i).text().data());
  }
  EXPECT_EQ("", h.Output());
}

}  // namespace
}  // namespace tagmend
