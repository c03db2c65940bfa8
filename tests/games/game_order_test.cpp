#include "games/game_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "games/game_table.h"
#include "test_support.h"

namespace tagmend {
namespace {

using testing::ConsoleHarness;
using testing::ExitCodeOf;
using testing::FatalMessageOf;

// A copy of a new record of `games` with the given values and load number;
// its values are read through `games`.
GameRecord Record(GameTable& games, std::string_view site,
                  std::string_view event, std::int64_t loadNumber) {
  GameRecord& game = games.AddGame("");
  games.SetValue(game, HeaderValue::Site, site);
  games.SetValue(game, HeaderValue::Event, event);
  game.loadNumber = loadNumber;
  return game;
}

TEST(GameLess, ComparesSiteEventAndLoadNumber) {
  GameTable games;
  const struct {
    const char* name;
    GameRecord a;
    GameRecord b;
    SortOrder order;
    bool less;
  } cases[] = {
      {"closing quote takes part", Record(games, "\"Moscow Open\"", "\"E\"", 9),
       Record(games, "\"Moscow\"", "\"E\"", 1), SortOrder::SiteEvent, true},
      {"capitals before small letters", Record(games, "\"Zurich\"", "\"E\"", 9),
       Record(games, "\"amsterdam\"", "\"E\"", 1), SortOrder::SiteEvent, true},
      {"unsigned bytes", Record(games, "\"z\"", "\"E\"", 9),
       Record(games, "\"\xE9\"", "\"E\"", 1), SortOrder::SiteEvent, true},
      {"shorter prefix first", Record(games, "\"abc", "\"E\"", 9),
       Record(games, "\"abcd", "\"E\"", 1), SortOrder::SiteEvent, true},
      {"site decides before event", Record(games, "\"B\"", "\"A\"", 1),
       Record(games, "\"A\"", "\"Z\"", 9), SortOrder::SiteEvent, false},
      {"event decides equal sites", Record(games, "\"S\"", "\"A\"", 9),
       Record(games, "\"S\"", "\"B\"", 1), SortOrder::SiteEvent, true},
      {"load number breaks the tie", Record(games, "\"S\"", "\"E\"", 3),
       Record(games, "\"S\"", "\"E\"", 7), SortOrder::SiteEvent, true},
      {"tie the other way", Record(games, "\"S\"", "\"E\"", 7),
       Record(games, "\"S\"", "\"E\"", 3), SortOrder::SiteEvent, false},
      {"same game", Record(games, "\"S\"", "\"E\"", 3),
       Record(games, "\"S\"", "\"E\"", 3), SortOrder::SiteEvent, false},
      {"load order ignores the values", Record(games, "\"Z\"", "\"Z\"", 2),
       Record(games, "\"A\"", "\"A\"", 5), SortOrder::Load, true},
      {"load order, greater number", Record(games, "\"A\"", "\"A\"", 5),
       Record(games, "\"Z\"", "\"Z\"", 2), SortOrder::Load, false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.less, GameLess(games, &row.a, &row.b, row.order));
  }
}

TEST(GameLess, NullReferenceIsNilSort) {
  GameTable games;
  const GameRecord game = Record(games, "\"S\"", "\"E\"", 1);
  EXPECT_THROW(GameLess(games, nullptr, &game, SortOrder::Load), FatalFault);
  EXPECT_THROW(GameLess(games, &game, nullptr, SortOrder::SiteEvent),
               FatalFault);

  ConsoleHarness harness("\n");
  EXPECT_EQ(231, ExitCodeOf(harness, [&] {
              GameLess(games, &game, nullptr, SortOrder::SiteEvent);
            }));
  EXPECT_EQ("\nTerminating Error: Nil sort\nPress Enter to Halt...",
            harness.Output());
}

// A table whose games have the given sites, all with one event.
GameTable TableOf(const std::vector<std::string>& sites) {
  GameTable games;
  for (const std::string& site : sites) {
    GameRecord& game = games.AddGame("");
    games.SetValue(game, HeaderValue::Site, site);
    games.SetValue(game, HeaderValue::Event, "\"E\"");
  }
  return games;
}

std::vector<std::int64_t> LoadOrder(const GameTable& games) {
  std::vector<std::int64_t> order;
  for (std::size_t i = 1; i <= games.gameCount(); ++i) {
    order.push_back(games.At(i).loadNumber);
  }
  return order;
}

TEST(SortGames, SortsByValuesKeepingLoadOrderAmongEquals) {
  GameTable games = TableOf({"\"Moscow\"", "\"amsterdam\"", "\"Moscow Open\"",
                             "\"Moscow\"", "\"Zurich\"", "\"Moscow\""});
  SortGames(1, games.gameCount(), games, SortOrder::SiteEvent);
  EXPECT_EQ((std::vector<std::int64_t>{3, 1, 4, 6, 5, 2}), LoadOrder(games));
  SortGames(1, games.gameCount(), games, SortOrder::Load);
  EXPECT_EQ((std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}), LoadOrder(games));
}

TEST(SortGames, SortsOnlyTheGivenRange) {
  const struct {
    const char* name;
    std::size_t first;
    std::size_t last;
    std::vector<std::int64_t> order;
  } cases[] = {
      {"whole table", 1, 4, {4, 3, 2, 1}},
      {"inner range", 2, 3, {1, 3, 2, 4}},
      {"one game", 2, 2, {1, 2, 3, 4}},
      {"last below first", 3, 2, {1, 2, 3, 4}},
      {"empty table range", 1, 0, {1, 2, 3, 4}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    GameTable games = TableOf({"\"d\"", "\"c\"", "\"b\"", "\"a\""});
    SortGames(row.first, row.last, games, SortOrder::SiteEvent);
    EXPECT_EQ(row.order, LoadOrder(games));
  }
}

TEST(SortGames, NullReferenceInRangeIsNilSort) {
  GameTable games = TableOf({"\"b\"", "\"a\"", "\"c\""});
  games.References()[1] = nullptr;
  EXPECT_THROW(SortGames(1, 3, games, SortOrder::SiteEvent), FatalFault);
  // Outside the range it is never touched.
  GameTable others = TableOf({"\"b\"", "\"a\"", "\"c\""});
  others.References()[2] = nullptr;
  SortGames(1, 2, others, SortOrder::SiteEvent);
  EXPECT_EQ(2, others.At(1).loadNumber);
}

// A large table: shuffled, already sorted and all equal, its references
// shuffled first (so that the games of a value, which may reach across the
// pieces the sort shares out over threads, are out of load order); the
// second sort restores the exact load order each time.
TEST(SortGames, LargeTablesSortAndSortBack) {
  constexpr std::size_t kGames = 300000;
  std::mt19937 random(7);
  std::vector<std::string> shuffled;
  std::vector<std::string> ascending;
  for (std::size_t i = 0; i < kGames; ++i) {
    shuffled.push_back("\"Site " + std::to_string(random() % 500) + "\"");
    ascending.push_back("\"" + std::to_string(1000000 + i) + "\"");
  }
  std::vector<std::string> equal(kGames, "\"Same\"");
  for (const auto* sites : {&shuffled, &ascending, &equal}) {
    GameTable games = TableOf(*sites);
    std::shuffle(games.References().begin(), games.References().end(), random);
    SortGames(1, games.gameCount(), games, SortOrder::SiteEvent);
    for (std::size_t i = 2; i <= games.gameCount(); ++i) {
      ASSERT_TRUE(
          GameLess(games, &games.At(i - 1), &games.At(i), SortOrder::SiteEvent))
          << "position " << i;
    }
    SortGames(1, games.gameCount(), games, SortOrder::Load);
    for (std::size_t i = 1; i <= games.gameCount(); ++i) {
      ASSERT_EQ(static_cast<std::int64_t>(i), games.At(i).loadNumber);
    }
  }
}

// A value drawn from `pool`, the pools standing for the kinds of collection
// the sorts meet.
std::string Pick(const std::vector<std::string>& pool, std::mt19937& random) {
  return pool[random() % pool.size()];
}

// Sorts a copy of the references with GameLess alone, as the reference the
// fast sorts must match exactly.
std::vector<GameRecord*> ComparisonOrder(GameTable& games, std::size_t first,
                                         std::size_t last, SortOrder order) {
  std::vector<GameRecord*> expected = games.References();
  std::sort(expected.begin() + static_cast<std::ptrdiff_t>(first - 1),
            expected.begin() + static_cast<std::ptrdiff_t>(last),
            [&games, order](const GameRecord* a, const GameRecord* b) {
              return GameLess(games, a, b, order);
            });
  return expected;
}

TEST(SortGames, MatchesComparisonSortOnVariedTables) {
  using namespace std::string_literals;
  const std::vector<std::string> few = {"\"Moskva URS\"", "\"Moscow\"", "\"?\"",
                                        "\"Berlin GER\"", "\"\""};
  // Prefixes of one another, NUL bytes inside, high bytes, a lone quote and
  // an empty value: every way two values can differ by bytes.
  const std::vector<std::string> tricky = {
      "\"a"s,       "\"a\""s,         "\"a\"\""s,  "\"a\0\""s,  "\"a\0b\""s,
      "\"a\0\0\""s, "\"\xE9t\xE9\""s, "\"\xFF\""s, "\"\x7F\""s, "\""s,
      ""s,          "\"A\""s,         "\"a \""s};
  struct Row {
    const char* name;
    std::size_t games;
    std::function<std::string(std::size_t, std::mt19937&)> site;
    std::function<std::string(std::size_t, std::mt19937&)> event;
  };
  const Row rows[] = {
      {"few values, many ties", 5000,
       [&](std::size_t, std::mt19937& r) { return Pick(few, r); },
       [&](std::size_t, std::mt19937& r) { return Pick(few, r); }},
      {"all distinct", 3000,
       [](std::size_t i, std::mt19937&) {
         return "\"" + std::to_string((i * 7919) % 3001) + "\"";
       },
       [](std::size_t, std::mt19937&) { return std::string("\"E\""); }},
      {"tricky bytes", 4000,
       [&](std::size_t, std::mt19937& r) { return Pick(tricky, r); },
       [&](std::size_t, std::mt19937& r) { return Pick(tricky, r); }},
      {"all equal", 2000,
       [](std::size_t, std::mt19937&) { return std::string("\"S\""); },
       [](std::size_t, std::mt19937&) { return std::string("\"E\""); }},
      // Enough distinct values for the sort of the values to cut them into
      // ranges for several threads; beginnings that many values share, of
      // lengths at and beside the eight-byte steps the values are sorted
      // by, and ends that are prefixes of one another or hold NUL bytes.
      {"many distinct values sharing beginnings", 60000,
       [](std::size_t, std::mt19937& r) {
         // With the opening quote: 1, 7, 8, 9, 16, 17 and 24 bytes.
         const std::string beginnings[] = {"",
                                           "https:",
                                           "https:/",
                                           "https://",
                                           "https://server.",
                                           "https://server.e",
                                           "https://server.example/"};
         std::string value =
             "\"" + beginnings[r() % 7] + std::to_string(r() % 50000);
         value.resize(value.size() - r() % 3);
         if (r() % 7 == 0) {
           value.append(1 + r() % 9, '\0');
         }
         return value + "\"";
       },
       [](std::size_t, std::mt19937& r) {
         return "\"Event " + std::to_string(r() % 20000) + "\"";
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::mt19937 random(11);
    GameTable games;
    for (std::size_t i = 0; i < row.games; ++i) {
      GameRecord& game = games.AddGame("");
      games.SetValue(game, HeaderValue::Site, row.site(i, random));
      games.SetValue(game, HeaderValue::Event, row.event(i, random));
    }
    // Start from a shuffled table, so that runs of ties are not in load
    // order on entry.
    std::shuffle(games.References().begin(), games.References().end(), random);
    const std::size_t count = games.gameCount();
    for (const auto& [first, last] :
         {std::pair<std::size_t, std::size_t>{1, count}, {3, count - 5}}) {
      SCOPED_TRACE("positions " + std::to_string(first) + " to " +
                   std::to_string(last));
      for (const SortOrder order : {SortOrder::SiteEvent, SortOrder::Load}) {
        const std::vector<GameRecord*> expected =
            ComparisonOrder(games, first, last, order);
        SiteEventNumbering numbering;
        SortGames(first, last, games, order, &numbering);
        ASSERT_EQ(expected, games.References());
        // A Site and Event sort of the whole table numbers the values by
        // the games' new positions; any other sort numbers nothing.
        const bool whole =
            order == SortOrder::SiteEvent && first == 1 && last == count;
        for (const auto& [numbered, value] :
             {std::pair{&numbering.site, HeaderValue::Site},
              std::pair{&numbering.event, HeaderValue::Event}}) {
          ASSERT_EQ(whole ? count : 0, numbered->size());
          const std::vector<std::uint32_t> numberAt = numbered->NumberAt();
          for (std::size_t i = 0; i < numberAt.size(); ++i) {
            const std::string_view text = games.Value(games.At(i + 1), value);
            ASSERT_EQ(text, numbered->numbers.texts()[numberAt[i]]);
            ASSERT_EQ(numberAt[i],
                      numbered->numbers.Find(text, TextNumbers::HashOf(text)));
          }
        }
      }
      std::shuffle(games.References().begin(), games.References().end(),
                   random);
    }
  }
}

// Load numbers that are not those of the records' order (1 on, as they lie
// in memory), or not even consecutive and distinct (sorted by comparison,
// as GameLess orders them), still give load order.
TEST(SortGames, LoadOrderWithGapsOrRepeats) {
  const struct {
    const char* name;
    std::vector<std::int64_t> numbers;
  } cases[] = {
      {"consecutive, not in the records' order", {3, 1, 4, 2, 5}},
      {"the records' order but one", {1, 2, 3, 5, 4}},
      {"a gap", {5, 1, 9, 2, 4}},
      {"a repeat", {3, 1, 3, 2, 4}},
      {"repeat filling the span", {3, 1, 1, 4}},
      {"negative and huge",
       {std::numeric_limits<std::int64_t>::max(), -4,
        std::numeric_limits<std::int64_t>::min(), 0}},
      {"consecutive from 10", {12, 10, 13, 11}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    GameTable games = TableOf(std::vector<std::string>(row.numbers.size()));
    for (std::size_t i = 0; i < row.numbers.size(); ++i) {
      games.References()[i]->loadNumber = row.numbers[i];
    }
    SortGames(1, games.gameCount(), games, SortOrder::Load);
    std::vector<std::int64_t> expected = row.numbers;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, LoadOrder(games));
  }
}

// The middle-element quicksort, step by step, with GameLess as its only
// comparison: the order the fast sorts must give exactly. Positions are
// 1-based, into `table`, whose records belong to `games`.
void PlainQuicksort(const GameTable& games, long first, long last,
                    std::vector<GameRecord*>& table, SortOrder order) {
  if (last <= first) {
    return;
  }
  const auto at = [&table](long position) -> GameRecord*& {
    return table[static_cast<std::size_t>(position - 1)];
  };
  GameRecord* const pivot = at((first + last) / 2);
  long i = first;
  long j = last;
  do {
    while (GameLess(games, at(i), pivot, order)) {
      ++i;
    }
    while (GameLess(games, pivot, at(j), order)) {
      --j;
    }
    if (i <= j) {
      std::swap(at(i), at(j));
      ++i;
      --j;
    }
  } while (j > i);
  if (first < j) {
    PlainQuicksort(games, first, j, table, order);
  }
  if (i < last) {
    PlainQuicksort(games, i, last, table, order);
  }
}

TEST(SortGames, MatchesThePlainQuicksortOnRandomTables) {
  using namespace std::string_literals;
  // Few values, so that ties are frequent; empty values, prefixes, a blank
  // and "!" below the closing quote, NUL and high bytes.
  const std::vector<std::string> pool = {""s,
                                         "\"\""s,
                                         "\"Moscow\""s,
                                         "\"Moscow Open\""s,
                                         "\"Moscow!\""s,
                                         "\"moscow\""s,
                                         "\"Zurich\""s,
                                         "\"amsterdam\""s,
                                         "\"?\""s,
                                         "\"a\0\""s,
                                         "\"\xE9\""s,
                                         "\"Moscow"s};
  std::mt19937 random(31);
  for (int round = 0; round < 400; ++round) {
    const std::size_t count = 1 + random() % 60;
    const std::size_t siteKinds = 1 + random() % pool.size();
    const std::size_t eventKinds = 1 + random() % pool.size();
    GameTable games;
    for (std::size_t i = 0; i < count; ++i) {
      GameRecord& game = games.AddGame("");
      games.SetValue(game, HeaderValue::Site, pool[random() % siteKinds]);
      games.SetValue(game, HeaderValue::Event, pool[random() % eventKinds]);
    }
    std::shuffle(games.References().begin(), games.References().end(), random);
    std::size_t first = 1;
    std::size_t last = count;
    if (random() % 3 == 0) {
      first = 1 + random() % count;
      last = first + random() % (count - first + 1);
    }
    SCOPED_TRACE("round " + std::to_string(round) + ", positions " +
                 std::to_string(first) + " to " + std::to_string(last));
    for (const SortOrder order : {SortOrder::SiteEvent, SortOrder::Load}) {
      std::vector<GameRecord*> expected = games.References();
      PlainQuicksort(games, static_cast<long>(first), static_cast<long>(last),
                     expected, order);
      SortGames(first, last, games, order);
      ASSERT_EQ(expected, games.References());
    }
    // A null reference anywhere inside a range of two or more is "Nil
    // sort", as the plain quicksort meets it; one outside is left alone.
    if (count >= 2) {
      const std::size_t hole = random() % count;
      std::vector<GameRecord*> withHole = games.References();
      withHole[hole] = nullptr;
      std::vector<GameRecord*> expected = withHole;
      const std::string expectedMessage = FatalMessageOf([&] {
        PlainQuicksort(games, static_cast<long>(first), static_cast<long>(last),
                       expected, SortOrder::SiteEvent);
      });
      games.References() = withHole;
      EXPECT_EQ(expectedMessage, FatalMessageOf([&] {
                  SortGames(first, last, games, SortOrder::SiteEvent);
                }));
      if (expectedMessage.empty()) {
        EXPECT_EQ(expected, games.References());
      }
    }
  }
}

}  // namespace
}  // namespace tagmend
