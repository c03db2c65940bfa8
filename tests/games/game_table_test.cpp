#include "games/game_table.h"

#include <gtest/gtest.h>

#include <string>

namespace tagmend {
namespace {

TEST(AddGame, StoresTextWithTheNextLoadNumber) {
  GameTable games;
  std::string buffer = "[Event \"A\"]\r\n";
  GameRecord& first = games.AddGame(buffer);
  buffer = "other";
  GameRecord& second = games.AddGame("[Event \"A\"]\r\n");
  EXPECT_EQ(2u, games.gameCount());
  EXPECT_EQ("[Event \"A\"]\r\n", first.text);
  EXPECT_EQ(first.text, second.text);
  EXPECT_EQ(1, games.At(1).loadNumber);
  EXPECT_EQ(2, games.At(2).loadNumber);
  EXPECT_EQ(&first, &games.At(1));
  EXPECT_TRUE(first.site.empty());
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
  EXPECT_EQ("one", first->text);
  EXPECT_EQ(100001, games.At(100001).loadNumber);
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
