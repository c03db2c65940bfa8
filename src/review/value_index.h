#pragma once

// The distinct working values of one field (Site, Event or Round) of the
// games under review, each kept once with the games that hold it, and an
// index of their three-character runs that finds the values containing a
// given text. A rule reads only its entry and the value, so the review
// tries an entry once per distinct value and touches only the games of the
// values it changes. The index follows the games: a game given another
// working value is moved to it (a new value is added), and a value that no
// game holds any more is skipped.
//
// A second index of runs of three finds the values by their shape (each
// digit read as '0', each capital as 'A', each small letter as 'a'): the
// values a mask pattern can match are those whose shape holds the
// pattern's.
//
// The games can also move value by value (MoveValues), without a step per
// game: each game belongs to a group, a value's games are the groups joined
// under the value's current group, and moving a value joins its group
// under that of the new value. SettleGroups and Reached tell which games
// such moves reached.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "games/game_order.h"
#include "games/game_table.h"
#include "support/text_numbers.h"

namespace tagmend {

class ValueIndex {
 public:
  using ValueId = std::uint32_t;

  // Indexes the value `which` of the games at positions 1 to gameCount(),
  // on up to `threads` threads.
  // REQUIRES: gameCount() fits in 32 bits.
  ValueIndex(GameTable& games, HeaderValue which,
             std::size_t threads = std::thread::hardware_concurrency());
  // The filling of the buckets of an index, which goes on while the index
  // is used and can begin before it is made (StartFills).
  class Fills;
  // Begins to fill, on up to `threads` threads, the buckets of an index of
  // the distinct values `texts` (by number), to be made later from a
  // numbering of the same texts: the index is ready sooner. The texts stay
  // where they are until the index is gone.
  static std::unique_ptr<Fills> StartFills(
      std::span<const std::string_view> texts,
      std::size_t threads = std::thread::hardware_concurrency());

  // Indexes the values `numbering` holds, a numbering of the values of one
  // field of the games as they stand, on up to `threads` threads; with the
  // `fills` begun for its texts, when not null.
  explicit ValueIndex(
      ValueNumbering numbering, std::unique_ptr<Fills> fills = nullptr,
      std::size_t threads = std::thread::hardware_concurrency());
  ~ValueIndex();
  // The lookup refers to the texts where they lie, so an index stays put.
  ValueIndex(const ValueIndex&) = delete;
  ValueIndex& operator=(const ValueIndex&) = delete;

  // The value the game at 1-based `position` holds.
  ValueId IdAt(std::size_t position) const {
    return groupValue_[RootOf(groupAt_[position - 1])];
  }
  std::string_view Text(ValueId id) const { return numbers_.texts()[id]; }
  // How many values there are, held by some game or not: ids run from 0 to
  // one below it.
  std::size_t ValueCount() const { return numbers_.texts().size(); }

  // The id of `text`, added as a value that no game holds yet when it is
  // new.
  ValueId Add(std::string_view text);
  // Makes `id` the value the game at 1-based `position` holds.
  void Move(std::size_t position, ValueId id);

  // Appends to `ids` every value that some game holds and whose text
  // contains `literal`; with an empty `literal`, every value some game
  // holds. In no particular order. While the buckets are still being
  // filled, waits for them with `waitForFills`, and otherwise looks at
  // every value instead.
  void FindContaining(std::string_view literal, std::vector<ValueId>& ids,
                      bool waitForFills = true) const;
  // The same, of the values whose shape also contains `shape` (itself a
  // shape, three characters or more, or empty for FindContaining).
  void FindShaped(std::string_view literal, std::string_view shape,
                  std::vector<ValueId>& ids, bool waitForFills = true) const;

  // What a lookup asks for: FindContaining's `literal` (with an empty
  // `shape`), or FindShaped's `literal` and `shape`.
  struct Lookup {
    std::string_view literal;
    std::string_view shape;
  };
  // From now on, chains the values added only in the buckets that
  // `lookups` read, one a lookup, so that an added value costs few chains:
  // for the rest of a review whose lookups are known. Waits for the
  // buckets to be filled. Any other lookup still finds every value (by
  // looking at each value when none of the buckets it would read is
  // complete).
  void ChainOnlyFor(std::span<const Lookup> lookups);

