#include "review/value_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tagmend {
namespace {

// A table whose games hold the given working Sites, in this order.
void AddSites(GameTable& games, const std::vector<std::string>& sites) {
  for (const std::string& site : sites) {
    GameRecord& game = games.AddGame("[Event \"\"]\r\n");
    games.SetValue(game, HeaderValue::WorkSite, site);
  }
}

// The texts of the values containing `literal`, sorted.
std::vector<std::string> Containing(const ValueIndex& index,
                                    std::string_view literal) {
  std::vector<ValueIndex::ValueId> ids;
  index.FindContaining(literal, ids);
  std::vector<std::string> texts;
  for (const ValueIndex::ValueId id : ids) {
    texts.emplace_back(index.Text(id));
  }
  std::sort(texts.begin(), texts.end());
  return texts;
}

std::vector<std::uint32_t> Holders(ValueIndex& index, std::string_view text) {
  std::vector<std::uint32_t> positions;
  index.AppendGames(index.Add(text), positions);
  std::sort(positions.begin(), positions.end());
  return positions;
}

TEST(ValueIndex, FindsEachDistinctValueThatContainsTheLiteral) {
  GameTable games;
  AddSites(games, {"\"Berlin GER\"", "\"Berlin GER\"", "\"GERONA\"",
                   "\"Moskva\"", "\"GE\""});
  const ValueIndex index(games, HeaderValue::WorkSite);
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"GER", {"\"Berlin GER\"", "\"GERONA\""}},
      {"GE", {"\"Berlin GER\"", "\"GE\"", "\"GERONA\""}},
      {"R", {"\"Berlin GER\"", "\"GERONA\""}},
      // Short literals: the end of one value and the start of the next
      // hold no match together.
      {"\"\"", {}},
      {"a\"", {"\"Moskva\""}},
      {"Berlin GER\"", {"\"Berlin GER\""}},
      {"ger", {}},
      {"XYZ", {}},
      {"", {"\"Berlin GER\"", "\"GE\"", "\"GERONA\"", "\"Moskva\""}},
  };
  for (const auto& [literal, expected] : cases) {
    SCOPED_TRACE(literal);
    EXPECT_EQ(expected, Containing(index, literal));
  }
}

TEST(ValueIndex, FollowsGamesThatMoveToOtherValues) {
  GameTable games;
  AddSites(games, {"\"Moskva\"", "\"Moskva\"", "\"Riga\""});
  ValueIndex index(games, HeaderValue::WorkSite);
  EXPECT_EQ((std::vector<std::uint32_t>{1, 2}), Holders(index, "\"Moskva\""));

  // Game 2 moves to a new value, which the literal search now finds; the
  // value it left is still found while game 1 holds it.
  index.Move(2, index.Add("\"Moscow\""));
  EXPECT_EQ((std::vector<std::string>{"\"Moscow\"", "\"Moskva\""}),
            Containing(index, "Mos"));
  EXPECT_EQ((std::vector<std::uint32_t>{1}), Holders(index, "\"Moskva\""));

  // A value no game holds is not found; a game that comes back is listed
  // once.
  index.Move(1, index.Add("\"Moscow\""));
  index.Move(2, index.Add("\"Moskva\""));
  index.Move(2, index.Add("\"Moscow\""));
  index.Move(2, index.Add("\"Moskva\""));
  EXPECT_EQ((std::vector<std::uint32_t>{2}), Holders(index, "\"Moskva\""));
  EXPECT_EQ((std::vector<std::uint32_t>{1}), Holders(index, "\"Moscow\""));
  index.Move(2, index.Add("\"Moscow\""));
  EXPECT_EQ((std::vector<std::string>{"\"Moscow\""}), Containing(index, "Mos"));
  EXPECT_EQ(index.Add("\"Moscow\""), index.IdAt(2));
}

}  // namespace
}  // namespace tagmend
