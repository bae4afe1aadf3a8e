// The wiring of a game world as the game's set-up does it: empty actor and
// image tables, the records hooked into the environment, a back buffer of the
// screen's size, and the object map and scratch map at the level's size, all
// cleared. Header-only, so that the tests and the benchmark share it.
#pragma once

#include <allegro.h>

#include "common.h"
#include "environment.h"
#include "game.h"
#include "player.h"

struct world_tables {
    t_tree** tree;
    t_monster** monster;
    t_shot** shot;
    BITMAP** type;
    t_display* displayed;
};

inline void wire_world(t_environment* environment, t_player* player, t_level* level,
                       const world_tables& tables, int screen_w, int screen_h)
{
    init_tab((void**)tables.type, IMAGE_SLOTS);
    init_tab((void**)tables.monster, ACTOR_SLOTS);
    init_tab((void**)tables.tree, ACTOR_SLOTS);
    init_tab((void**)tables.shot, ACTOR_SLOTS);
    *tables.displayed = {};
    environment->player = player;
    environment->level = level;
    environment->tree = tables.tree;
    environment->monster = tables.monster;
    environment->shot = tables.shot;
    environment->type = tables.type;
    environment->displayed = tables.displayed;
    environment->buffer = create_bitmap(screen_w, screen_h);
    environment->map = create_bitmap(level->total_map_width, level->total_map_height);
    environment->collisionMap = create_bitmap(level->total_map_width, level->total_map_height);
    clear_bitmap(environment->buffer);
    clear_bitmap(environment->map);
    clear_bitmap(environment->collisionMap);
}
