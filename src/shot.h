// Shots: kinds, record, constructor, colour code and per-frame update.
#pragma once

#include <cstdint>

#include <allegro.h>

#include "game.h"

// A shot's kind is also the image-table slot of its picture.
enum type_shot { MISSILE = 21, BULLET = 22 };

constexpr int SHOT_RADIUS = 10;

// pi / 2: the flight angle of a shot aimed right at its firing point, and the
// quarter turn between a shot's flight angle and its picture's.
constexpr double HALF_PI = 1.5707963267948966;

struct struct_shot {
    int32_t type;
    float pos_x; // centre of its disc
    float pos_y;
    float mov_x; // step per frame, fixed at firing
    float mov_y;
    float speed;
    int32_t damage;
    int32_t dps;       // burn rate a missile gives the tree it meets
    int64_t timestamp; // expiry frame
    double angle;      // flight angle, 0 to pi, from the +x axis
    t_test test;
    BITMAP* picture;
};

t_shot* new_shot(float pos_x, float pos_y, int type_number, t_environment* environment);
void update_shots(t_environment* environment);
int shot_color(int n);
// The shot number a colour encodes; bounds nothing. Inline so that the
// circle probe's fast path reads it at no cost.
inline int shot_number(int r, int g, int b)
{
    (void)r;
    return g + 255 * b - 1;
}
