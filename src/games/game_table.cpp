#include "games/game_table.h"

namespace tagmend {

GameRecord& GameTable::AddGame(std::string_view text) {
  GameRecord& record = records_.emplace_back();
  record.text.assign(text);
  record.loadNumber = static_cast<std::int64_t>(records_.size());
  positions_.push_back(&record);
  return record;
}

void GameTable::ReleaseGames() {
  positions_.clear();
  positions_.shrink_to_fit();
  records_.clear();
  records_.shrink_to_fit();
}

}  // namespace tagmend
