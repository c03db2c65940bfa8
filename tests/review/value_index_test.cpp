#include "review/value_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "games/game_order.h"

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

// `length` characters drawn from `alphabet`.
std::string RandomText(std::mt19937& random, std::string_view alphabet,
                       std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    text += alphabet[random() % alphabet.size()];
  }
  return text;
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

// Shapes read digits as '0', capitals as 'A' and small letters as 'a';
// a value is found when its shape and its text hold both.
TEST(ValueIndex, FindsValuesByTheirShape) {
  GameTable games;
  AddSites(games,
           {"\"Riga 1895/96\"", "\"https://x.org/96\"", "\"Moskva 2001/02\"",
            "\"URS-ch\"", "\"Tallinn\"", "\"Kraków 1999/2000\""});
  ValueIndex index(games, HeaderValue::WorkSite);
  const auto shaped = [&](std::string_view literal, std::string_view shape) {
    std::vector<ValueIndex::ValueId> ids;
    index.FindShaped(literal, shape, ids);
    std::vector<std::string> texts;
    for (const ValueIndex::ValueId id : ids) {
      texts.emplace_back(index.Text(id));
    }
    std::sort(texts.begin(), texts.end());
    return texts;
  };
  const struct {
    const char* literal;
    const char* shape;
    std::vector<std::string> found;
  } cases[] = {
      {"/",
       "0000/00",
       {"\"Kraków 1999/2000\"", "\"Moskva 2001/02\"", "\"Riga 1895/96\""}},
      {"",
       "0000/00",
       {"\"Kraków 1999/2000\"", "\"Moskva 2001/02\"", "\"Riga 1895/96\""}},
      {"/", "a/00", {"\"https://x.org/96\""}},
      {"-", "AAA-aa", {"\"URS-ch\""}},
      {"", "Aaaaaaa\"", {"\"Tallinn\""}},
      {"20", "0000/00", {"\"Kraków 1999/2000\"", "\"Moskva 2001/02\""}},
      {"",
       "\xc3\xb3"
       "a 0",
       {"\"Kraków 1999/2000\""}},
      {"", "000/0000/", {}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.literal) + " " + row.shape);
    EXPECT_EQ(row.found, shaped(row.literal, row.shape));
  }
}

