#pragma once

// The distinct working values of one field (Site, Event or Round) of the
// games under review, each kept once with the games that hold it, and an
// index of their three-character runs that finds the values containing a
// given text. A rule reads only its entry and the value, so the review
// tries an entry once per distinct value and touches only the games of the
// values it changes. The index follows the games: a game given another
// working value is moved to it (a new value is added), and a value that no
// game holds any more is skipped.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "games/game_table.h"
#include "support/text_numbers.h"

namespace tagmend {

class ValueIndex {
 public:
  using ValueId = std::uint32_t;

  // Indexes the value `which` of the games at positions 1 to gameCount(),
  // numbering the values on the machine's threads.
  // REQUIRES: gameCount() fits in 32 bits.
  ValueIndex(GameTable& games, HeaderValue which);
  // The lookup refers to the texts where they lie, so an index stays put.
  ValueIndex(const ValueIndex&) = delete;
  ValueIndex& operator=(const ValueIndex&) = delete;

  // The value the game at 1-based `position` holds.
  ValueId IdAt(std::size_t position) const { return idAt_[position - 1]; }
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
  // holds. In no particular order.
  void FindContaining(std::string_view literal,
                      std::vector<ValueId>& ids) const;

  // Appends to `positions` the 1-based positions of the games that hold
  // `id`, each once, in no particular order.
  void AppendGames(ValueId id, std::vector<std::uint32_t>& positions);

  // Makes `to` the value of the games at `games` (each once), which held
  // `from`: IdAt must already give `to` for them (SetIdAt). A faster Move
  // of each.
  void MoveAll(ValueId from, ValueId to, std::span<const std::uint32_t> games);
  // The first half of such a move: the game at 1-based `position` holds
  // `id` as far as IdAt tells. Safe on distinct positions side by side.
  void SetIdAt(std::size_t position, ValueId id) { idAt_[position - 1] = id; }

 private:
  // Whether the game at 1-based `position` is among the first games of
  // `id`.
  bool InFirstGames(ValueId id, std::uint32_t position) const;
  // Stores a copy of `text` as the next value; its hash is `hash`.
  ValueId AddNew(std::string_view text, std::uint64_t hash);

  // Every text once, by id; the texts lie in textStore_ and never move.
  TextNumbers numbers_;
  TextArena textStore_{64 << 10, 4 << 20};
  // Per value: how many games hold it.
  std::vector<std::uint32_t> holders_;
  std::vector<ValueId> idAt_;  // by 0-based position
  // The games of each value at the start, ascending, value after value:
  // those of `id` from firstGames_[gameStarts_[id]] up to the start of the
  // next id. A game that has moved away stays listed.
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
  // candidates): `laterHead` and `laterCount` (made when the first is
  // added) give a chain's newest node in laterNodes_ and how many there
  // are.
  static constexpr std::uint32_t kChains = 1 << 16;
  struct Buckets {
    std::size_t runLength = 1;
    unsigned bits = 0;  // of the hash of a run of three
    std::vector<std::uint32_t> starts;
    std::vector<ValueId> values;
    std::vector<std::uint32_t> laterHead;  // by chain
    std::vector<std::uint32_t> laterCount;

    // The chain of a bucket's later values.
    std::uint32_t ChainOf(std::uint32_t bucket) const {
      return bucket & (kChains - 1);
    }
    // The bucket of the run of `runLength` characters at 0-based `at`.
    std::uint32_t BucketAt(std::string_view text, std::size_t at) const {
      const auto byte = [&](std::size_t i) {
        return static_cast<std::uint32_t>(
            static_cast<unsigned char>(text[at + i]));
      };
      if (runLength == 1) {
        return byte(0);
      }
      if (runLength == 2) {
        return byte(0) | byte(1) << 8;
      }
      return ((byte(0) | byte(1) << 8 | byte(2) << 16) * 0x9E3779B1u) >>
             (32 - bits);
    }
    // Calls `visit` with the bucket of each run of `text`, in text order.
    template <typename Visit>
    void ForEachBucket(std::string_view text, Visit&& visit) const {
      for (std::size_t at = 0; at + runLength <= text.size(); ++at) {
        visit(BucketAt(text, at));
      }
    }
    std::size_t SizeOf(std::uint32_t bucket) const {
      return starts[bucket + 1] - starts[bucket] +
             (laterCount.empty() ? 0 : laterCount[ChainOf(bucket)]);
    }
  };
  // Lists every value there is in `buckets`, which has `count` buckets.
  void Fill(Buckets& buckets, std::size_t count) const;
  // Chains the value `id`, added after the buckets were filled, in them.
  void Chain(Buckets& buckets, ValueId id);
  // Appends to `ids` the values of `bucket` that some game holds and whose
  // text contains `literal`.
  void Collect(const Buckets& buckets, std::uint32_t bucket,
               std::string_view literal, std::vector<ValueId>& ids) const;

  Buckets triples_;
  Buckets pairs_;
  Buckets bytes_;
  struct LaterNode {
    ValueId id;
    std::uint32_t next;  // kNoNode at the oldest
  };
  static constexpr std::uint32_t kNoNode = UINT32_MAX;
  std::vector<LaterNode> laterNodes_;
  bool built_ = false;  // values added from now on are chained
};

}  // namespace tagmend
