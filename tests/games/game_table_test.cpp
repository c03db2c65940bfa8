#include "games/game_table.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tagmend {
namespace {

TEST(AddGame, StoresTextWithTheNextLoadNumber) {
  GameTable games;
  std::string buffer = "[Event \"A\"]\r\n";
  GameRecord& first = games.AddGame(buffer);
  buffer = "other";
  GameRecord& second = games.AddGame("[Event \"A\"]\r\n");
  EXPECT_EQ(2u, games.gameCount());
  EXPECT_EQ("[Event \"A\"]\r\n", first.text());
  EXPECT_EQ(first.text(), second.text());
  EXPECT_EQ(1, games.At(1).loadNumber);
  EXPECT_EQ(2, games.At(2).loadNumber);
  EXPECT_EQ(&first, &games.At(1));
  EXPECT_TRUE(games.site(first).empty());
  EXPECT_FALSE(first.proposed || first.changed || first.marked);
}

// Records stay where they are while the table grows, so the references the
// sorts move stay valid.
TEST(AddGame, RecordsNeverMove) {
  GameTable games;
  GameRecord* first = &games.AddGame("one");
  for (int i = 0; i < 100000; ++i) {
    games.AddGame("game");
  }
  EXPECT_EQ(first, &games.At(1));
  EXPECT_EQ("one", first->text());
  EXPECT_EQ(100001, games.At(100001).loadNumber);
}

// Texts are kept in large shared blocks; a text larger than a block gets one
// of its own, and the texts around it stay whole.
TEST(AddGame, KeepsEveryTextWholeAcrossBlocks) {
  GameTable games;
  const std::string large(20 << 20, 'L');
  std::vector<std::string> texts;
  for (int i = 0; i < 70000; ++i) {
    texts.push_back(i == 500 ? large : std::string(1 + i % 700, 'a' + i % 26));
    games.AddGame(texts.back());
  }
  ASSERT_EQ(texts.size(), games.gameCount());
  for (std::size_t i = 1; i <= games.gameCount(); ++i) {
    ASSERT_EQ(texts[i - 1], games.At(i).text()) << "game " << i;
  }
}

TEST(SetValue, KeepsOneCopyOfEachDistinctValue) {
  GameTable games;
  GameRecord& game = games.AddGame("[Event \"E\"]\r\n");
  std::string value = "\"Moscow\"";
  games.SetValue(game, HeaderValue::Site, value);
  value = "\"Riga\"";
  games.SetValue(game, HeaderValue::WorkSite, value);
  EXPECT_EQ("\"Moscow\"", games.site(game));
  EXPECT_EQ("\"Riga\"", games.workSite(game));
  GameRecord& other = games.AddGame("");
  games.SetValue(other, HeaderValue::Event, "\"Moscow\"");
  EXPECT_EQ(games.site(game).data(), games.event(other).data());
  for (int i = 0; i < 5000; ++i) {
    games.SetValue(other, HeaderValue::Round, "\"" + std::to_string(i) + "\"");
  }
  EXPECT_EQ("\"4999\"", games.round(other));
  EXPECT_EQ("\"Moscow\"", games.site(game));
  EXPECT_EQ("\"Riga\"", games.workSite(game));
  games.SetValue(game, HeaderValue::Event, "");
  EXPECT_EQ("", games.event(game));
}

// Text values refer to the text; copying a value copies the reference, and
// a value set afterwards leaves the copy alone.
TEST(SetTextValue, RefersToTheTextAndCopiesAsAReference) {
  GameTable games;
  GameRecord& game = games.AddGame("[Site \"Moscow\"]\r\n");
  games.SetTextValue(game, HeaderValue::Site, 6, 8);
  EXPECT_EQ("\"Moscow\"", games.site(game));
  EXPECT_EQ(game.text().data() + 6, games.site(game).data());
  game.CopyValue(HeaderValue::WorkSite, HeaderValue::Site);
  EXPECT_EQ("\"Moscow\"", games.workSite(game));
  games.SetValue(game, HeaderValue::WorkSite, "\"Moskva\"");
  EXPECT_EQ("\"Moskva\"", games.workSite(game));
  EXPECT_EQ("\"Moscow\"", games.site(game));
  game.CopyValue(HeaderValue::Site, HeaderValue::WorkSite);
  EXPECT_EQ("\"Moskva\"", games.site(game));
  games.SetTextValue(game, HeaderValue::WorkSite, 1, 4);
  EXPECT_EQ("Site", games.workSite(game));
  EXPECT_EQ("\"Moskva\"", games.site(game));
}

// A handle names a record, not a position: a copy changes the same game,
// and reordering the positions leaves it on its game.
TEST(GameRef, CopiesAndReorderingKeepTheSameGame) {
  GameTable games;
  games.AddGame("first");
  games.AddGame("second");
  const GameRef second = games.GameAt(2);
  const GameRef copy = second;
  copy.SetValue(HeaderValue::Site, "\"Riga\"");
  copy.CopyValue(HeaderValue::WorkSite, HeaderValue::Site);
  EXPECT_EQ("\"Riga\"", second.workSite());
  EXPECT_EQ("\"Riga\"", games.workSite(games.At(2)));
  EXPECT_TRUE(games.GameAt(1).site().empty());

  std::swap(games.References()[0], games.References()[1]);
  EXPECT_EQ("second", second.text());
  EXPECT_EQ(2, second.record().loadNumber);
  EXPECT_EQ("\"Riga\"", games.GameAt(1).site());
}

TEST(ReleaseGames, EmptiesTheTable) {
  GameTable games;
  games.AddGame("a");
  games.AddGame("b");
  games.ReleaseGames();
  EXPECT_EQ(0u, games.gameCount());
  EXPECT_TRUE(games.References().empty());
  EXPECT_EQ(1, games.AddGame("c").loadNumber);
}

}  // namespace
}  // namespace tagmend
