#include "games/game_order.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "console/console.h"
#include "support/parallel_for.h"
#include "support/text_numbers.h"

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

// The distinct values of a field in value order: the number of the value
// of each rank, and the rank of each number.
struct ValueOrder {
  std::vector<std::uint32_t> numberOfRank;
  std::vector<std::uint32_t> rankOfNumber;
};

// A value by number, with the bytes that sort it at the depth it is at.
struct Keyed {
  std::uint64_t key;   // eight bytes read as a number, zeros past the end
  std::uint32_t rest;  // the bytes left from the depth on, 9 for more than 8
  std::uint32_t number;
};

// Sorts `items`, numbers of distinct `values`, by value, eight bytes at a
// time: from the bytes all of a part's values share on, by the next eight
// bytes read as a number (zeros past a value's end) and how many bytes are
// left, then again each run of items equal in both, from the bytes its
// values share on, until no run is left. Values that share a long
// beginning (the addresses of one server) thus cost few byte comparisons.
void SortByBytes(const std::vector<std::string_view>& values,
                 std::span<Keyed> items) {
  struct Part {
    std::span<Keyed> items;
    std::size_t depth;
  };
  std::vector<Part> parts{{items, 0}};
  while (!parts.empty()) {
    const auto [part, known] = parts.back();
    parts.pop_back();
    const std::string_view front = values[part.front().number];
    std::size_t depth = front.size();
    for (const Keyed& item : part) {
      const std::string_view value = values[item.number];
      const std::size_t most = std::min(depth, value.size());
      depth =
          known + static_cast<std::size_t>(std::mismatch(front.begin() + known,
                                                         front.begin() + most,
                                                         value.begin() + known)
                                               .first -
                                           (front.begin() + known));
    }
    for (Keyed& item : part) {
      const std::string_view value = values[item.number];
      const std::size_t left = value.size() - depth;
      std::uint64_t key = 0;
      for (std::size_t b = 0; b < std::min<std::size_t>(left, 8); ++b) {
        key |= std::uint64_t{static_cast<unsigned char>(value[depth + b])}
               << (56 - 8 * b);
      }
      item.key = key;
      item.rest = static_cast<std::uint32_t>(std::min<std::size_t>(left, 9));
    }
    std::sort(part.begin(), part.end(), [](const Keyed& a, const Keyed& b) {
      return a.key != b.key ? a.key < b.key : a.rest < b.rest;
    });
    for (std::size_t start = 0; start < part.size();) {
      std::size_t end = start + 1;
      while (end < part.size() && part[end].key == part[start].key &&
             part[end].rest == part[start].rest) {
        ++end;
      }
      if (end - start > 1) {
        parts.push_back({part.subspan(start, end - start), depth + 8});
      }
      start = end;
    }
  }
}

