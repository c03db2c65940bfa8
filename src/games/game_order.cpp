#include "games/game_order.h"

// Placeholder bodies; the full implementation replaces them.
namespace tagmend {
bool GameLess(const GameRecord*, const GameRecord*, SortOrder) { return false; }
void SortGames(std::size_t, std::size_t, GameTable&, SortOrder) {}
}  // namespace tagmend
