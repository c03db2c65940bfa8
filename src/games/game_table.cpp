#include "games/game_table.h"

#include <algorithm>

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

std::string_view GameTable::StoreValue(std::string_view value) {
  if (const auto found = pooledValues_.find(value);
      found != pooledValues_.end()) {
    return *found;
  }
  char* storage = valueStore_.Allocate(value.size());
  std::copy(value.begin(), value.end(), storage);
  const std::string_view stored(storage, value.size());
  pooledValues_.insert(stored);
  return stored;
}

void GameTable::ReleaseGames() {
  positions_.clear();
  positions_.shrink_to_fit();
  records_.clear();
  records_.shrink_to_fit();
  recordCount_ = 0;
  pooledValues_.clear();
  pooledValues_.rehash(0);
  texts_.Release();
  valueStore_.Release();
}

}  // namespace tagmend
