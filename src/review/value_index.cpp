#include "review/value_index.h"

#include <algorithm>
#include <cstdint>

namespace tagmend {

ValueIndex::ValueIndex(GameTable& games, HeaderValue which) {
  const std::size_t count = games.gameCount();
  idAt_.resize(count);
  // Games in Site and Event order mostly hold the value of the game before
  // them: comparing with it saves looking the value up.
  std::string_view last;
  ValueId lastId = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view text = games.Value(games.At(i + 1), which);
    if (i == 0 || text != last) {
      last = text;
      lastId = Add(text);
    }
    idAt_[i] = lastId;
    ++holders_[lastId];
  }
  // Each value's list of games takes its full size at once.
  for (ValueId id = 0; id < texts_.size(); ++id) {
    games_[id].reserve(holders_[id]);
  }
  for (std::size_t i = 0; i < count; ++i) {
    games_[idAt_[i]].push_back(static_cast<std::uint32_t>(i + 1));
  }

  // About four buckets per value, so that few runs share one.
  bucketBits_ = 8;
  while (bucketBits_ < 22 &&
         (std::size_t{1} << bucketBits_) < texts_.size() * 4) {
    ++bucketBits_;
  }
  const std::size_t bucketCount = std::size_t{1} << bucketBits_;
  bucketStarts_.assign(bucketCount + 1, 0);
  // A value is listed once per bucket: `lastValue` tells whether the value
  // at hand is already in it (values are taken in id order).
  std::vector<ValueId> lastValue(bucketCount, UINT32_MAX);
  for (ValueId id = 0; id < texts_.size(); ++id) {
    ForEachBucket(texts_[id], [&](std::uint32_t bucket) {
      if (lastValue[bucket] != id) {
        lastValue[bucket] = id;
        ++bucketStarts_[bucket + 1];
      }
    });
  }
  for (std::size_t b = 1; b < bucketStarts_.size(); ++b) {
    bucketStarts_[b] += bucketStarts_[b - 1];
  }
  bucketValues_.resize(bucketStarts_.back());
  std::vector<std::uint32_t> fill(bucketStarts_.begin(),
                                  bucketStarts_.end() - 1);
  std::fill(lastValue.begin(), lastValue.end(), UINT32_MAX);
  for (ValueId id = 0; id < texts_.size(); ++id) {
    ForEachBucket(texts_[id], [&](std::uint32_t bucket) {
      if (lastValue[bucket] != id) {
        lastValue[bucket] = id;
        bucketValues_[fill[bucket]++] = id;
      }
    });
  }
  built_ = true;
}

std::uint32_t ValueIndex::BucketOf(std::uint32_t code) const {
  return (code * 0x9E3779B1u) >> (32 - bucketBits_);
}

ValueIndex::ValueId ValueIndex::Add(std::string_view text) {
  const auto found = ids_.find(text);
  if (found != ids_.end()) {
    return found->second;
  }
  const auto id = static_cast<ValueId>(texts_.size());
  const std::string_view stored = texts_.emplace_back(text);
  ids_.emplace(stored, id);
  allTexts_.append(stored);
  textEnds_.push_back(allTexts_.size());
  holders_.push_back(0);
  games_.emplace_back();
  if (built_) {
    ForEachBucket(stored, [&](std::uint32_t bucket) {
      std::vector<ValueId>& list = laterRuns_[bucket];
      if (list.empty() || list.back() != id) {
        list.push_back(id);
      }
    });
  }
  return id;
}

void ValueIndex::Move(std::size_t position, ValueId to) {
  const ValueId from = idAt_[position - 1];
  if (from == to) {
    return;
  }
  idAt_[position - 1] = to;
  if (--holders_[from] == 0) {
    games_[from].clear();
    games_[from].shrink_to_fit();
  }
  ++holders_[to];
  games_[to].push_back(static_cast<std::uint32_t>(position));
}

void ValueIndex::FindContaining(std::string_view literal,
                                std::vector<ValueId>& ids) const {
  const auto holds = [&](ValueId id) {
    return holders_[id] > 0 &&
           (literal.empty() ||
            std::string_view(texts_[id]).find(literal) != std::string::npos);
  };
  if (literal.empty()) {
    for (ValueId id = 0; id < texts_.size(); ++id) {
      if (holders_[id] > 0) {
        ids.push_back(id);
      }
    }
    return;
  }
  if (literal.size() < kRunLength) {
    // Too short for the buckets: one search through all the texts, laid
    // end to end, finds the values in id order. A match across the end of
    // a value is none.
    const std::string_view all = allTexts_;
    std::size_t at = all.find(literal);
    while (at != std::string_view::npos) {
      const auto id = static_cast<ValueId>(
          std::upper_bound(textEnds_.begin(), textEnds_.end(), at) -
          textEnds_.begin());
      if (at + literal.size() <= textEnds_[id]) {
        if (holders_[id] > 0) {
          ids.push_back(id);
        }
        at = textEnds_[id];
      } else {
        ++at;
      }
      at = all.find(literal, at);
    }
    return;
  }
  // Every value that contains the literal is listed in the bucket of each
  // of its runs: the shortest bucket's values are the candidates.
  static const std::vector<ValueId> kNone;
  std::size_t best = 0;
  std::size_t bestSize = SIZE_MAX;
  const std::vector<ValueId>* bestLater = &kNone;
  for (std::size_t at = 0; at + kRunLength <= literal.size(); ++at) {
    const std::uint32_t bucket = BucketOf(RunCode(literal, at));
    const auto later = laterRuns_.find(bucket);
    const std::vector<ValueId>& added =
        later != laterRuns_.end() ? later->second : kNone;
    const std::size_t size =
        bucketStarts_[bucket + 1] - bucketStarts_[bucket] + added.size();
    if (size < bestSize) {
      best = bucket;
      bestSize = size;
      bestLater = &added;
    }
  }
  for (std::size_t v = bucketStarts_[best]; v < bucketStarts_[best + 1]; ++v) {
    if (holds(bucketValues_[v])) {
      ids.push_back(bucketValues_[v]);
    }
  }
  for (const ValueId id : *bestLater) {
    if (holds(id)) {
      ids.push_back(id);
    }
  }
}

void ValueIndex::AppendGames(ValueId id,
                             std::vector<std::uint32_t>& positions) {
  std::vector<std::uint32_t>& list = games_[id];
  if (list.size() != holders_[id]) {
    // Drop the games that moved away and the repeats of a game that came
    // back.
    std::erase_if(list,
                  [&](std::uint32_t position) { return IdAt(position) != id; });
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  positions.insert(positions.end(), list.begin(), list.end());
}

}  // namespace tagmend
