// Shots: kinds, record, constructor, colour code and per-frame update.
#pragma once

#include <cstdint>

#include <allegro.h>

#include "game.h"

// A shot's kind is also the image-table slot of its picture.
enum type_shot { MISSILE = 21, BULLET = 22 };

constexpr int SHOT_RADIUS = 10;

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
int shot_number(int r, int g, int b);
