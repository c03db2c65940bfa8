#pragma once

// The two orders of the game table: Site, Event and load number for the
// review, load number alone for the output.

#include <cstddef>
#include <cstdint>

#include "games/game_table.h"

namespace tagmend {

enum class SortOrder : std::uint8_t { SiteEvent = 0, Load = 1 };

// True when `a` comes strictly before `b`, both records of `games`; a null
// reference is fatal ("Nil sort").
bool GameLess(const GameTable& games, const GameRecord* a, const GameRecord* b,
              SortOrder order);

// Sorts positions `first` to `last` (1-based, both included) of `games`
// under `order`; nothing when `last` is not above `first`, and positions
// beyond gameCount() are left out. Only references move.
void SortGames(std::size_t first, std::size_t last, GameTable& games,
               SortOrder order);

}  // namespace tagmend