// Puts the distinct `values` (by number) in order on up to `threads`
// threads: the values are cut into one range a thread at values drawn from
// an evenly spaced sample, each thread moves one stretch of the values to
// their ranges, then the ranges are sorted side by side (SortByBytes), so
// nothing is merged afterwards, and each range's thread fills in its
// ranks.
ValueOrder OrderValues(const std::vector<std::string_view>& values,
                       std::size_t threads) {
  constexpr std::size_t kSamplesPerRange = 256;
  const std::size_t count = values.size();
  const std::size_t ranges =
      std::clamp<std::size_t>(threads, 1, count / 8192 + 1);
  const auto valueLess = [&values](std::uint32_t a, std::uint32_t b) {
    return values[a] < values[b];
  };
  std::vector<std::string_view> splitters;
  if (ranges > 1) {
    std::vector<std::uint32_t> sample;
    const std::size_t sampleSize = ranges * kSamplesPerRange;
    for (std::size_t i = 0; i < sampleSize; ++i) {
      sample.push_back(static_cast<std::uint32_t>(count * i / sampleSize));
    }
    std::sort(sample.begin(), sample.end(), valueLess);
    for (std::size_t range = 1; range < ranges; ++range) {
      splitters.push_back(values[sample[range * kSamplesPerRange]]);
    }
  }
  // Each thread's stretch of numbers, and (by stretch and range) how many
  // of the stretch's values fall in the range, then where they go.
  const std::size_t stretches = ranges;
  const auto startOf = [count, stretches](std::size_t stretch) {
    return count * stretch / stretches;
  };
  std::vector<std::uint32_t> rangeOf(count);
  std::vector<std::size_t> places(stretches * ranges, 0);
  ParallelFor(stretches, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t stretch = begin; stretch < end; ++stretch) {
      for (std::size_t n = startOf(stretch); n < startOf(stretch + 1); ++n) {
        rangeOf[n] = static_cast<std::uint32_t>(
            std::upper_bound(splitters.begin(), splitters.end(), values[n]) -
            splitters.begin());
        ++places[stretch * ranges + rangeOf[n]];
      }
    }
  });
  std::vector<std::size_t> rangeStarts(ranges + 1, 0);
  std::size_t next = 0;
  for (std::size_t range = 0; range < ranges; ++range) {
    rangeStarts[range] = next;
    for (std::size_t stretch = 0; stretch < stretches; ++stretch) {
      std::size_t& place = places[stretch * ranges + range];
      next += std::exchange(place, next);
    }
  }
  rangeStarts[ranges] = next;
  std::vector<Keyed> placed(count);
  ParallelFor(stretches, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t stretch = begin; stretch < end; ++stretch) {
      for (std::size_t n = startOf(stretch); n < startOf(stretch + 1); ++n) {
        placed[places[stretch * ranges + rangeOf[n]]++].number =
            static_cast<std::uint32_t>(n);
      }
    }
  });
  ValueOrder order;
  order.numberOfRank.resize(count);
  order.rankOfNumber.resize(count);
  ParallelFor(ranges, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t range = begin; range < end; ++range) {
      const auto first =
          placed.begin() + static_cast<std::ptrdiff_t>(rangeStarts[range]);
      const auto last =
          placed.begin() + static_cast<std::ptrdiff_t>(rangeStarts[range + 1]);
      if (first == last) {
        continue;
      }
      SortByBytes(values, {first, last});
      for (std::size_t rank = rangeStarts[range]; rank < rangeStarts[range + 1];
           ++rank) {
        order.numberOfRank[rank] = placed[rank].number;
        order.rankOfNumber[placed[rank].number] =
            static_cast<std::uint32_t>(rank);
      }
    }
  });
  return order;
}

// The values of one field ranked: the rank of each game's value among the
// distinct values, in the order GameLess gives them, the number in
// `numbering` of the value of each rank, and the numbering itself.
struct RankedValues {
  std::vector<std::uint32_t> ranks;  // by the games' places in `games`
  std::vector<std::uint32_t> numberOfRank;
  // By rank, how many games have values of the ranks below it.
  std::vector<std::uint32_t> starts;
  ValueNumbering numbering;
};

// Ranks the values `valueOf` of `games` on `threads` threads. Each
// distinct value is compared only while its rank is decided, so ties cost
// a hash lookup and no comparison: the values are numbered (NumberTexts),
// then the distinct values are sorted. How many games hold each value is
// counted meanwhile, for the counting sort by rank. `onNumbered` is called
// with the distinct texts, by number, as soon as they are numbered.
template <typename ValueOf, typename OnNumbered>
RankedValues RankValues(References games, ValueOf valueOf, std::size_t threads,
                        const OnNumbered& onNumbered) {
  NumberedTexts numbered = NumberTexts(
      games.size(), threads, [&](std::size_t i) { return valueOf(*games[i]); });
  RankedValues ranked;
  std::vector<std::uint32_t> gamesOf(numbered.table.texts().size(), 0);
  std::thread counting([&] {
    for (const std::uint32_t number : numbered.numbers) {
      ++gamesOf[number];
    }
  });
  ranked.numbering.numbers = std::move(numbered.table);
  TextNumbers& values = ranked.numbering.numbers;
  // The distinct values are copied side by side first: the sort then
  // compares bytes that lie close together instead of bytes spread over the
  // whole source.
  ranked.numbering.storage =
      std::make_unique_for_overwrite<char[]>(values.TextBytes() + 1);
  values.MoveTexts(ranked.numbering.storage.get(), threads);
  onNumbered(values.texts());
  ValueOrder order = OrderValues(values.texts(), threads);
  const std::vector<std::uint32_t>& rankOfNumber = order.rankOfNumber;
  ranked.numberOfRank = std::move(order.numberOfRank);
  counting.join();
  ranked.starts.resize(gamesOf.size());
  std::uint32_t below = 0;
  for (std::size_t rank = 0; rank < gamesOf.size(); ++rank) {
    ranked.starts[rank] = below;
    below += gamesOf[ranked.numberOfRank[rank]];
  }
  ranked.ranks = std::move(numbered.numbers);
  std::vector<std::uint32_t>& ranks = ranked.ranks;
  ParallelFor(ranks.size(), 65536, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      ranks[i] = rankOfNumber[ranks[i]];
    }
  });
  return ranked;
}