  // The shape of a byte: '0' for a digit, 'A' for a capital, 'a' for a
  // small letter (ASCII), any other byte itself.
  static char ShapeOf(char ch) {
    if (ch >= '0' && ch <= '9') {
      return '0';
    }
    if (ch >= 'A' && ch <= 'Z') {
      return 'A';
    }
    return ch >= 'a' && ch <= 'z' ? 'a' : ch;
  }

  // ShapeOf by byte, without a branch on the byte.
  static const std::array<unsigned char, 256> kShapes;

  // Appends to `positions` the 1-based positions of the games that hold
  // `id`, each once, in no particular order. After MoveValues it looks at
  // every game.
  void AppendGames(ValueId id, std::vector<std::uint32_t>& positions);

  // A value whose games all move to another (or to the same, to be marked
  // as moved).
  struct ValueMove {
    ValueId from;
    ValueId to;
  };
  // Moves the games of each `from` to its `to`, the games that held `from`
  // before any of the moves (so A to B and B to C leave A's games at B),
  // and marks them as moved. The `from` values are distinct.
  void MoveValues(std::span<const ValueMove> moves);
  // Settles the moves MoveValues made since the last settling: every
  // game's value is then found in one step, and Reached tells, until the
  // next move, which games they reached.
  void SettleGroups();
  bool Reached(std::size_t position) const {
    return reached_[groupAt_[position - 1]] != 0;
  }

 private:
  // Whether the game at 1-based `position` is among the first games of
  // `id`.
  bool InFirstGames(ValueId id, std::uint32_t position) const;
  // Lists the games, whose values' numbers are `numberAt` by 0-based
  // position, and fills the buckets on up to `threads` threads unless
  // their fills began already.
  void Build(std::vector<std::uint32_t> numberAt, std::size_t threads);
  // Sets up the buckets of `fills` for the values `textsNow` and begins to
  // fill them, from a copy of the list, on up to `threads` threads.
  static void BeginFills(Fills& fills,
                         std::span<const std::string_view> textsNow,
                         std::size_t threads);
  // Stores a copy of `text` as the next value; its hash is `hash`.
  ValueId AddNew(std::string_view text, std::uint64_t hash);

  using GroupId = std::uint32_t;
  static constexpr GroupId kNoGroup = UINT32_MAX;
  // The group that `group` is joined under, directly or not.
  GroupId RootOf(GroupId group) const {
    while (groupParent_[group] != group) {
      group = groupParent_[group];
    }
    return group;
  }
  // A new group of its own for `id`, which becomes the value's group.
  GroupId NewGroup(ValueId id);
  // The current group of `id`, made when it has none.
  GroupId GroupOf(ValueId id);

