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
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "games/game_table.h"

namespace tagmend {

class ValueIndex {
 public:
  using ValueId = std::uint32_t;

  // Indexes the value `which` of the games at positions 1 to gameCount().
  // REQUIRES: gameCount() fits in 32 bits.
  ValueIndex(GameTable& games, HeaderValue which);
  // The lookup refers to the texts where they lie, so an index stays put.
  ValueIndex(const ValueIndex&) = delete;
  ValueIndex& operator=(const ValueIndex&) = delete;

  // The value the game at 1-based `position` holds.
  ValueId IdAt(std::size_t position) const { return idAt_[position - 1]; }
  std::string_view Text(ValueId id) const { return texts_[id]; }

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
  // `id`, in no particular order.
  void AppendGames(ValueId id, std::vector<std::uint32_t>& positions);

 private:
  std::deque<std::string> texts_;  // by id; a deque never moves them
  std::unordered_map<std::string_view, ValueId> ids_;
  // Per value: how many games hold it, and the positions of those games.
  // The list may also name games that have moved away since, and a game
  // more than once; AppendGames drops both.
  std::vector<std::uint32_t> holders_;
  std::vector<std::vector<std::uint32_t>> games_;
  std::vector<ValueId> idAt_;  // by 0-based position
  // The texts one after the other in id order, and where each ends.
  std::string allTexts_;
  std::vector<std::size_t> textEnds_;
  // Buckets of the runs of three characters: the values whose text holds a
  // run of the bucket, each once. Runs that share a bucket share its list,
  // which only adds candidates that the text test then drops. The values
  // indexed at the start lie in one array, ascending, bucket by bucket
  // (bucketStarts_ has one more entry than there are buckets); values added
  // later are listed in laterRuns_.
  std::uint32_t BucketOf(std::uint32_t code) const;
  static constexpr std::size_t kRunLength = 3;
  // The run of three characters at 0-based `at` as a number.
  static std::uint32_t RunCode(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i]));
    };
    return byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16;
  }
  // Calls `visit` with the bucket of each run of `text`, in text order.
  template <typename Visit>
  void ForEachBucket(std::string_view text, Visit&& visit) const {
    for (std::size_t at = 0; at + kRunLength <= text.size(); ++at) {
      visit(BucketOf(RunCode(text, at)));
    }
  }

  unsigned bucketBits_ = 0;
  std::vector<std::uint32_t> bucketStarts_;
  std::vector<ValueId> bucketValues_;
  std::unordered_map<std::uint32_t, std::vector<ValueId>> laterRuns_;
  bool built_ = false;  // values added from now on go to laterRuns_
};

}  // namespace tagmend