// Stable counting sort of the indices `from` by `keys[index]` into `to`,
// the indices with key k going from starts[k] on; the indices 0 to
// keys.size() - 1 in order when `from` is null.
void CountingSort(const std::vector<std::uint32_t>* from,
                  const std::vector<std::uint32_t>& keys,
                  std::vector<std::uint32_t> starts,
                  std::vector<std::uint32_t>& to) {
  if (from == nullptr) {
    for (std::size_t index = 0; index < keys.size(); ++index) {
      to[starts[keys[index]]++] = static_cast<std::uint32_t>(index);
    }
    return;
  }
  for (const std::uint32_t index : *from) {
    to[starts[keys[index]]++] = index;
  }
}

// Site and Event order without comparing records: the values are ranked
// once, the games are put in rank order by two stable counting passes
// (Event, then Site), and a run of games with equal values, which keeps the
// order the games had, is sorted by load number only where it is not so
// already. Fills `numbering`, when given, with the values' numbers by the
// games' new places.
void SortBySiteEvent(const GameTable& table, References games,
                     SiteEventNumbering* numbering) {
  // The two rankings read the table only, so they run side by side.
  const std::size_t threads =
      std::max<std::size_t>(1, std::thread::hardware_concurrency() / 2);
  const auto onNumbered = [numbering](std::size_t field) {
    return [numbering, field](std::span<const std::string_view> texts) {
      if (numbering != nullptr && numbering->onNumbered) {
        numbering->onNumbered(field, texts);
      }
    };
  };
  RankedValues sites;
  std::thread siteRanking([&] {
    sites = RankValues(
        games, [&table](const GameRecord& game) { return table.site(game); },
        threads, onNumbered(0));
  });
  RankedValues events = RankValues(
      games, [&table](const GameRecord& game) { return table.event(game); },
      threads, onNumbered(1));
  // The Event pass needs the Event ranks only, so it is made while the
  // Sites are still being ranked; so are the arrays that the Site pass and
  // the moves fill, whose fresh pages cost a fault each when first touched
  // (about half a millisecond a megabyte).
  const std::vector<std::uint32_t>& eventRanks = events.ranks;
  std::vector<std::uint32_t> byEvent(games.size());
  CountingSort(nullptr, eventRanks, std::move(events.starts), byEvent);
  std::vector<std::uint32_t> indices(games.size());
  std::vector<GameRecord*> sorted(games.size());
  // The passes keep the order the games had within each run of equal
  // values, so when they come in load order (as they do after the
  // loading), no run needs a look.
  const bool inLoadOrder = std::is_sorted(games.begin(), games.end(), LoadLess);
  siteRanking.join();
  const std::vector<std::uint32_t>& siteRanks = sites.ranks;
  CountingSort(&byEvent, siteRanks, std::move(sites.starts), indices);
  std::vector<std::uint32_t>().swap(byEvent);

  constexpr std::size_t kGamesPerThread = 65536;
  ParallelFor(games.size(), kGamesPerThread,
              [&](std::size_t begin, std::size_t end) {
                for (std::size_t i = begin; i < end; ++i) {
                  sorted[i] = games[indices[i]];
                }
              });
  const auto sameValues = [&](std::size_t a, std::size_t b) {
    return siteRanks[indices[a]] == siteRanks[indices[b]] &&
           eventRanks[indices[a]] == eventRanks[indices[b]];
  };
  if (!inLoadOrder) {
    // Each piece takes the runs that start in it, to their ends.
    ParallelFor(
        games.size(), kGamesPerThread, [&](std::size_t begin, std::size_t end) {
          std::size_t runStart = begin;
          while (runStart < end && runStart > 0 &&
                 sameValues(runStart, runStart - 1)) {
            ++runStart;
          }
          while (runStart < end) {
            std::size_t runEnd = runStart + 1;
            while (runEnd < sorted.size() && sameValues(runEnd, runStart)) {
              ++runEnd;
            }
            const auto first =
                sorted.begin() + static_cast<std::ptrdiff_t>(runStart);
            const auto last =
                sorted.begin() + static_cast<std::ptrdiff_t>(runEnd);
            if (!std::is_sorted(first, last, LoadLess)) {
              std::sort(first, last, LoadLess);
            }
            runStart = runEnd;
          }
        });
  }
  ParallelFor(games.size(), kGamesPerThread,
              [&](std::size_t begin, std::size_t end) {
                std::copy(sorted.begin() + static_cast<std::ptrdiff_t>(begin),
                          sorted.begin() + static_cast<std::ptrdiff_t>(end),
                          games.begin() + static_cast<std::ptrdiff_t>(begin));
              });
  if (numbering == nullptr) {
    return;
  }
  // The games of a run share their ranks, so the sort by load number
  // within a run leaves the game at `i` with the ranks of indices[i].
  const auto placeBefore =
      std::make_shared<const std::vector<std::uint32_t>>(std::move(indices));
  const auto hand = [&](RankedValues& ranked) {
    ValueNumbering& to = ranked.numbering;
    to.rankBefore = std::move(ranked.ranks);
    to.numberOfRank = std::move(ranked.numberOfRank);
    to.placeBefore = placeBefore;
    return std::move(to);
  };
  numbering->site = hand(sites);
  numbering->event = hand(events);
}

