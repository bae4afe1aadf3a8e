// Game set-up and frame loop; the probe result, the history entry, the drawing
// marks, the environment record and the game's enumerations.
#pragma once

#include <cstdint>

#include <allegro.h>

#include "environment.h"

typedef struct struct_player t_player;
typedef struct struct_tree t_tree;
typedef struct struct_shot t_shot;
typedef struct struct_monster t_monster;

// Sizes of the tables a game owns.
constexpr int ACTOR_SLOTS = 1000; // trees, monsters and shots each
constexpr int IMAGE_SLOTS = 50;
// Every actor keeps 21 history entries; only entry 11 is ever read.
constexpr int HISTORY_SIZE = 21;
constexpr int HISTORY_NOW = 11;

// Kinds of object on the object map.
enum type_item { NONE = 0, TREE = 1, MONSTER = 2, PLAYER = 3, SHOT = 4 };

// A probe result: the kind of object met and its slot number.
typedef struct struct_test {
    int64_t type;
    int64_t nb;
} t_test;

typedef struct struct_primary_action {
    int32_t type;
    int32_t direction;
} t_primary_action;

// One history entry: a movement half and an action half.
typedef struct struct_action {
    t_primary_action deplacement;
    t_primary_action action;
} t_action;

// The drawing marks of one frame: 1 once an actor has been drawn in it.
typedef struct struct_diplay {
    int32_t tree[ACTOR_SLOTS];
    int32_t monster[ACTOR_SLOTS];
    int32_t shot[ACTOR_SLOTS];
    int32_t player;
    int32_t current_object_type;
    int32_t current_object_number;
} t_display;

// The game's root record, passed to every per-frame operation.
struct struct_environment {
    t_extern_action action;
    t_number current_number;
    t_debug debug;
    uint64_t clock; // frame clock: the number of frame resets so far
    float screen_moving_pitch_width;
    float screen_moving_pitch_height;
    int32_t screen_scrolling_type;
    int32_t view_pos_x; // camera: map position of the screen's top-left corner
    int32_t view_pos_y;
    int32_t status;
    BITMAP* map;          // the object map
    BITMAP* buffer;       // the back buffer
    BITMAP** type;        // the image table, IMAGE_SLOTS entries
    BITMAP* collisionMap; // the scratch map
    t_player* player;
    t_level* level;
    t_tree** tree;       // ACTOR_SLOTS entries, null when empty
    t_shot** shot;       // the same
    t_monster** monster; // the same
    t_display* displayed;
};

enum type_status { GAME = 1, SCORE = 2, PAUSE = 3, GAMEOVER = 4 };

enum type_test { NOT_SET = -1, SET = -2, UNCROSSABLE = 100001, OUTSCREEN = 100000 };

// NO_DIRECTION shares TOP's value: the history fill writes 1 everywhere.
enum type_deplacement { BOTTOM = 0, TOP = 1, LEFT = 2, RIGHT = 3, NO_DIRECTION = 1 };

// SHOOTING shares STUNNED's value and NO_ACTION shares SLEEPING's.
enum type_action {
    MOVING = 0,
    STUNNED = 1,
    SLEEPING = 2,
    WANDERING = 3,
    LOVING = 4,
    SHOOTING = 1,
    NO_ACTION = 2
};

// Fills all 21 history entries alike: type NO_ACTION, direction NO_DIRECTION.
void fill_history(t_action* history);

// The tables a game owns, as its set-up wires them into the environment record.
typedef struct struct_game_tables {
    t_tree** tree;       // ACTOR_SLOTS entries
    t_monster** monster; // ACTOR_SLOTS entries
    t_shot** shot;       // ACTOR_SLOTS entries
    BITMAP** type;       // IMAGE_SLOTS entries
    t_display* displayed;
} t_game_tables;

// The set-up's wiring: empties the four tables, wires the records, tables,
// marks and bitmaps into `environment` and makes the scratch map.
void wire_game(t_environment* environment, t_player* player, t_level* level,
               const t_game_tables& tables, BITMAP* buffer, BITMAP* map);

// The set-up's records in the game's order (player, level, back buffer of
// screen_w x screen_h, object map, environment), then the wiring.
t_environment* set_up_game_records(int level_number, const t_game_tables& tables, int screen_w,
                                   int screen_h);

// The rest of the set-up before the frame loop: the first frame reset, the
// image table, then `place_level` (init_level in a game).
void set_up_game_level(t_environment* environment, int level_number,
                       void (*place_level)(int level_number, t_environment* environment));

// The environment record of the game that game() set up last, or null.
t_environment* game_environment();

int game(int width_screen, int height_screen, int fullscreen, int level_number);

// The steps of a pass that change the world: camera, frame reset, actors, keys.
void play_rules(t_environment* environment);

// One pass of the frame loop, its ten steps in order.
void play_pass(t_environment* environment);
