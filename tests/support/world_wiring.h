// The wiring of a game world by the game's own set-up step: empty actor and
// image tables, the records hooked into the environment, a back buffer of the
// screen's size, and the object map and scratch map at the level's size, all
// cleared. Header-only, so that the tests and the benchmark share it.
#pragma once

#include <allegro.h>

#include "common.h"
#include "environment.h"
#include "game.h"
#include "player.h"

// The game's own table record, under the name the tests have always used.
using world_tables = t_game_tables;

// The game's wiring (wire_game) on a back buffer of the given size and an
// object map of the level's size, with the bitmaps and the marks cleared.
inline void wire_world(t_environment* environment, t_player* player, t_level* level,
                       const world_tables& tables, int screen_w, int screen_h)
{
    BITMAP* buffer = create_bitmap(screen_w, screen_h);
    BITMAP* map = create_bitmap(level->total_map_width, level->total_map_height);
    wire_game(environment, player, level, tables, buffer, map);
    *tables.displayed = {};
    clear_bitmap(environment->buffer);
    clear_bitmap(environment->map);
    clear_bitmap(environment->collisionMap);
}
