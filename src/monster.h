// Monsters: record, constructor, colour code, spawning and per-frame update.
#pragma once

#include <cstdint>

#include <allegro.h>

#include "game.h"

constexpr int MONSTER_RADIUS = 10;
// The image-table slot of a monster sheet is its type number plus this.
constexpr int MONSTER_PICTURE_BASE = 10;
// The image-table slot of the sheet of monster type 1, the only type.
constexpr int MONSTER_SHEET = MONSTER_PICTURE_BASE + 1;

struct struct_monster {
    float pos_x; // centre of its disc
    float pos_y;
    float mov_x; // step of this frame
    float mov_y;
    float speed;
    float health;
    float dps;
    uint64_t clock; // animation clock
    t_action history[HISTORY_SIZE]; // entry 11: action.type state, action.direction facing
    t_test test;
    BITMAP* picture;
};

t_monster* new_monster(float pos_x, float pos_y, int type_number, BITMAP** type);
void update_monsters(t_environment* environment);
int monster_color(int n);
// The monster number a colour encodes; bounds nothing. Inline so that the
// circle probe's fast path reads it at no cost.
inline int monster_number(int r, int g, int b)
{
    (void)g;
    return r + 255 * b - 1;
}