// An index made from the numbering of a sort finds what one that numbers
// the values itself finds, also when its buckets began to fill from the
// texts the sort handed out as soon as it had numbered them.
TEST(ValueIndex, TakesTheNumberingOfTheSort) {
  std::vector<std::string> sites = {"\"Riga\"", "\"Moskva\"", "\"Riga\"",
                                    "\"Mos\"", "\"Berlin\""};
  std::mt19937 random(5);
  for (std::size_t i = 0; i < 3000; ++i) {
    sites.push_back(RandomText(random, "aMosRig- ", 3 + i % 9));
  }
  for (const bool early : {false, true}) {
    SCOPED_TRACE(early ? "fills begun in the sort"
                       : "fills begun by the index");
    GameTable games;
    for (const std::string& site : sites) {
      GameRecord& game = games.AddGame("[Event \"\"]\r\n");
      games.SetValue(game, HeaderValue::Site, site);
      games.SetValue(game, HeaderValue::WorkSite, site);
      games.SetValue(game, HeaderValue::Event, site.substr(0, 2));
    }
    SiteEventNumbering numbering;
    std::array<std::unique_ptr<ValueIndex::Fills>, 2> fills;
    std::array<std::vector<std::string>, 2> handed;
    if (early) {
      numbering.onNumbered = [&](std::size_t field,
                                 std::span<const std::string_view> texts) {
        handed[field].assign(texts.begin(), texts.end());
        fills[field] = ValueIndex::StartFills(texts);
      };
    }
    SortGames(1, games.gameCount(), games, SortOrder::SiteEvent, &numbering);
    if (early) {
      const auto& siteTexts = numbering.site.numbers.texts();
      const auto& eventTexts = numbering.event.numbers.texts();
      EXPECT_EQ(handed[0],
                std::vector<std::string>(siteTexts.begin(), siteTexts.end()));
      EXPECT_EQ(handed[1],
                std::vector<std::string>(eventTexts.begin(), eventTexts.end()));
    }
    ValueIndex taken(std::move(numbering.site), std::move(fills[0]));
    ValueIndex own(games, HeaderValue::WorkSite);
    for (const char* literal : {"", "i", "Mos", "Riga", "X", "a-", "sRi"}) {
      SCOPED_TRACE(literal);
      EXPECT_EQ(Containing(own, literal), Containing(taken, literal));
    }
    for (const std::string& site : {sites[0], sites[1], sites[7]}) {
      EXPECT_EQ(Holders(own, site), Holders(taken, site));
    }
    for (std::size_t position = 1; position <= games.gameCount(); ++position) {
      EXPECT_EQ(own.Text(own.IdAt(position)), taken.Text(taken.IdAt(position)));
    }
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

TEST(ValueIndex, MovesValuesAsAWholeAndTellsWhichGamesMoved) {
  GameTable games;
  AddSites(games, {"\"Riga\"", "\"Moskva\"", "\"Riga\"", "\"Tallinn\"",
                   "\"Moskva\"", "\"Kyiv\""});
  ValueIndex index(games, HeaderValue::WorkSite);
  const auto id = [&](std::string_view text) { return index.Add(text); };
  const auto settle = [&] {
    index.SettleGroups();
    std::vector<std::uint8_t> moved;
    for (std::size_t position = 1; position <= games.gameCount(); ++position) {
      moved.push_back(index.Reached(position) ? 1 : 0);
    }
    return moved;
  };

  // One step: Riga to Moskva and Moskva to Moscow take the games each held
  // before it (Riga's games stop at Moskva); Tallinn stays, but is moved.
  const std::vector<ValueIndex::ValueMove> first = {
      {id("\"Riga\""), id("\"Moskva\"")},
      {id("\"Moskva\""), id("\"Moscow\"")},
      {id("\"Tallinn\""), id("\"Tallinn\"")},
  };
  index.MoveValues(first);
  EXPECT_EQ((std::vector<std::uint32_t>{1, 3}), Holders(index, "\"Moskva\""));
  EXPECT_EQ((std::vector<std::uint32_t>{2, 5}), Holders(index, "\"Moscow\""));
  EXPECT_EQ((std::vector<std::uint32_t>{}), Holders(index, "\"Riga\""));
  EXPECT_EQ((std::vector<std::string>{"\"Moscow\"", "\"Moskva\""}),
            Containing(index, "Mos"));
  EXPECT_EQ((std::vector<std::string>{}), Containing(index, "Riga"));
  EXPECT_EQ((std::vector<std::uint8_t>{1, 1, 1, 1, 1, 0}), settle());
  EXPECT_EQ((std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0}), settle());

  // A game moved on its own is not marked; the next value move takes it
  // along with the value's other games, and only those are marked.
  index.Move(6, id("\"Moskva\""));
  const std::vector<ValueIndex::ValueMove> second = {
      {id("\"Moskva\""), id("\"Moscow\"")},
  };
  index.MoveValues(second);
  EXPECT_EQ((std::vector<std::uint32_t>{1, 2, 3, 5, 6}),
            Holders(index, "\"Moscow\""));
  EXPECT_EQ((std::vector<std::uint8_t>{1, 0, 1, 0, 0, 1}), settle());
  EXPECT_EQ(id("\"Moscow\""), index.IdAt(1));
  EXPECT_EQ(id("\"Tallinn\""), index.IdAt(4));
  EXPECT_EQ((std::vector<std::string>{"\"Moscow\""}), Containing(index, "Mos"));
  EXPECT_EQ((std::vector<std::string>{}), Containing(index, "Kyiv"));
}

// An index filled on many threads lists what one filled on a single
// thread lists, in the same order, before and after values are added; and
// both find exactly the values that hold the literal and the shape. The
// values are enough for the sets of buckets to be shared out among
// threads, the large ones by slices of buckets.
TEST(ValueIndex, FillsOnManyThreadsAsOnOne) {
  std::mt19937 rng(20240611);
  const std::string alphabet = "abcAB01 /-\"\xc3\xb3";
  const auto randomText = [&](std::size_t longest) {
    std::string text(rng() % (longest + 1), ' ');
    for (char& ch : text) {
      ch = alphabet[rng() % alphabet.size()];
    }
    return text;
  };
  GameTable games;
  for (std::size_t i = 0; i < 40000; ++i) {
    GameRecord& game = games.AddGame("[Event \"\"]\r\n");
    games.SetValue(game, HeaderValue::WorkSite, randomText(14));
  }
  ValueIndex one(games, HeaderValue::WorkSite, 1);
  ValueIndex many(games, HeaderValue::WorkSite, 15);
  ASSERT_EQ(one.ValueCount(), many.ValueCount());
  ASSERT_GT(one.ValueCount(), 30000u);

  const auto compare = [&](const char* when) {
    SCOPED_TRACE(when);
    // What a search must find: the values some game holds that contain
    // the literal, and the shape when there is one.
    std::vector<std::string> shapes;
    std::vector<bool> held;
    for (ValueIndex::ValueId id = 0; id < one.ValueCount(); ++id) {
      std::vector<std::uint32_t> holders;
      one.AppendGames(id, holders);
      std::string shape(one.Text(id));
      for (char& ch : shape) {
        ch = ValueIndex::ShapeOf(ch);
      }
      shapes.push_back(shape);
      held.push_back(!holders.empty());
    }
    const auto expected = [&](std::string_view literal,
                              std::string_view shape) {
      std::vector<ValueIndex::ValueId> ids;
      for (ValueIndex::ValueId id = 0; id < one.ValueCount(); ++id) {
        if (held[id] && one.Text(id).find(literal) != std::string_view::npos &&
            shapes[id].find(shape) != std::string::npos) {
          ids.push_back(id);
        }
      }
      return ids;
    };
    for (int probe = 0; probe < 60; ++probe) {
      const std::string literal = randomText(1 + probe % 4);
      std::string shape = randomText(6);
      for (char& ch : shape) {
        ch = ValueIndex::ShapeOf(ch);
      }
      SCOPED_TRACE("literal \"" + literal + "\" shape \"" + shape + "\"");
      std::vector<ValueIndex::ValueId> fromOne;
      std::vector<ValueIndex::ValueId> fromMany;
      one.FindContaining(literal, fromOne);
      many.FindContaining(literal, fromMany);
      EXPECT_EQ(fromOne, fromMany);
      std::sort(fromOne.begin(), fromOne.end());
      EXPECT_EQ(expected(literal, ""), fromOne);
      if (shape.size() >= 3) {
        fromOne.clear();
        fromMany.clear();
        one.FindShaped(literal, shape, fromOne);
        many.FindShaped(literal, shape, fromMany);
        EXPECT_EQ(fromOne, fromMany);
        std::sort(fromOne.begin(), fromOne.end());
        EXPECT_EQ(expected(literal, shape), fromOne);
      }
    }
  };
  compare("as filled");
  // Values added later, each held by a game, are chained alike.
  for (std::size_t position = 1; position <= 3000; ++position) {
    const std::string text = randomText(20);
    one.Move(position, one.Add(text));
    many.Move(position, many.Add(text));
  }
  compare("with values added");
}

// The buckets go on filling after the index is made: values added
// meanwhile are chained, and a lookup that does not wait for the fill
// looks at every value. Either way it finds what a lookup of the filled
// index finds.
TEST(ValueIndex, LookupsBeforeTheBucketsAreFilledFindTheSameValues) {
  std::mt19937 random(11);
  const auto randomText = [&](std::size_t length) {
    return RandomText(random, "aAb0/ -", length);
  };
  GameTable games;
  for (std::size_t i = 0; i < 100000; ++i) {
    GameRecord& game = games.AddGame("[Event \"\"]\r\n");
    games.SetValue(game, HeaderValue::WorkSite, randomText(16));
  }
  const auto sorted = [](std::vector<ValueIndex::ValueId> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  const auto compare = [&](ValueIndex& index, const char* when) {
    SCOPED_TRACE(when);
    std::vector<std::pair<std::string, std::string>> probes;
    std::vector<std::vector<ValueIndex::ValueId>> early;
    for (int probe = 0; probe < 40; ++probe) {
      std::string shape = randomText(5);
      for (char& ch : shape) {
        ch = ValueIndex::ShapeOf(ch);
      }
      probes.emplace_back(randomText(1 + probe % 4), probe % 2 ? shape : "");
      std::vector<ValueIndex::ValueId> ids;
      if (probes.back().second.empty()) {
        index.FindContaining(probes.back().first, ids, false);
      } else {
        index.FindShaped(probes.back().first, probes.back().second, ids, false);
      }
      early.push_back(sorted(ids));
    }
    for (std::size_t probe = 0; probe < probes.size(); ++probe) {
      const auto& [literal, shape] = probes[probe];
      SCOPED_TRACE("literal \"" + literal + "\" shape \"" + shape + "\"");
      std::vector<ValueIndex::ValueId> ids;
      if (shape.empty()) {
        index.FindContaining(literal, ids);
      } else {
        index.FindShaped(literal, shape, ids);
      }
      EXPECT_EQ(early[probe], sorted(ids));
    }
  };
  ValueIndex index(games, HeaderValue::WorkSite);
  compare(index, "as made");
  // Values added at once meet the fill of a new index.
  ValueIndex added(games, HeaderValue::WorkSite);
  for (std::size_t position = 1; position <= 2000; ++position) {
    added.Move(position, added.Add(randomText(20)));
  }
  compare(added, "with values added");
}

// After ChainOnlyFor the values added later are chained only in the
// buckets the named lookups read; every lookup, named or not, still finds
// each value a game holds, also after a second narrowing. Twenty thousand
// values make more buckets of runs of three than there are chains.
TEST(ValueIndex, LookupsFindEveryValueAfterTheChainsAreNarrowed) {
  std::mt19937 random(17);
  const auto randomText = [&](std::size_t length) {
    return RandomText(random, "aAbc0/ -", length);
  };
  const auto shapeOf = [](std::string text) {
    for (char& ch : text) {
      ch = ValueIndex::ShapeOf(ch);
    }
    return text;
  };
  constexpr std::size_t kGames = 20000;
  std::vector<std::string> held;
  GameTable games;
  for (std::size_t i = 0; i < kGames; ++i) {
    held.push_back(randomText(12));
    GameRecord& game = games.AddGame("[Event \"\"]\r\n");
    games.SetValue(game, HeaderValue::WorkSite, held.back());
  }
  ValueIndex index(games, HeaderValue::WorkSite);
  const auto makeLookups = [&] {
    std::vector<std::pair<std::string, std::string>> lookups;
    for (int i = 0; i < 30; ++i) {
      lookups.emplace_back(randomText(1 + i % 5),
                           i % 3 == 0 ? shapeOf(randomText(3 + i % 3)) : "");
    }
    return lookups;
  };
  const auto narrow = [&](const auto& lookups) {
    std::vector<ValueIndex::Lookup> views;
    for (const auto& [literal, shape] : lookups) {
      views.push_back({literal, shape});
    }
    index.ChainOnlyFor(views);
  };
  const auto addValues = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t position = 1 + random() % kGames;
      held[position - 1] = randomText(8 + random() % 16);
      index.Move(position, index.Add(held[position - 1]));
    }
  };
  const auto check = [&](const auto& lookups, const char* which) {
    for (const auto& [literal, shape] : lookups) {
      SCOPED_TRACE(std::string(which) + " literal \"" + literal +
                   "\" shape \"" + shape + "\"");
      std::vector<std::string> expected;
      for (const std::string& text : held) {
        if (text.find(literal) != std::string::npos &&
            shapeOf(text).find(shape) != std::string::npos) {
          expected.push_back(text);
        }
      }
      std::sort(expected.begin(), expected.end());
      expected.erase(std::unique(expected.begin(), expected.end()),
                     expected.end());
      std::vector<ValueIndex::ValueId> ids;
      if (shape.empty()) {
        index.FindContaining(literal, ids);
      } else {
        index.FindShaped(literal, shape, ids);
      }
      std::vector<std::string> found;
      for (const ValueIndex::ValueId id : ids) {
        found.emplace_back(index.Text(id));
      }
      std::sort(found.begin(), found.end());
      EXPECT_EQ(expected, found);
    }
  };
  const auto first = makeLookups();
  const auto second = makeLookups();
  const auto others = makeLookups();
  narrow(first);
  addValues(3000);
  check(first, "first");
  check(others, "not named");
  narrow(second);
  addValues(3000);
  check(first, "first, after the second narrowing");
  check(second, "second");
  check(others, "not named");
}

}  // namespace
}  // namespace tagmend
