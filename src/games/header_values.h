#pragma once

// Takes the Event, Site and Round values out of a loaded game's text by
// position (the first, second and fourth quoted values), quotes included,
// whole however long, as accepted and as working values.

#include "games/game_table.h"

namespace tagmend {

// `games` owns `game`.
void ExtractHeaderValues(GameTable& games, GameRecord& game);

}  // namespace tagmend