  // Every text once, by id; the texts lie in textStore_ (or, those there
  // at the start, in firstTexts_) and never move.
  TextNumbers numbers_;
  std::unique_ptr<char[]> firstTexts_;
  TextArena textStore_{64 << 10, 4 << 20};
  // Per value: how many games hold it.
  std::vector<std::uint32_t> holders_;
  // The games' groups. Each value there at the start has a group of its
  // own, of the same number; a value added later gets one when games first
  // come to it. A group is joined under another at most once (groups are
  // only joined as a whole and then stay under it); `groupMoved_` tells
  // that the join was a MoveValues not yet settled. The value of a group
  // that is joined under none is `groupValue_`; `valueGroup_` gives each
  // value's current group (kNoGroup: none, after its games moved away).
  std::vector<GroupId> groupAt_;  // by 0-based position
  std::vector<GroupId> groupParent_;
  std::vector<ValueId> groupValue_;
  std::vector<std::uint8_t> groupMoved_;
  // By group, from the last settling: whether a move settled then lies on
  // the way from the group to the group it is joined under.
  std::vector<std::uint8_t> reached_;
  std::vector<GroupId> valueGroup_;
  // Set by the first MoveValues: the games' lists below are no longer
  // kept, and AppendGames looks at every game.
  bool grouped_ = false;
  // Until MoveValues, the games of each value at the start, ascending,
  // value after value: those of `id` from firstGames_[gameStarts_[id]] up to
  // the start of the next id. A game that has moved away stays listed.
  std::vector<std::uint32_t> gameStarts_;
  std::vector<std::uint32_t> firstGames_;
  // The games that moved to a value other than their first since, per
  // value; may name games that have moved on, and a game more than once.
  std::vector<std::vector<std::uint32_t>> laterGames_;
  // Buckets of runs: the values whose text holds a run of the bucket, each
  // value once per bucket. `triples_` has the runs of three characters,
  // hashed, about four buckets per value (runs that share a bucket share
  // its list, which only adds candidates that the text test then drops);
  // `pairs_` has one bucket per run of two characters and `bytes_` one per
  // character. The values there at the start lie in one array, ascending,
  // bucket by bucket (`starts` has one more entry than there are buckets);
  // values added later are chained, a chain for each bucket up to kChains
  // buckets, beyond that buckets sharing chains (which again only adds
  // candidates). A chain (`later`, made when the first value is added)
  // keeps how many values it has, its newest values up to a block's worth,
  // and, once those fill a block, the blocks in `laterBlocks`, the newest
  // first: a chain is read a block at a time, not a value at a time.
  static constexpr std::uint32_t kChains = 1 << 16;
  static constexpr std::uint32_t kNoBlock = UINT32_MAX;
  static constexpr std::size_t kBlockIds = 7;
  struct LaterBlock {
    std::array<ValueId, kBlockIds> ids;  // the oldest first
    std::uint32_t next;                  // the block before, or kNoBlock
  };
  struct LaterChain {
    std::uint32_t count = 0;
    std::uint32_t blocks = kNoBlock;  // the newest full block
    // The values since the newest block, the oldest first: count %
    // kBlockIds of them (those of the newest block when that is 0).
    std::array<ValueId, kBlockIds> newest{};
  };
  struct Buckets {
    std::size_t runLength = 1;
    bool byShape = false;  // runs of the texts' shapes
    unsigned bits = 0;     // of the hash of a run of three
    std::vector<std::uint32_t> starts;
    std::unique_ptr<ValueId[]> values;  // starts.back() of them
    std::vector<LaterChain> later;      // by chain
    std::vector<LaterBlock> laterBlocks;
    // After ChainOnlyFor, by chain: whether the values added since are
    // chained there (empty: everywhere); `keepsNone` when nowhere.
    std::vector<bool> kept;
    bool keepsNone = false;