// Load order by placing each game at its load number's position, when the
// load numbers of `games` are consecutive and distinct (as they are for a
// whole table: 1 to gameCount()). False, with nothing moved, otherwise.
// The records are read in the order of the references, which is far from
// the order they lie in, so the work is shared out over threads.
bool PlaceByLoadNumber(References games) {
  constexpr std::size_t kLeastPerThread = 65536;
  const std::size_t count = games.size();
  std::vector<std::int64_t> numbers(count);
  std::mutex boundsMutex;
  std::int64_t low = std::numeric_limits<std::int64_t>::max();
  std::int64_t high = std::numeric_limits<std::int64_t>::min();
  ParallelFor(count, kLeastPerThread, [&](std::size_t begin, std::size_t end) {
    std::int64_t pieceLow = std::numeric_limits<std::int64_t>::max();
    std::int64_t pieceHigh = std::numeric_limits<std::int64_t>::min();
    for (std::size_t i = begin; i < end; ++i) {
      numbers[i] = games[i]->loadNumber;
      pieceLow = std::min(pieceLow, numbers[i]);
      pieceHigh = std::max(pieceHigh, numbers[i]);
    }
    const std::lock_guard<std::mutex> lock(boundsMutex);
    low = std::min(low, pieceLow);
    high = std::max(high, pieceHigh);
  });
  if (high < low ||
      static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low) !=
          count - 1) {
    return false;
  }
  // Each slot is taken once when the load numbers are distinct; a slot
  // found taken tells that two games share one.
  std::vector<GameRecord*> placed(count, nullptr);
  std::atomic<bool> shared{false};
  ParallelFor(count, kLeastPerThread, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      GameRecord*& slot = placed[static_cast<std::size_t>(
          static_cast<std::uint64_t>(numbers[i]) -
          static_cast<std::uint64_t>(low))];
      if (std::atomic_ref<GameRecord*>(slot).exchange(games[i]) != nullptr) {
        shared = true;
      }
    }
  });
  if (shared) {
    return false;
  }
  ParallelFor(count, kLeastPerThread, [&](std::size_t begin, std::size_t end) {
    std::copy(placed.begin() + static_cast<std::ptrdiff_t>(begin),
              placed.begin() + static_cast<std::ptrdiff_t>(end),
              games.begin() + static_cast<std::ptrdiff_t>(begin));
  });
  return true;
}

}  // namespace

std::vector<std::uint32_t> ValueNumbering::NumberAt() const {
  std::vector<std::uint32_t> numberAt(size());
  ParallelFor(size(), 65536, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      numberAt[i] = numberOfRank[rankBefore[(*placeBefore)[i]]];
    }
  });
  return numberAt;
}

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
               SortOrder order, SiteEventNumbering* numbering) {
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
    // The whole table goes back to load order most cheaply by the order its
    // records lie in.
    if (range.size() == games.gameCount() && games.PlaceInStoredOrder()) {
      return;
    }
    if (!PlaceByLoadNumber(range)) {
      ComparisonSort(games, range, order);
    }
    return;
  }
  if (range.size() > std::numeric_limits<std::uint32_t>::max()) {
    ComparisonSort(games, range, order);
    return;
  }
  SortBySiteEvent(
      games, range,
      first == 1 && range.size() == games.gameCount() ? numbering : nullptr);
}

}  // namespace tagmend
