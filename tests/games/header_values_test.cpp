#include "games/header_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/game_table.h"

namespace tagmend {
namespace {

// A loaded game text whose roster holds the given values as they stand
// between the brackets' quotes.
std::string Roster(const std::string& event, const std::string& site,
                   const std::string& date, const std::string& round) {
  return "[Event \"" + event + "\"]\r\n[Site \"" + site + "\"]\r\n[Date \"" +
         date + "\"]\r\n[Round \"" + round +
         "\"]\r\n[White \"W\"]\r\n[Black \"B\"]\r\n[Result \"1-0\"]\r\n\r\n"
         "1. e4 1-0\r\n";
}

TEST(ExtractHeaderValues, TakesValuesByPositionWithTheirQuotes) {
  const struct {
    const char* name;
    std::string text;
    const char* event;
    const char* site;
    const char* round;
  } cases[] = {
      {"plain", Roster("Open", "Moscow", "2020.01.01", "3"), "\"Open\"",
       "\"Moscow\"", "\"3\""},
      {"empty event", Roster("", "?", "?", "?"), "\"\"", "\"?\"", "\"?\""},
      {"date passed over whatever it holds",
       Roster("E", "S", "'odd' [x] {y}", "2.1"), "\"E\"", "\"S\"", "\"2.1\""},
      {"tag names not looked at",
       "[A \"1\"]\r\n[B \"2\"]\r\n[C \"3\"]\r\n[D \"4\"]\r\n", "\"1\"", "\"2\"",
       "\"4\""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    GameTable games;
    GameRecord& game = games.AddGame(row.text);
    ExtractHeaderValues(games, game);
    EXPECT_EQ(row.event, games.event(game));
    EXPECT_EQ(row.site, games.site(game));
    EXPECT_EQ(row.round, games.round(game));
    EXPECT_EQ(games.event(game), games.workEvent(game));
    EXPECT_EQ(games.site(game), games.workSite(game));
    EXPECT_EQ(games.round(game), games.workRound(game));
    EXPECT_EQ(row.text, game.text());
  }
}

// Values are taken whole, however long, and the scan goes on after their
// closing quotes.
TEST(ExtractHeaderValues, KeepsLongValuesWhole) {
  const std::string longSite(300, 's');
  GameTable games;
  GameRecord& game = games.AddGame(Roster("E", longSite, "D", "R"));
  ExtractHeaderValues(games, game);
  EXPECT_EQ("\"" + longSite + "\"", games.site(game));
  EXPECT_EQ("\"" + longSite + "\"", games.workSite(game));
  EXPECT_EQ("\"R\"", games.round(game));

  // Lengths about the limit of a value kept in the text.
  for (const std::size_t length : {252, 253, 254, 255, 256, 70000}) {
    SCOPED_TRACE(length);
    const std::string event(length, 'e');
    GameRecord& around = games.AddGame(Roster(event, "S", "D", "R"));
    ExtractHeaderValues(games, around);
    EXPECT_EQ("\"" + event + "\"", games.event(around));
    EXPECT_EQ("\"S\"", games.site(around));
  }

  const std::string exact(253, 'x');
  GameRecord& exactGame = games.AddGame(Roster(exact, "S", "D", "R"));
  ExtractHeaderValues(games, exactGame);
  EXPECT_EQ("\"" + exact + "\"", games.event(exactGame));
}

TEST(ExtractHeaderValues, WorkingValuesAreSeparateCopies) {
  GameTable games;
  GameRecord& game = games.AddGame(Roster("E", "S", "D", "R"));
  ExtractHeaderValues(games, game);
  games.SetValue(game, HeaderValue::WorkSite, "\"Z\"");
  games.SetValue(game, HeaderValue::WorkEvent, "\"E\"x");
  EXPECT_EQ("\"S\"", games.site(game));
  EXPECT_EQ("\"E\"", games.event(game));
  EXPECT_EQ("\"Z\"", games.workSite(game));
  EXPECT_EQ("\"E\"x", games.workEvent(game));
}

// Values taken as the games are read are those the pass over the table
// gives; a game with a value too long to stay in its text is left to the
// pass, which stores such values in load order.
TEST(ExtractHeaderValues, TakenAsReadOrByThePassAlike) {
  const std::string longSite(300, 's');
  const std::vector<std::string> texts = {
      Roster("Open", "Moscow", "D", "3"), Roster("E", longSite, "D", "R"),
      Roster("", "?", "?", "?"), Roster("E2", longSite + "t", "D", "1")};
  GameTable expected;
  GameTable taken;
  for (const std::string& text : texts) {
    expected.AddGame(text);
    ExtractInTextHeaderValues(taken, taken.AddGame(text));
  }
  EXPECT_TRUE(taken.At(1).valuesTaken);
  EXPECT_FALSE(taken.At(2).valuesTaken);
  EXPECT_TRUE(taken.At(3).valuesTaken);
  EXPECT_FALSE(taken.At(4).valuesTaken);
  ExtractAllHeaderValues(expected);
  ExtractAllHeaderValues(taken);
  for (std::size_t i = 1; i <= texts.size(); ++i) {
    SCOPED_TRACE(i);
    for (const HeaderValue value :
         {HeaderValue::Site, HeaderValue::Event, HeaderValue::Round,
          HeaderValue::WorkSite, HeaderValue::WorkEvent,
          HeaderValue::WorkRound}) {
      EXPECT_EQ(expected.Value(expected.At(i), value),
                taken.Value(taken.At(i), value));
    }
  }
  EXPECT_EQ(expected.PoolNumber("\"" + longSite + "t\""),
            taken.PoolNumber("\"" + longSite + "t\""));
}

}  // namespace
}  // namespace tagmend
