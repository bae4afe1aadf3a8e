// The player: record, constructor, probe reset and per-frame rules.
#pragma once

#include <cstdint>

#include <allegro.h>

#include "game.h"

// The player's five probe results: four movement probes and the contact probe.
typedef struct struct_test_player {
    t_test up;
    t_test down;
    t_test left;
    t_test right;
    t_test center;
} t_test_player;

// Sheet numbers of `picture`, also the picture number held in history entry 11.
constexpr int WALKING_SHEET = 1;
constexpr int SHOOTING_SHEET = 2;

struct struct_player {
    float pos_x; // feet point: centre of his disc and of his probes
    float pos_y;
    float mov_x; // step of this frame
    float mov_y;
    float speed;
    float health;
    int32_t clock; // walk frame, 0 to 3
    int32_t life;
    int32_t surrounded; // surround counter: 100 loses
    int32_t coin;
    BITMAP* picture[3]; // 1 walking sheet, 2 shooting sheet
    t_action history[HISTORY_SIZE];
    t_test_player test;
};

t_player* new_player();
void init_player_test(t_test_player* test);
void update_player(t_environment* environment);
