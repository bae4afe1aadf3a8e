// The wiring of a game world by the game's own set-up step: empty actor and
// image tables, the records hooked into the environment, a back buffer of the
// screen's size, and the object map and scratch map at the level's size, all
// cleared. Header-only, so that the tests and the benchmark share it.
#pragma once

#include <initializer_list>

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

// Releases a world wired by wire_world or by the game's set-up: the actors and
// pictures left in the tables (the slots emptied), the three bitmaps, the
// level's and the player's pictures, and the level, player and environment
// records.
inline void unwire_world(t_environment* environment, t_player* player, t_level* level,
                         const world_tables& tables)
{
    for (int i = 0; i < ACTOR_SLOTS; i++) {
        delete tables.tree[i];
        delete tables.monster[i];
        delete tables.shot[i];
        tables.tree[i] = nullptr;
        tables.monster[i] = nullptr;
        tables.shot[i] = nullptr;
    }
    for (int i = 0; i < IMAGE_SLOTS; i++) {
        if (tables.type[i] != nullptr)
            destroy_bitmap(tables.type[i]);
        tables.type[i] = nullptr;
    }
    destroy_bitmap(environment->buffer);
    destroy_bitmap(environment->map);
    destroy_bitmap(environment->collisionMap);
    for (BITMAP* picture : {level->collision, level->background, level->foreground})
        if (picture != nullptr)
            destroy_bitmap(picture);
    for (BITMAP* sheet : {player->picture[WALKING_SHEET], player->picture[SHOOTING_SHEET]})
        if (sheet != nullptr)
            destroy_bitmap(sheet);
    delete level;
    delete player;
    delete environment;
}
