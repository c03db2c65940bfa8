#pragma once

// The two orders of the game table: Site, Event and load number for the
// review, load number alone for the output.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "games/game_table.h"
#include "support/text_numbers.h"

namespace tagmend {

enum class SortOrder : std::uint8_t { SiteEvent = 0, Load = 1 };

// True when `a` comes strictly before `b`, both records of `games`; a null
// reference is fatal ("Nil sort").
bool GameLess(const GameTable& games, const GameRecord* a, const GameRecord* b,
              SortOrder order);

// The distinct values of one field, numbered, with what tells the number
// of each game's value by table position.
struct ValueNumbering {
  TextNumbers numbers;  // the texts lie in `storage`
  std::unique_ptr<char[]> storage;
  // The rank of each game's value by the game's place before the sort, the
  // number of each rank, and (shared by the fields) the place before the
  // sort of the game at each 0-based position.
  std::vector<std::uint32_t> rankBefore;
  std::vector<std::uint32_t> numberOfRank;
  std::shared_ptr<const std::vector<std::uint32_t>> placeBefore;

  // How many games it numbers (0: it is empty).
  std::size_t size() const { return placeBefore ? placeBefore->size() : 0; }
  // The number of each game's value, by 0-based position.
  std::vector<std::uint32_t> NumberAt() const;
};

// The Site and Event values a sort of the whole table numbered, as they
// stand after it, for a later stage that would number them again. Empty
// when the sort numbered none.
struct SiteEventNumbering {
  ValueNumbering site;
  ValueNumbering event;
  // When set, the sort calls it, from one of its threads, as soon as the
  // distinct Site (field 0) or Event (field 1) values are numbered, with
  // their texts by number where `site` or `event` will keep them: a later
  // stage can begin its work on them while the sort goes on.
  std::function<void(std::size_t field,
                     std::span<const std::string_view> texts)>
      onNumbered;
};

// Sorts positions `first` to `last` (1-based, both included) of `games`
// under `order`; nothing when `last` is not above `first`, and positions
// beyond gameCount() are left out. Only references move. When `numbering`
// is given, a Site and Event sort of the whole table fills it.
void SortGames(std::size_t first, std::size_t last, GameTable& games,
               SortOrder order, SiteEventNumbering* numbering = nullptr);

}  // namespace tagmend
