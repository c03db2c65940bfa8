#include "review/value_index.h"

#include <algorithm>
#include <array>
#include <barrier>
#include <cstdint>
#include <future>
#include <memory>
#include <numeric>
#include <span>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "console/console.h"

namespace tagmend {

const std::array<unsigned char, 256> ValueIndex::kShapes = [] {
  std::array<unsigned char, 256> shapes{};
  for (std::size_t ch = 0; ch < shapes.size(); ++ch) {
    shapes[ch] = static_cast<unsigned char>(ShapeOf(static_cast<char>(ch)));
  }
  return shapes;
}();

ValueIndex::ValueIndex(GameTable& games, HeaderValue which, std::size_t threads)
    : sets_(std::make_unique<Fills>()),
      triples_(sets_->triples),
      shapes_(sets_->shapes),
      pairs_(sets_->pairs),
      bytes_(sets_->bytes) {
  const std::size_t count = games.gameCount();
  NumberedTexts numbered =
      NumberTexts(count, threads, [&games, which](std::size_t i) {
        return games.Value(games.At(i + 1), which);
      });
  // The texts are read over and over while the buckets are filled: they
  // are copied next to each other, away from the games spread over memory.
  numbers_ = std::move(numbered.table);
  numbers_.MoveTexts(textStore_.Allocate(numbers_.TextBytes()), threads);
  Build(std::move(numbered.numbers), threads);
}

ValueIndex::ValueIndex(ValueNumbering numbering, std::unique_ptr<Fills> fills,
                       std::size_t threads)
    : numbers_(std::move(numbering.numbers)),
      firstTexts_(std::move(numbering.storage)),
      sets_(fills != nullptr ? std::move(fills) : std::make_unique<Fills>()),
      triples_(sets_->triples),
      shapes_(sets_->shapes),
      pairs_(sets_->pairs),
      bytes_(sets_->bytes) {
  Build(numbering.NumberAt(), threads);
}

ValueIndex::~ValueIndex() = default;

std::unique_ptr<ValueIndex::Fills> ValueIndex::StartFills(
    std::span<const std::string_view> texts, std::size_t threads) {
  auto fills = std::make_unique<Fills>();
  BeginFills(*fills, texts, threads);
  return fills;
}

void ValueIndex::Build(std::vector<std::uint32_t> numberAt,
                       std::size_t threads) {
  if (sets_->begun && sets_->valueCount != ValueCount()) {
    FatalError("Logic 5077");  // fills begun for other texts
  }
  if (!sets_->begun) {
    BeginFills(*sets_, numbers_.texts(), threads);
  }

  const std::size_t count = numberAt.size();
  holders_.assign(ValueCount(), 0);
  groupAt_ = std::move(numberAt);
  for (const ValueId id : groupAt_) {
    ++holders_[id];
  }
  groupParent_.resize(ValueCount());
  std::iota(groupParent_.begin(), groupParent_.end(), GroupId{0});
  groupValue_ = groupParent_;
  valueGroup_ = groupParent_;
  groupMoved_.assign(ValueCount(), 0);
  // Each value's games, ascending, value after value.
  gameStarts_.assign(ValueCount() + 1, 0);
  for (ValueId id = 0; id < ValueCount(); ++id) {
    gameStarts_[id + 1] = gameStarts_[id] + holders_[id];
  }
  firstGames_.resize(count);
  std::vector<std::uint32_t> nextGame(gameStarts_.begin(),
                                      gameStarts_.end() - 1);
  for (std::size_t i = 0; i < count; ++i) {
    firstGames_[nextGame[groupAt_[i]]++] = static_cast<std::uint32_t>(i + 1);
  }
  built_ = true;
}

void ValueIndex::BeginFills(Fills& fills,
                            std::span<const std::string_view> textsNow,
                            std::size_t threads) {
  const auto texts = std::make_shared<const std::vector<std::string_view>>(
      textsNow.begin(), textsNow.end());
  const std::size_t valueCount = texts->size();
  fills.valueCount = valueCount;
  fills.begun = true;
  // About four buckets per value, so that few runs share one.
  fills.triples.runLength = 3;
  fills.triples.bits = 8;
  while (fills.triples.bits < 22 &&
         (std::size_t{1} << fills.triples.bits) < valueCount * 4) {
    ++fills.triples.bits;
  }
  fills.shapes.runLength = 3;
  fills.shapes.bits = fills.triples.bits;
  fills.shapes.byShape = true;
  fills.pairs.runLength = 2;
  // The sets of buckets only read the texts, which the fills take as they
  // stand now (values added meanwhile are chained, apart from the lists a
  // fill writes): side by side, each on a share of the threads that suits
  // its work (the sets of runs of three write the most), at least
  // kValuesPerPart values a part, while the index lists the games of each
  // value, and on after the index is made, until a lookup waits for them
  // (AwaitFills). The two sets of runs of three are filled one after the
  // other, so that the lists of runs their fills sort, the most memory a
  // fill takes, are never alive together.
  // Shares of the threads, in fifteenths: 2 for each small set, 11 for the
  // large ones.
  constexpr std::size_t kShares = 15;
  const auto partsOf = [&](std::size_t share) {
    return std::clamp<std::size_t>(
        threads * share / kShares, 1,
        std::max<std::size_t>(1, valueCount / kValuesPerPart));
  };
  fills.filling =
      std::async(std::launch::async,
                 [&fills, texts, small = partsOf(2), large = partsOf(11)] {
                   std::thread pairs([&] { Fill(fills.pairs, small, *texts); });
                   std::thread bytes([&] { Fill(fills.bytes, small, *texts); });
                   Fill(fills.triples, large, *texts);
                   Fill(fills.shapes, large, *texts);
                   pairs.join();
                   bytes.join();
                   fills.filled.store(true, std::memory_order_release);
                 });
}

bool ValueIndex::Filled(bool wait) const {
  if (wait || sets_->filled.load(std::memory_order_acquire)) {
    AwaitFills();
    return true;
  }
  return false;
}

void ValueIndex::AwaitFills() const {
  if (sets_->filling.valid()) {
    sets_->filling.get();
  }
}

namespace {

// Calls `body(part)` for each part from 0 to `parts`, each on a thread of
// its own (the caller's thread takes part 0), and returns when all have
// ended. All parts run at once, so they may wait for each other at a
// barrier (ParallelFor may run several pieces on one thread).
template <typename Body>
void RunParts(std::size_t parts, Body&& body) {
  std::vector<std::thread> threads;
  for (std::size_t part = 1; part < parts; ++part) {
    threads.emplace_back([&body, part] { body(part); });
  }
  body(std::size_t{0});
  for (std::thread& thread : threads) {
    thread.join();
  }
}

}  // namespace

void ValueIndex::Fill(Buckets& buckets, std::size_t parts,
                      std::span<const std::string_view> texts) {
  const std::size_t count = buckets.BucketCount();
  buckets.starts.assign(count + 1, 0);
  parts = std::max<std::size_t>(parts, 1);
  if (count <= kFewBuckets || parts == 1) {
    FillByIds(buckets, count, parts, texts);
  } else {
    FillBySlices(buckets, count, parts, texts);
  }
}

// A value is listed once per bucket: `lastValue` tells whether the value at
// hand is already in it (a part takes its values in id order). Each part
// counts and places the values of a range of ids, and keeps a count for
// every bucket: its values go after those of the parts before it.
void ValueIndex::FillByIds(Buckets& buckets, std::size_t count,
                           std::size_t parts,
                           std::span<const std::string_view> texts) {
  std::vector<std::uint32_t>& starts = buckets.starts;
  std::vector<std::vector<std::uint32_t>> next(
      parts, std::vector<std::uint32_t>(count, 0));
  // Between counting and placing, where each part's values go.
  std::barrier counted(static_cast<std::ptrdiff_t>(parts), [&]() noexcept {
    for (std::size_t b = 0; b < count; ++b) {
      std::uint32_t at = starts[b];
      for (std::vector<std::uint32_t>& own : next) {
        at += std::exchange(own[b], at);
      }
      starts[b + 1] = at;
    }
    buckets.values = std::make_unique_for_overwrite<ValueId[]>(starts.back());
  });
  RunParts(parts, [&](std::size_t part) {
    const auto first = static_cast<ValueId>(texts.size() * part / parts);
    const auto last = static_cast<ValueId>(texts.size() * (part + 1) / parts);
    std::vector<std::uint32_t>& own = next[part];
    std::vector<ValueId> lastValue(count, UINT32_MAX);
    for (ValueId id = first; id < last; ++id) {
      buckets.ForEachBucket(texts[id], [&](std::uint32_t bucket) {
        if (lastValue[bucket] != id) {
          lastValue[bucket] = id;
          ++own[bucket];
        }
      });
    }
    counted.arrive_and_wait();
    std::fill(lastValue.begin(), lastValue.end(), UINT32_MAX);
    ValueId* const values = buckets.values.get();
    for (ValueId id = first; id < last; ++id) {
      buckets.ForEachBucket(texts[id], [&](std::uint32_t bucket) {
        if (lastValue[bucket] != id) {
          lastValue[bucket] = id;
          values[own[bucket]++] = id;
        }
      });
    }
  });
}

// With many buckets, a count per bucket in every part would be written all
// over memory. Instead each part first sorts the runs of its range of ids
// by the slice of buckets they fall in (a slice per part), and then lists
// the values of its own slice, taking the runs of each part in turn, so in
// id order; what it writes stays in its slice.
void ValueIndex::FillBySlices(Buckets& buckets, std::size_t count,
                              std::size_t parts,
                              std::span<const std::string_view> texts) {
  struct Run {
    std::uint32_t bucket;
    ValueId id;
  };
  const unsigned bits = buckets.bits;  // count is 1 << bits
  const auto sliceOf = [&](std::uint32_t bucket) {
    return static_cast<std::size_t>((std::uint64_t{bucket} * parts) >> bits);
  };
  const auto firstOf = [&](std::size_t slice) {
    return (slice * count + parts - 1) / parts;
  };
  std::vector<std::vector<Run>> runs(parts * parts);  // by part, then slice
  // The number of values of each slice, and then of the slices before it.
  std::vector<std::uint32_t> sliceValues(parts + 1, 0);
  std::barrier sorted(static_cast<std::ptrdiff_t>(parts));
  std::barrier counted(static_cast<std::ptrdiff_t>(parts), [&]() noexcept {
    for (std::size_t slice = 0; slice < parts; ++slice) {
      sliceValues[slice + 1] += sliceValues[slice];
    }
    buckets.values =
        std::make_unique_for_overwrite<ValueId[]>(sliceValues.back());
  });
  RunParts(parts, [&](std::size_t part) {
    const auto firstId = static_cast<ValueId>(texts.size() * part / parts);
    const auto lastId = static_cast<ValueId>(texts.size() * (part + 1) / parts);
    // The runs of each slice are counted first, so that each list takes
    // exactly its room: the lists of all the parts are alive at once.
    std::vector<std::size_t> sliceRuns(parts, 0);
    for (ValueId id = firstId; id < lastId; ++id) {
      buckets.ForEachBucket(texts[id], [&](std::uint32_t bucket) {
        ++sliceRuns[sliceOf(bucket)];
      });
    }
    std::vector<Run>* const sorting = &runs[part * parts];
    for (std::size_t slice = 0; slice < parts; ++slice) {
      sorting[slice].reserve(sliceRuns[slice]);
    }
    for (ValueId id = firstId; id < lastId; ++id) {
      buckets.ForEachBucket(texts[id], [&](std::uint32_t bucket) {
        sorting[sliceOf(bucket)].push_back({bucket, id});
      });
    }
    sorted.arrive_and_wait();

    const std::size_t first = firstOf(part);
    const std::size_t size = firstOf(part + 1) - first;
    std::uint32_t* const counts = &buckets.starts[first + 1];
    std::vector<ValueId> lastValue(size, UINT32_MAX);
    for (std::size_t from = 0; from < parts; ++from) {
      for (const Run& run : runs[from * parts + part]) {
        const std::size_t at = run.bucket - first;
        if (lastValue[at] != run.id) {
          lastValue[at] = run.id;
          ++counts[at];
        }
      }
    }
    std::uint32_t total = 0;
    for (std::size_t b = 0; b < size; ++b) {
      total += counts[b];
      counts[b] = total;
    }
    sliceValues[part + 1] = total;
    counted.arrive_and_wait();

    // The slice's values start after those of the slices before it.
    const std::uint32_t before = sliceValues[part];
    std::vector<std::uint32_t> next(size);
    for (std::size_t b = 0; b < size; ++b) {
      next[b] = before + (b == 0 ? 0 : counts[b - 1]);
    }
    for (std::size_t b = 0; b < size; ++b) {
      counts[b] += before;
    }
    std::fill(lastValue.begin(), lastValue.end(), UINT32_MAX);
    ValueId* const values = buckets.values.get();
    for (std::size_t from = 0; from < parts; ++from) {
      for (const Run& run : runs[from * parts + part]) {
        const std::size_t at = run.bucket - first;
        if (lastValue[at] != run.id) {
          lastValue[at] = run.id;
          values[next[at]++] = run.id;
        }
      }
    }
  });
}

void ValueIndex::ChainOnlyFor(std::span<const Lookup> lookups) {
  // Each lookup keeps the chain of the bucket it would read now, by the
  // sizes of the filled buckets (and among the buckets still complete); as
  // values are added another of its buckets may grow smaller, but only a
  // complete one is read.
  AwaitFills();
  std::vector<std::pair<const Buckets*, std::uint32_t>> read;
  for (const Lookup& lookup : lookups) {
    if (!lookup.literal.empty() || !lookup.shape.empty()) {
      read.push_back(BucketFor(lookup.literal, lookup.shape));
    }
  }
  const std::array<Buckets*, 4> sets = {&triples_, &shapes_, &pairs_, &bytes_};
  for (Buckets* const buckets : sets) {
    buckets->kept.assign(std::min<std::size_t>(buckets->BucketCount(), kChains),
                         false);
    buckets->keepsNone = true;
    for (const auto& [set, bucket] : read) {
      if (set == buckets) {
        buckets->kept[buckets->ChainOf(bucket)] = true;
        buckets->keepsNone = false;
      }
    }
  }
}

void ValueIndex::Chain(Buckets& buckets, ValueId id) {
  if (buckets.keepsNone) {
    return;
  }
  if (buckets.later.empty()) {
    buckets.later.resize(std::min<std::size_t>(buckets.BucketCount(), kChains));
  }
  // The chains of the value's runs are found and asked for first, then
  // extended in the same order: they lie anywhere in a large array, and
  // the waits for them then overlap.
  chainsOf_.clear();
  buckets.ForEachBucket(Text(id), [&](std::uint32_t bucket) {
    const std::uint32_t chain = buckets.ChainOf(bucket);
    if (!buckets.kept.empty() && !buckets.kept[chain]) {
      return;
    }
    __builtin_prefetch(&buckets.later[chain]);
    chainsOf_.push_back(chain);
  });
  for (const std::uint32_t at : chainsOf_) {
    LaterChain& chain = buckets.later[at];
    if (chain.count > 0 && chain.newest[(chain.count - 1) % kBlockIds] == id) {
      continue;  // another run of `id` in the same chain
    }
    chain.newest[chain.count % kBlockIds] = id;
    if (++chain.count % kBlockIds == 0) {
      buckets.laterBlocks.push_back({chain.newest, chain.blocks});
      chain.blocks = static_cast<std::uint32_t>(buckets.laterBlocks.size() - 1);
    }
  }
}

void ValueIndex::Collect(const Buckets& buckets, std::uint32_t bucket,
                         std::string_view literal, std::string_view shape,
                         std::vector<ValueId>& ids) const {
  // A bucket of runs of one or two characters, and its chain, holds
  // exactly the values that contain its run: a literal of that length needs
  // no search.
  const bool exact = !buckets.byShape && literal.size() == buckets.runLength &&
                     literal.size() < 3;
  const auto holds = [&](ValueId id) {
    return holders_[id] > 0 &&
           (exact || Text(id).find(literal) != std::string::npos) &&
           (shape.empty() || HasShape(Text(id), shape));
  };
  for (std::uint32_t v = buckets.starts[bucket]; v < buckets.starts[bucket + 1];
       ++v) {
    if (holds(buckets.values[v])) {
      ids.push_back(buckets.values[v]);
    }
  }
  if (buckets.later.empty()) {
    return;
  }
  // The chain's values, the newest first.
  const LaterChain& chain = buckets.later[buckets.ChainOf(bucket)];
  for (std::size_t at = chain.count % kBlockIds; at > 0; --at) {
    if (holds(chain.newest[at - 1])) {
      ids.push_back(chain.newest[at - 1]);
    }
  }
  for (std::uint32_t block = chain.blocks; block != kNoBlock;
       block = buckets.laterBlocks[block].next) {
    const LaterBlock& values = buckets.laterBlocks[block];
    for (std::size_t at = kBlockIds; at > 0; --at) {
      if (holds(values.ids[at - 1])) {
        ids.push_back(values.ids[at - 1]);
      }
    }
  }
}

bool ValueIndex::HasShape(std::string_view text, std::string_view shape) {
  for (std::size_t at = 0; at + shape.size() <= text.size(); ++at) {
    std::size_t i = 0;
    while (i < shape.size() && ShapeOf(text[at + i]) == shape[i]) {
      ++i;
    }
    if (i == shape.size()) {
      return true;
    }
  }
  return false;
}

void ValueIndex::FindEach(std::string_view literal, std::string_view shape,
                          std::vector<ValueId>& ids) const {
  for (ValueId id = 0; id < ValueCount(); ++id) {
    if (holders_[id] > 0 && Text(id).find(literal) != std::string::npos &&
        (shape.empty() || HasShape(Text(id), shape))) {
      ids.push_back(id);
    }
  }
}

std::pair<std::uint32_t, std::size_t> ValueIndex::Smallest(
    const Buckets& buckets, std::string_view text) {
  std::uint32_t best = 0;
  std::size_t bestSize = SIZE_MAX;
  buckets.ForEachBucket(text, [&](std::uint32_t bucket) {
    if (buckets.Complete(bucket) && buckets.SizeOf(bucket) < bestSize) {
      best = bucket;
      bestSize = buckets.SizeOf(bucket);
    }
  });
  return {best, bestSize};
}

ValueIndex::ValueId ValueIndex::Add(std::string_view text) {
  const std::uint64_t hash = TextNumbers::HashOf(text);
  const ValueId found = numbers_.Find(text, hash);
  return found != TextNumbers::kNone ? found : AddNew(text, hash);
}

ValueIndex::ValueId ValueIndex::AddNew(std::string_view text,
                                       std::uint64_t hash) {
  char* storage = textStore_.Allocate(text.size());
  std::copy(text.begin(), text.end(), storage);
  const std::string_view stored(storage, text.size());
  const ValueId id = numbers_.NumberOf(stored, hash);
  holders_.push_back(0);
  valueGroup_.push_back(kNoGroup);
  if (built_) {
    Chain(triples_, id);
    Chain(shapes_, id);
    Chain(pairs_, id);
    Chain(bytes_, id);
  }
  return id;
}

ValueIndex::GroupId ValueIndex::NewGroup(ValueId id) {
  const auto group = static_cast<GroupId>(groupParent_.size());
  groupParent_.push_back(group);
  groupValue_.push_back(id);
  groupMoved_.push_back(0);
  valueGroup_[id] = group;
  return group;
}

ValueIndex::GroupId ValueIndex::GroupOf(ValueId id) {
  return valueGroup_[id] != kNoGroup ? valueGroup_[id] : NewGroup(id);
}

void ValueIndex::Move(std::size_t position, ValueId to) {
  const ValueId from = IdAt(position);
  if (from == to) {
    return;
  }
  groupAt_[position - 1] = GroupOf(to);
  --holders_[from];
  ++holders_[to];
  if (grouped_) {
    return;
  }
  if (holders_[from] == 0 && from < laterGames_.size()) {
    std::vector<std::uint32_t>().swap(laterGames_[from]);
  }
  if (!InFirstGames(to, position)) {
    if (to >= laterGames_.size()) {
      laterGames_.resize(ValueCount());
    }
    laterGames_[to].push_back(static_cast<std::uint32_t>(position));
  }
}

void ValueIndex::FindContaining(std::string_view literal,
                                std::vector<ValueId>& ids,
                                bool waitForFills) const {
  // Every value that contains the literal is listed in the bucket of each
  // of its runs: the shortest bucket's values are the candidates. An empty
  // literal reads no bucket, so it waits for none.
  FindShaped(literal, {}, ids, waitForFills && !literal.empty());
}

void ValueIndex::FindShaped(std::string_view literal, std::string_view shape,
                            std::vector<ValueId>& ids,
                            bool waitForFills) const {
  if (!Filled(waitForFills)) {
    FindEach(literal, shape, ids);
    return;
  }
  // Every candidate is tested for both the literal and the shape; with
  // neither, every value some game holds is one.
  const auto [buckets, bucket] = BucketFor(literal, shape);
  if (buckets == nullptr) {
    FindEach(literal, shape, ids);
    return;
  }
  Collect(*buckets, bucket, literal, shape, ids);
}

std::pair<const ValueIndex::Buckets*, std::uint32_t> ValueIndex::BucketFor(
    std::string_view literal, std::string_view shape) const {
  const Buckets* best = nullptr;
  std::uint32_t bestBucket = 0;
  std::size_t bestSize = SIZE_MAX;
  const auto consider = [&](const Buckets& buckets, std::string_view text) {
    const auto [bucket, size] = Smallest(buckets, text);
    if (size < bestSize) {
      best = &buckets;
      bestBucket = bucket;
      bestSize = size;
    }
  };
  if (!shape.empty()) {
    consider(shapes_, shape);
  }
  if (!literal.empty()) {
    consider(BucketsFor(literal), literal);
  }
  return {best, bestBucket};
}

void ValueIndex::AppendGames(ValueId id,
                             std::vector<std::uint32_t>& positions) {
  if (holders_[id] == 0) {
    return;
  }
  if (grouped_) {
    for (std::size_t position = 1; position <= groupAt_.size(); ++position) {
      if (IdAt(position) == id) {
        positions.push_back(static_cast<std::uint32_t>(position));
      }
    }
    return;
  }
  const std::size_t before = positions.size();
  const bool laterToo = id < laterGames_.size() && !laterGames_[id].empty();
  if (id + 1 < gameStarts_.size() && !laterToo &&
      gameStarts_[id + 1] - gameStarts_[id] == holders_[id]) {
    // Every first game still holds the value, and no other does.
    positions.insert(positions.end(), firstGames_.begin() + gameStarts_[id],
                     firstGames_.begin() + gameStarts_[id + 1]);
    return;
  }
  if (id + 1 < gameStarts_.size()) {
    for (std::uint32_t at = gameStarts_[id]; at < gameStarts_[id + 1]; ++at) {
      if (IdAt(firstGames_[at]) == id) {
        positions.push_back(firstGames_[at]);
      }
    }
  }
  if (id >= laterGames_.size()) {
    return;
  }
  std::vector<std::uint32_t>& list = laterGames_[id];
  const std::size_t first = positions.size();
  for (const std::uint32_t position : list) {
    if (IdAt(position) == id) {
      positions.push_back(position);
    }
  }
  if (positions.size() - before != holders_[id] ||
      list.size() > 2 * std::size_t{holders_[id]} + 16) {
    // A game that came back more than once is listed more than once, and
    // games that left stay listed: keep each of those that hold `id` once.
    std::erase_if(list,
                  [&](std::uint32_t position) { return IdAt(position) != id; });
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    positions.resize(first);
    positions.insert(positions.end(), list.begin(), list.end());
  }
}

bool ValueIndex::InFirstGames(ValueId id, std::uint32_t position) const {
  return id + 1 < gameStarts_.size() &&
         std::binary_search(firstGames_.begin() + gameStarts_[id],
                            firstGames_.begin() + gameStarts_[id + 1],
                            position);
}

void ValueIndex::MoveValues(std::span<const ValueMove> moves) {
  if (!grouped_) {
    grouped_ = true;
    std::vector<std::vector<std::uint32_t>>().swap(laterGames_);
    std::vector<std::uint32_t>().swap(firstGames_);
    std::vector<std::uint32_t>().swap(gameStarts_);
  }
  // Every `from` leaves its group first, so that a `to` that is also a
  // `from` takes a new group for the games coming in.
  struct Leaving {
    GroupId group;
    ValueId to;
    std::uint32_t games;
  };
  std::vector<Leaving> leaving;
  leaving.reserve(moves.size());
  for (const ValueMove& move : moves) {
    const GroupId group = valueGroup_[move.from];
    if (group == kNoGroup) {
      continue;  // no game holds it
    }
    leaving.push_back({group, move.to, holders_[move.from]});
    valueGroup_[move.from] = kNoGroup;
    holders_[move.from] = 0;
  }
  for (const Leaving& left : leaving) {
    groupParent_[left.group] = GroupOf(left.to);
    groupMoved_[left.group] = 1;
    holders_[left.to] += left.games;
  }
}

void ValueIndex::SettleGroups() {
  // Each group is pointed at the group it is joined under in the end, and
  // learns whether a join not yet settled lies on the way: groups nearer
  // the top are done first, so each takes its parent's answer.
  const std::size_t groups = groupParent_.size();
  reached_.assign(groups, 0);
  std::vector<std::uint8_t> done(groups, 0);
  std::vector<GroupId> path;
  for (GroupId group = 0; group < groups; ++group) {
    path.clear();
    GroupId at = group;
    while (done[at] == 0 && groupParent_[at] != at) {
      path.push_back(at);
      at = groupParent_[at];
    }
    done[at] = 1;
    for (auto below = path.rbegin(); below != path.rend(); ++below) {
      const GroupId parent = groupParent_[*below];
      reached_[*below] = groupMoved_[*below] | reached_[parent];
      groupParent_[*below] = groupParent_[parent];
      done[*below] = 1;
    }
  }
  std::fill(groupMoved_.begin(), groupMoved_.end(), 0);
}

}  // namespace tagmend
