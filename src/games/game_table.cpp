/*
 * Keeps game records and header values at fixed addresses until release, and joins, numbers and
 * reorders the games of tables. Adding a game copies its text into an arena or leaves it in its
 * owner's bytes, appends a record to the last chunk and pushes the record's address onto the
 * position list, which lookups go through. Joining hands over chunks, arena blocks and owners
 * without touching the records, so joined games keep their old load numbers until the numbering
 * pass, which must run before the position list is reordered. Values refer either into the game's
 * text or to the pool, whose characters have an arena of their own.
 */
#include "games/game_table.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

#include "console/console.h"
#include "support/parallel_for.h"

namespace tagmend {

// Cuts pieces off the front of the current block. With a first block of 4096 bytes, requests for
// 3000 and then 2000 start two blocks: the second exceeds the 1096 left, which are given up for a
// block of 8192. A size of 0 advances nothing, so its address may be shared with the next piece,
// and is null in a fresh arena.
char* TextArena::Allocate(std::size_t size) {
  if (size > left_) {
    if (size > nextBlockSize_) {
      // A piece of its own, kept apart so the current block stays in use.
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
      return blocks_.back().get();
    }
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(nextBlockSize_));
    next_ = blocks_.back().get();
    left_ = nextBlockSize_;
    nextBlockSize_ = std::min(nextBlockSize_ * 2, blockSize_);
  }
  char* piece = next_;
  next_ += size;
  left_ -= size;
  return piece;
}

void TextArena::Release() {
  // The blocks of a large arena are freed on several threads: the system
  // gives pages back one at a time, and blocks that the reading's threads
  // took lie in heaps of their own, which free side by side.
  constexpr std::size_t kBlocksPerThread = 16;
  if (blocks_.size() >= 2 * kBlocksPerThread) {
    ParallelFor(blocks_.size(), kBlocksPerThread,
                [&](std::size_t begin, std::size_t end) {
                  for (std::size_t i = begin; i < end; ++i) {
                    blocks_[i].reset();
                  }
                });
  }
  blocks_.clear();
  blocks_.shrink_to_fit();
  next_ = nullptr;
  left_ = 0;
  nextBlockSize_ = firstBlockSize_;
}

// Only the pointers to the blocks move, so addresses handed out by either arena stay good. The
// other arena's position is cleared because it would otherwise cut later pieces from a block it no
// longer owns.
void TextArena::Adopt(TextArena& other) {
  for (std::unique_ptr<char[]>& block : other.blocks_) {
    blocks_.push_back(std::move(block));
  }
  other.blocks_.clear();
  other.next_ = nullptr;
  other.left_ = 0;
}

GameRecord& GameTable::AddGame(std::string_view text) {
  char* storage = texts_.Allocate(text.size());
  std::copy(text.begin(), text.end(), storage);
  return AddGameInPlace(storage, text.size(), nullptr, {});
}

GameRecord& GameTable::AddGameInPlace(char* text, std::size_t size,
                                      const std::shared_ptr<void>& owner,
                                      std::string_view ownerBytes) {
  // Only the last owner is compared, so a run of games from one source adds a single entry.
  if (owner != nullptr && (owners_.empty() || owners_.back().owner != owner)) {
    owners_.push_back({owner, ownerBytes});
  }
  // A full chunk is never appended to: growing it would move its records and leave the position
  // list pointing at freed memory. Capacities run 64, 128, 256 and so on up to 65536.
  if (records_.empty() ||
      records_.back().size() == records_.back().capacity()) {
    const std::size_t chunk =
        records_.empty()
            ? kFirstRecordsPerChunk
            : std::min(records_.back().capacity() * 2, kRecordsPerChunk);
    records_.emplace_back().reserve(chunk);
  }
  GameRecord& record = records_.back().emplace_back();
  record.SetText(text, size);
  record.loadNumber = static_cast<std::int64_t>(++recordCount_);
  positions_.push_back(&record);
  return record;
}

// Pool numbers mean something only in the table that gave them, so a table with pooled values is
// refused.
void GameTable::AppendGames(GameTable& other) {
  if (!other.pool_.texts().empty()) {
    FatalError("Logic 5071");
  }
  // Range and offset are taken before the counts below change. Joining 40 games to 100 records
  // positions 100 to 140 with offset 100, so the other table's game 1 later becomes 101.
  appended_.push_back({positions_.size(),
                       positions_.size() + other.positions_.size(),
                       static_cast<std::int64_t>(recordCount_)});
  positions_.insert(positions_.end(), other.positions_.begin(),
                    other.positions_.end());
  recordCount_ += other.recordCount_;
  for (std::vector<GameRecord>& chunk : other.records_) {
    // Moving a chunk hands over its buffer, so the addresses just copied into the position list
    // still hold.
    records_.push_back(std::move(chunk));
  }
  texts_.Adopt(other.texts_);
  for (TextOwner& owner : other.owners_) {
    if (owners_.empty() || owners_.back().owner != owner.owner) {
      owners_.push_back(std::move(owner));
    }
  }
  other.ReleaseGames();
}

