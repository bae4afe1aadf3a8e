// Environment and level records, frame reset, camera, control keys and the
// end-of-frame requests.
#pragma once

#include <cstdint>

#include <allegro.h>

// Live counts of the actor tables; `weapon` and `coin` stay 0.
typedef struct struct_number {
    int32_t tree;
    int32_t monster;
    int32_t shot;
    int32_t weapon;
    int32_t coin;
} t_number;

// The requests raised during a frame and served at its end, each 0 or 1.
typedef struct struct_extern_action {
    int32_t menu; // pause request
    int32_t quit;
    int32_t lose;
    int32_t win;
} t_extern_action;

// Debug switches: `active` enables the debug keys and the debug line,
// `plane_view` (any non-zero value) shows the object map instead of the game picture.
typedef struct struct_debug {
    int32_t active;
    int32_t plane_view;
} t_debug;

// A level: its map size comes from the background picture, and the collision
// picture (same size) is the template of the object map.
typedef struct struct_level {
    int32_t start_tree_number;
    int32_t start_tree_variation;
    int32_t total_map_width;
    int32_t total_map_height;
    int32_t number;
    BITMAP* foreground; // null: the level has none
    BITMAP* collision;
    BITMAP* background;
} t_level;

// The root record, declared in game.h.
typedef struct struct_environment t_environment;

t_environment* new_environment();
t_level* new_level(int level_number);
void init(t_environment* environment);
void scroll(t_environment* environment);
void getkeys(t_environment* environment);
void do_extern(t_environment* environment);
