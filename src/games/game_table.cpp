#include "games/game_table.h"

#include <algorithm>
#include <cstdint>

namespace tagmend {

char* TextArena::Allocate(std::size_t size) {
  if (size > left_) {
    if (size > nextBlockSize_) {
      // A piece of its own, kept apart so the current block stays in use.
      blocks_.push_back(std::unique_ptr<char[]>(new char[size]));
      return blocks_.back().get();
    }
    blocks_.push_back(std::unique_ptr<char[]>(new char[nextBlockSize_]));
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
  blocks_.clear();
  blocks_.shrink_to_fit();
  next_ = nullptr;
  left_ = 0;
  nextBlockSize_ = firstBlockSize_;
}

GameRecord& GameTable::AddGame(std::string_view text) {
  if (records_.empty() ||
      records_.back().size() == records_.back().capacity()) {
    const std::size_t chunk =
        records_.empty()
            ? kFirstRecordsPerChunk
            : std::min(records_.back().capacity() * 2, kRecordsPerChunk);
    records_.emplace_back().reserve(chunk);
  }
  GameRecord& record = records_.back().emplace_back();
  char* storage = texts_.Allocate(text.size());
  std::copy(text.begin(), text.end(), storage);
  record.SetText(storage, text.size());
  record.loadNumber = static_cast<std::int64_t>(++recordCount_);
  positions_.push_back(&record);
  return record;
}

void GameTable::SetTextValue(GameRecord& game, HeaderValue which,
                             std::size_t offset, std::size_t size) {
  if (offset > UINT32_MAX || size >= GameRecord::kInlineValueLimit) {
    // Beyond the reach of a reference into the text, or too long for its
    // length byte.
    SetValue(game, which, game.text().substr(offset, size));
    return;
  }
  const auto index = static_cast<unsigned>(which);
  game.valueRefs_[index] = static_cast<std::uint32_t>(offset);
  game.valueSizes_[index] = static_cast<std::uint8_t>(size);
  game.pooled_ = static_cast<std::uint8_t>(game.pooled_ & ~(1u << index));
}

void GameTable::SetValue(GameRecord& game, HeaderValue which,
                         std::string_view value) {
  auto found = poolNumbers_.find(value);
  if (found == poolNumbers_.end()) {
    char* storage = valueStore_.Allocate(value.size());
    std::copy(value.begin(), value.end(), storage);
    const std::string_view stored(storage, value.size());
    found =
        poolNumbers_.emplace(stored, static_cast<std::uint32_t>(pool_.size()))
            .first;
    pool_.push_back(stored);
  }
  const auto index = static_cast<unsigned>(which);
  game.valueRefs_[index] = found->second;
  game.valueSizes_[index] = 0;  // the pool holds the length
  game.pooled_ = static_cast<std::uint8_t>(game.pooled_ | (1u << index));
}

void GameTable::ReleaseGames() {
  positions_.clear();
  positions_.shrink_to_fit();
  records_.clear();
  records_.shrink_to_fit();
  recordCount_ = 0;
  pool_.clear();
  pool_.shrink_to_fit();
  poolNumbers_.clear();
  poolNumbers_.rehash(0);
  texts_.Release();
  valueStore_.Release();
}

}  // namespace tagmend