    // The chain of a bucket's later values.
    std::uint32_t ChainOf(std::uint32_t bucket) const {
      return bucket & (kChains - 1);
    }
    // Whether every value added is chained for `bucket`.
    bool Complete(std::uint32_t bucket) const {
      return kept.empty() || kept[ChainOf(bucket)];
    }
    // Calls `visit` with the bucket of each run of `text`, in text order.
    // The run's bytes are kept as they come, each byte read once.
    template <typename Visit>
    void ForEachBucket(std::string_view text, Visit&& visit) const {
      if (text.size() < runLength) {
        return;
      }
      const auto byte = [&](std::size_t at) {
        const auto ch = static_cast<unsigned char>(text[at]);
        return std::uint32_t{byShape ? kShapes[ch] : ch};
      };
      if (runLength == 1) {
        for (std::size_t at = 0; at < text.size(); ++at) {
          visit(byte(at));
        }
        return;
      }
      // The bytes before the one at hand, the oldest lowest.
      std::uint32_t before = byte(0);
      if (runLength == 2) {
        for (std::size_t at = 1; at < text.size(); ++at) {
          const std::uint32_t run = before | byte(at) << 8;
          visit(run);
          before = run >> 8;
        }
        return;
      }
      before |= byte(1) << 8;
      for (std::size_t at = 2; at < text.size(); ++at) {
        const std::uint32_t run = before | byte(at) << 16;
        visit((run * 0x9E3779B1u) >> (32 - bits));
        before = run >> 8;
      }
    }
    // How many buckets the set has.
    std::size_t BucketCount() const {
      return runLength == 1   ? 256
             : runLength == 2 ? std::size_t{1} << 16
                              : std::size_t{1} << bits;
    }
    std::size_t SizeOf(std::uint32_t bucket) const {
      return starts[bucket + 1] - starts[bucket] +
             (later.empty() ? 0 : later[ChainOf(bucket)].count);
    }
  };
  // Lists every value of `texts`, the texts by id, in `buckets` (FillByIds
  // and FillBySlices are given their `count` of buckets), on `parts`
  // threads; the lists are the same whatever the number of parts.
  static void Fill(Buckets& buckets, std::size_t parts,
                   std::span<const std::string_view> texts);
  static void FillByIds(Buckets& buckets, std::size_t count, std::size_t parts,
                        std::span<const std::string_view> texts);
  static void FillBySlices(Buckets& buckets, std::size_t count,
                           std::size_t parts,
                           std::span<const std::string_view> texts);
  // Whether the buckets are filled, after waiting for them with `wait`.
  bool Filled(bool wait) const;
  // Waits until the buckets Build began to fill are filled.
  void AwaitFills() const;
  // Whether the shape of `text` contains `shape`.
  static bool HasShape(std::string_view text, std::string_view shape);
  // FindShaped (FindContaining with an empty `shape`) by looking at every
  // value, in id order.
  void FindEach(std::string_view literal, std::string_view shape,
                std::vector<ValueId>& ids) const;
  // A fill of buckets is shared out only to parts of this many values.
  static constexpr std::size_t kValuesPerPart = 8192;
  // Up to this many buckets, every part of a fill keeps a count for each.
  static constexpr std::size_t kFewBuckets = std::size_t{1} << 16;
  // Chains the value `id`, added after the buckets were filled, in them.
  void Chain(Buckets& buckets, ValueId id);
  // Appends to `ids` the values of `bucket` that some game holds and whose
  // text contains `literal` and shape `shape` (when not empty).
  void Collect(const Buckets& buckets, std::uint32_t bucket,
               std::string_view literal, std::string_view shape,
               std::vector<ValueId>& ids) const;
  // The buckets that find a literal: those of its runs of three, or, for a
  // literal too short for one, of the literal itself.
  const Buckets& BucketsFor(std::string_view literal) const {
    return literal.size() == 1   ? bytes_
           : literal.size() == 2 ? pairs_
                                 : triples_;
  }
  // The bucket a lookup of `literal` and `shape` (either may be empty, not
  // both) reads: the one with the fewest values among the complete buckets
  // of the shape's runs and of the literal's (the shape's first on a tie),
  // with its set; no set when none is complete.
  std::pair<const Buckets*, std::uint32_t> BucketFor(
      std::string_view literal, std::string_view shape) const;
  // The bucket of `buckets` with the fewest values among those of the runs
  // of `text` that hold every value with the run, and how many it has
  // (SIZE_MAX when none does).
  static std::pair<std::uint32_t, std::size_t> Smallest(const Buckets& buckets,
                                                        std::string_view text);

  // The sets of buckets, with their fill; the names below are theirs.
  std::unique_ptr<Fills> sets_;
  Buckets& triples_;
  Buckets& shapes_;  // runs of three of the shapes
  Buckets& pairs_;
  Buckets& bytes_;
  std::vector<std::uint32_t> chainsOf_;  // Chain's, kept for its capacity
  bool built_ = false;                   // values added from now on are chained
};

// The four sets of buckets and the fill that goes on after the index is
// made (a fill writes a set's lists, Chain only its chains), and whether it
// has ended; the fill is destroyed, and so waited for, before the sets.
class ValueIndex::Fills {
 public:
  Buckets triples;
  Buckets shapes;
  Buckets pairs;
  Buckets bytes;
  std::size_t valueCount = 0;  // of the texts the fill began with
  bool begun = false;
  std::atomic<bool> filled{false};
  mutable std::future<void> filling;
};

}  // namespace tagmend