// The ranges are disjoint, so threads never write the same record. They are dropped afterwards
// because a second pass would add the offsets again.
void GameTable::NumberAppendedGames() {
  // At least this many tables on a thread: each is a part of a source.
  constexpr std::size_t kTablesPerThread = 16;
  ParallelFor(appended_.size(), kTablesPerThread,
              [&](std::size_t begin, std::size_t end) {
                for (std::size_t k = begin; k < end; ++k) {
                  const Appended& moved = appended_[k];
                  for (std::size_t at = moved.begin; at < moved.end; ++at) {
                    positions_[at]->loadNumber += moved.offset;
                  }
                }
              });
  appended_.clear();
  appended_.shrink_to_fit();
}

// With `most` at 50, a chunk of 64 records gives runs of 50 and 14; a run never spans two chunks.
std::vector<std::span<GameRecord>> GameTable::RecordRuns(std::size_t most) {
  std::vector<std::span<GameRecord>> runs;
  for (std::vector<GameRecord>& chunk : records_) {
    for (std::size_t at = 0; at < chunk.size(); at += most) {
      runs.emplace_back(chunk.data() + at, std::min(most, chunk.size() - at));
    }
  }
  return runs;
}

bool GameTable::PlaceInStoredOrder() {
  constexpr std::size_t kRecordsPerRun = 65536;
  const std::vector<std::span<GameRecord>> runs = RecordRuns(kRecordsPerRun);
  // Running totals: runs of 64 and 128 records give 0, 64, 192, so the second record of the second
  // run must have load number 66.
  std::vector<std::size_t> firstOf(runs.size() + 1, 0);
  for (std::size_t run = 0; run < runs.size(); ++run) {
    firstOf[run + 1] = firstOf[run] + runs[run].size();
  }
  if (firstOf.back() != positions_.size()) {
    return false;
  }
  // The records are read in the order they lie in: one pass checks the
  // load numbers, the next places the games.
  std::atomic<bool> stored{true};
  // This pass only reads, so a mismatch leaves the position list as it was; the flag lets other
  // threads stop early.
  ParallelFor(runs.size(), 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t run = begin; run < end && stored; ++run) {
      for (std::size_t at = 0; at < runs[run].size(); ++at) {
        if (runs[run][at].loadNumber !=
            static_cast<std::int64_t>(firstOf[run] + at + 1)) {
          stored = false;
          return;
        }
      }
    }
  });
  if (!stored) {
    return false;
  }
  ParallelFor(runs.size(), 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t run = begin; run < end; ++run) {
      for (std::size_t at = 0; at < runs[run].size(); ++at) {
        positions_[firstOf[run] + at] = &runs[run][at];
      }
    }
  });
  return true;
}

// The end of an owner's bytes counts as within, since a text may finish there. The library
// comparisons order pointers into unrelated storage, which the built-in operators do not
// guarantee.
bool GameTable::Adjoining(const char* end, const char* next) const {
  const auto within = [](std::string_view bytes, const char* at) {
    return std::less_equal<const char*>()(bytes.data(), at) &&
           std::less_equal<const char*>()(at, bytes.data() + bytes.size());
  };
  for (auto owner = owners_.rbegin(); owner != owners_.rend(); ++owner) {
    if (within(owner->bytes, end)) {
      return within(owner->bytes, next) &&
             std::less_equal<const char*>()(end, next);
    }
  }
  return false;
}

void GameTable::SetTextValue(GameRecord& game, HeaderValue which,
                             std::size_t offset, std::size_t size) {
  if (!StaysInText(offset, size)) {
    // Beyond the reach of a reference into the text, or too long for its
    // length byte.
    SetValue(game, which, game.text().substr(offset, size));
    return;
  }
  const auto index = static_cast<unsigned>(which);
  game.valueRefs_[index] = static_cast<std::uint32_t>(offset);
  game.valueSizes_[index] = static_cast<std::uint8_t>(size);
  // With the bit left set, the offset would be read as a pool number.
  game.pooled_ = static_cast<std::uint8_t>(game.pooled_ & ~(1u << index));
}

void GameTable::SetValue(GameRecord& game, HeaderValue which,
                         std::string_view value) {
  SetPooledValue(game, which, PoolNumber(value));
}

// The characters are copied only for a new value, so the pool refers to lasting storage, not to
// the caller's. Nothing here locks the pool or its arena.
std::uint32_t GameTable::PoolNumber(std::string_view value) {
  const std::uint64_t hash = TextNumbers::HashOf(value);
  std::uint32_t number = pool_.Find(value, hash);
  if (number == TextNumbers::kNone) {
    char* storage = valueStore_.Allocate(value.size());
    std::copy(value.begin(), value.end(), storage);
    number = pool_.NumberOf(std::string_view(storage, value.size()), hash);
  }
  return number;
}

void GameTable::SetPooledValue(GameRecord& game, HeaderValue which,
                               std::uint32_t number) {
  const auto index = static_cast<unsigned>(which);
  game.valueRefs_[index] = number;
  game.valueSizes_[index] = 0;  // the pool holds the length
  game.pooled_ = static_cast<std::uint8_t>(game.pooled_ | (1u << index));
}

void GameTable::ReleaseGames() {
  positions_.clear();
  positions_.shrink_to_fit();
  appended_.clear();
  appended_.shrink_to_fit();
  records_.clear();
  records_.shrink_to_fit();
  recordCount_ = 0;
  // The pool goes before the arena that holds its characters.
  pool_ = TextNumbers();
  owners_.clear();
  owners_.shrink_to_fit();
  texts_.Release();
  valueStore_.Release();
}

}  // namespace tagmend
