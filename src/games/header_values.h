#pragma once

// Takes the Event, Site and Round values out of a loaded game's text by
// position (the first, second and fourth quoted values), quotes included,
// whole however long, as accepted and as working values.

#include "games/game_table.h"

namespace tagmend {

// `games` owns `game`.
void ExtractHeaderValues(GameTable& games, GameRecord& game);

// ExtractHeaderValues for every game of `games`, in load order, but those
// whose values were taken as they were read. The texts are searched on
// several threads; the values are stored on this one.
void ExtractAllHeaderValues(GameTable& games);

// ExtractHeaderValues for a game just read whose values all lie in its
// text, marking it as done (GameRecord::valuesTaken); nothing for a game
// with a value that does not, which ExtractAllHeaderValues stores in load
// order with the others. Safe on distinct games of one table side by side.
void ExtractInTextHeaderValues(GameTable& games, GameRecord& game);

}  // namespace tagmend
