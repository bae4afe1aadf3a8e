// Level set-up: the level's trees, then the briefing.
#pragma once

#include "game.h"

// Places the level's trees (and, for a level other than 1, its monsters);
// what init_level does before the briefing.
void place_level_trees(int level_number, t_environment* environment);
void init_level(int level_number, t_environment* environment);
