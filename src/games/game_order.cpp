#include "games/game_order.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "run/console.h"

namespace tagmend {

namespace {

// Byte-wise comparison as unsigned codes; a prefix is smaller than the
// longer value. Negative, zero or positive.
int CompareValues(const std::string& a, const std::string& b) {
  const std::size_t common = std::min(a.size(), b.size());
  if (common > 0) {
    const int result = std::memcmp(a.data(), b.data(), common);
    if (result != 0) {
      return result;
    }
  }
  if (a.size() == b.size()) {
    return 0;
  }
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

bool GameLess(const GameRecord* a, const GameRecord* b, SortOrder order) {
  if (a == nullptr || b == nullptr) {
    FatalError("Nil sort");
  }
  if (order == SortOrder::SiteEvent) {
    if (const int site = CompareValues(a->site, b->site); site != 0) {
      return site < 0;
    }
    if (const int event = CompareValues(a->event, b->event); event != 0) {
      return event < 0;
    }
  }
  return a->loadNumber < b->loadNumber;
}

void SortGames(std::size_t first, std::size_t last, GameTable& games,
               SortOrder order) {
  std::vector<GameRecord*>& references = games.References();
  last = std::min(last, references.size());
  if (first < 1 || last <= first) {
    return;
  }
  // GameLess is a strict total order (load numbers are unique), so any
  // correct sort gives the one order its keys determine.
  std::sort(references.begin() + static_cast<std::ptrdiff_t>(first - 1),
            references.begin() + static_cast<std::ptrdiff_t>(last),
            [order](const GameRecord* a, const GameRecord* b) {
              return GameLess(a, b, order);
            });
}

}  // namespace tagmend
