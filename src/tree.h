// Trees: record, constructor, colour code and per-frame update.
#pragma once

#include <allegro.h>

#include "game.h"

constexpr int TREE_RADIUS = 16;

struct struct_tree {
    float pos_x; // centre of its disc
    float pos_y;
    float health;  // 100 until it first burns
    float dps;     // burn rate: 0, 3 or 5
    int spawnable; // 1 until it first burns
    t_action history[HISTORY_SIZE];
    BITMAP* picture;
};

t_tree* new_tree(float pos_x, float pos_y, int type_number, BITMAP** type);
void update_trees(t_environment* environment);
int tree_color(int n);
// The tree number a colour encodes; bounds nothing. Inline so that the
// circle probe's fast path reads it at no cost.
inline int tree_number(int r, int g, int b)
{
    (void)r;
    return g + 255 * b - 1;
}
