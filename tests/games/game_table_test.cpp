#include "games/game_table.h"

#include <gtest/gtest.h>

#include <string>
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
  EXPECT_TRUE(first.site().empty());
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

TEST(StoreValue, KeepsOneCopyOfEachDistinctValue) {
  GameTable games;
  std::string value = "\"Moscow\"";
  const std::string_view first = games.StoreValue(value);
  value = "\"Riga\"";
  const std::string_view second = games.StoreValue(value);
  EXPECT_EQ("\"Moscow\"", first);
  EXPECT_EQ("\"Riga\"", second);
  EXPECT_EQ(first.data(), games.StoreValue("\"Moscow\"").data());
  EXPECT_EQ("", games.StoreValue(""));
  for (int i = 0; i < 5000; ++i) {
    games.StoreValue("\"" + std::to_string(i) + "\"");
  }
  EXPECT_EQ("\"Moscow\"", first);
  EXPECT_EQ(second.data(), games.StoreValue("\"Riga\"").data());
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
