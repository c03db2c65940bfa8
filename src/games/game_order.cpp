#include "games/game_order.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <span>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "console/console.h"

namespace tagmend {

namespace {

using References = std::span<GameRecord*>;

void ComparisonSort(const GameTable& table, References games, SortOrder order) {
  std::sort(games.begin(), games.end(),
            [&table, order](const GameRecord* a, const GameRecord* b) {
              return GameLess(table, a, b, order);
            });
}

bool LoadLess(const GameRecord* a, const GameRecord* b) {
  return a->loadNumber < b->loadNumber;
}

// The rank of each game's value among the distinct values of `games`, in
// the order GameLess gives them. Each distinct value is compared only
// while its rank is decided, so ties cost a hash lookup and no comparison.
// Gives the number of distinct values in `distinct`.
template <typename ValueOf>
std::vector<std::uint32_t> RankValues(References games, ValueOf valueOf,
                                      std::size_t& distinct) {
  std::unordered_map<std::string_view, std::uint32_t> idOfValue;
  std::vector<std::string_view> values;
  std::vector<std::uint32_t> ranks(games.size());
  std::string_view previous;
  for (std::size_t i = 0; i < games.size(); ++i) {
    // Games of one tournament follow each other with the same values, so
    // most values are the one before and need no lookup.
    const std::string_view value = valueOf(*games[i]);
    if (i > 0 && value == previous) {
      ranks[i] = ranks[i - 1];
      continue;
    }
    const auto [entry, added] =
        idOfValue.try_emplace(value, static_cast<std::uint32_t>(values.size()));
    if (added) {
      values.push_back(entry->first);
    }
    ranks[i] = entry->second;
    previous = value;
  }
  std::vector<std::uint32_t> byValue(values.size());
  std::iota(byValue.begin(), byValue.end(), std::uint32_t{0});
  std::sort(byValue.begin(), byValue.end(),
            [&values](std::uint32_t a, std::uint32_t b) {
              return values[a] < values[b];
            });
  std::vector<std::uint32_t> rankOfId(values.size());
  for (std::size_t rank = 0; rank < byValue.size(); ++rank) {
    rankOfId[byValue[rank]] = static_cast<std::uint32_t>(rank);
  }
  for (std::uint32_t& rank : ranks) {
    rank = rankOfId[rank];
  }
  distinct = values.size();
  return ranks;
}

// Stable counting sort of the indices `from` by `keys[index]` (each below
// `keyCount`) into `to`.
void CountingSort(const std::vector<std::uint32_t>& from,
                  const std::vector<std::uint32_t>& keys, std::size_t keyCount,
                  std::vector<std::uint32_t>& to) {
  std::vector<std::size_t> starts(keyCount + 1, 0);
  for (const std::uint32_t index : from) {
    ++starts[keys[index] + 1];
  }
  std::partial_sum(starts.begin(), starts.end(), starts.begin());
  for (const std::uint32_t index : from) {
    to[starts[keys[index]]++] = index;
  }
}

// Site and Event order without comparing records: the values are ranked
// once, the games are put in rank order by two stable counting passes
// (Event, then Site), and a run of games with equal values, which keeps the
// order the games had, is sorted by load number only where it is not so
// already.
void SortBySiteEvent(const GameTable& table, References games) {
  // The two rankings read the table only, so they run side by side.
  std::size_t siteCount = 0;
  std::size_t eventCount = 0;
  std::vector<std::uint32_t> siteRanks;
  std::thread siteRanking([&] {
    siteRanks = RankValues(
        games, [&table](const GameRecord& game) { return table.site(game); },
        siteCount);
  });
  const std::vector<std::uint32_t> eventRanks = RankValues(
      games, [&table](const GameRecord& game) { return table.event(game); },
      eventCount);
  siteRanking.join();

  std::vector<std::uint32_t> indices(games.size());
  std::iota(indices.begin(), indices.end(), std::uint32_t{0});
  std::vector<std::uint32_t> byEvent(games.size());
  CountingSort(indices, eventRanks, eventCount, byEvent);
  CountingSort(byEvent, siteRanks, siteCount, indices);
  std::vector<std::uint32_t>().swap(byEvent);

  std::vector<GameRecord*> sorted(games.size());
  for (std::size_t i = 0; i < games.size(); ++i) {
    sorted[i] = games[indices[i]];
  }
  std::size_t runStart = 0;
  for (std::size_t i = 1; i <= sorted.size(); ++i) {
    if (i < sorted.size() &&
        siteRanks[indices[i]] == siteRanks[indices[runStart]] &&
        eventRanks[indices[i]] == eventRanks[indices[runStart]]) {
      continue;
    }
    const auto first = sorted.begin() + static_cast<std::ptrdiff_t>(runStart);
    const auto last = sorted.begin() + static_cast<std::ptrdiff_t>(i);
    if (!std::is_sorted(first, last, LoadLess)) {
      std::sort(first, last, LoadLess);
    }
    runStart = i;
  }
  std::copy(sorted.begin(), sorted.end(), games.begin());
}

// Load order by placing each game at its load number's position, when the
// load numbers of `games` are consecutive and distinct (as they are for a
// whole table: 1 to gameCount()). False, with nothing moved, otherwise.
bool PlaceByLoadNumber(References games) {
  const auto [lowest, highest] =
      std::minmax_element(games.begin(), games.end(), LoadLess);
  const std::int64_t low = (*lowest)->loadNumber;
  const std::int64_t high = (*highest)->loadNumber;
  if (high < low ||
      static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low) !=
          games.size() - 1) {
    return false;
  }
  std::vector<GameRecord*> placed(games.size(), nullptr);
  for (GameRecord* game : games) {
    GameRecord*& slot = placed[static_cast<std::size_t>(
        static_cast<std::uint64_t>(game->loadNumber) -
        static_cast<std::uint64_t>(low))];
    if (slot != nullptr) {
      return false;
    }
    slot = game;
  }
  std::copy(placed.begin(), placed.end(), games.begin());
  return true;
}

}  // namespace

bool GameLess(const GameTable& games, const GameRecord* a, const GameRecord* b,
              SortOrder order) {
  if (a == nullptr || b == nullptr) {
    FatalError("Nil sort");
  }
  // Values compare as std::string_view does: byte by byte as unsigned
  // codes, a prefix before the longer value.
  if (order == SortOrder::SiteEvent) {
    if (const int site = games.site(*a).compare(games.site(*b)); site != 0) {
      return site < 0;
    }
    if (const int event = games.event(*a).compare(games.event(*b));
        event != 0) {
      return event < 0;
    }
  }
  return a->loadNumber < b->loadNumber;
}

void SortGames(std::size_t first, std::size_t last, GameTable& games,
               SortOrder order) {
  std::vector<GameRecord*>& references = games.References();
  last = std::min(last, references.size());
  if (first < 1 || last <= first) {
    return;
  }
  const References range(references.data() + (first - 1), last - first + 1);
  // Every game of a range takes part in some comparison, so a null
  // reference anywhere in it is fatal.
  if (std::find(range.begin(), range.end(), nullptr) != range.end()) {
    FatalError("Nil sort");
  }
  // GameLess is a strict total order when load numbers are unique, so any
  // correct sort gives the one order its keys determine; the fast paths
  // below give it without comparing records pairwise.
  if (order == SortOrder::Load) {
    if (!PlaceByLoadNumber(range)) {
      ComparisonSort(games, range, order);
    }
    return;
  }
  if (range.size() > std::numeric_limits<std::uint32_t>::max()) {
    ComparisonSort(games, range, order);
    return;
  }
  SortBySiteEvent(games, range);
}

}  // namespace tagmend
