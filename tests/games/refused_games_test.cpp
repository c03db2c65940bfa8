/*
 * Runs whole texts through the game reader and checks which games are stored and which are kept as
 * refused. ReadAll drives both on one shared source and state: after each ReadGame, AfterRead
 * learns whether a game was stored before the next read moves the source on. The cases compare
 * both counts and the joined refused text.
 */
#include "games/refused_games.h"

#include <gtest/gtest.h>

#include <string>

#include "games/game_reader.h"
#include "games/game_table.h"
#include "test_support.h"

namespace tagmend {
namespace {

using testing::ConsoleHarness;
using testing::Visible;

struct Reading {
  std::size_t stored = 0;
  std::size_t refused = 0;
  std::string refusedText;
};

// Reads every game of `text` as the run does, keeping the refused ones.
Reading ReadAll(const std::string& text) {
  LineSource source = LineSource::FromText(text);
  ConsoleHarness harness(std::string(100, '\n'));  // for the reports' pauses
  ReaderState state;
  GameTable games;
  std::string buffer;
  RefusedGames refused(source);
  do {
    // A stored game shows as growth of the table, so the count is taken before the read.
    const std::size_t before = games.gameCount();
    ReadGame(harness.console, source, state, games, buffer);
    refused.AfterRead(source, state, games.gameCount() > before);
  } while (!state.endOfInput);
  return {games.gameCount(), refused.count(), refused.text()};
}

// No blank line follows the movetext, so cases that want one between games add it.
std::string Game(const std::string& event, const std::string& lineEnd = "\n") {
  std::string text;
  for (const std::string& line :
       {"[Event \"" + event + "\"]", std::string("[Site \"S\"]"),
        std::string("[Date \"?\"]"), std::string("[Round \"1\"]"),
        std::string("[White \"W\"]"), std::string("[Black \"B\"]"),
        std::string("[Result \"1-0\"]"), std::string(),
        std::string("1. e4 1-0")}) {
    text += line + lineEnd;
  }
  return text;
}

TEST(RefusedGames, KeepsEveryRefusedGameAsItStood) {
  // A game with Date before Site, as it stood: tabs, blanks and CR LF kept.
  const std::string wrongOrder =
      "[Event \"Bad\"]\r\n[Date \"?\"]\r\n[Site\t \"S\"]\r\n[Round \"1\"]\r\n"
      "[White \"W\"]\r\n[Black \"B\"]\r\n[Result \"1-0\"]\r\n\r\n1. e4  1-0\r\n"
      "\r\n";
  const std::string junk = "some text\nmore text\n\n";
  // Cutting 5 characters takes off " 1-0\n", so the movetext ends at "1. e4" with neither result
  // nor line end.
  const std::string unended = Game("Cut").substr(0, Game("Cut").size() - 5);
  struct Case {
    const char* name;
    std::string source;
    std::size_t stored;
    std::size_t refused;
    // Can be filled while refused is 0: the leftover last line "not a result" is kept but not
    // counted.
    std::string refusedText;
  };
  // A blank line inside a roster ends that game, so its movetext is read as a second one: two
  // refusals whose texts join without a gap. Blank lines before the junk are left out, while the
  // one after it is kept.
  const Case cases[] = {
      {"all good", Game("A") + "\n" + Game("B"), 2, 0, ""},
      {"a refused game between good ones",
       Game("A") + "\n" + wrongOrder + Game("B"), 2, 1, wrongOrder},
      {"text before a game", "\n\n" + junk + Game("A"), 1, 1, junk},
      {"refused at the start and at the end, no last line end",
       wrongOrder + Game("A") + "\n" + unended, 1, 2, wrongOrder + unended},
      {"a roster ended by a blank line, then its movetext",
       "[Event \"E\"]\n[Site \"S\"]\n\n1. e4 1-0\n\n" + Game("A"), 1, 2,
       "[Event \"E\"]\n[Site \"S\"]\n\n1. e4 1-0\n\n"},
      {"a last line left out after the last game", Game("A") + "not a result",
       1, 0, "not a result"},
      {"blank lines after the last game", Game("A") + "\n \n\t\n", 1, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading reading = ReadAll(c.source);
    EXPECT_EQ(c.stored, reading.stored);
    EXPECT_EQ(c.refused, reading.refused);
    EXPECT_EQ(Visible(c.refusedText), Visible(reading.refusedText));
  }
}

}  // namespace
}  // namespace tagmend
