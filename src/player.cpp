#include "player.h"

#include <cstdio>

#include "common.h"

/*
 * new_player: the player at his start, feet point (1550, 600), at rest,
 * speed 10, full health, 5 lives, with his walking and shooting sheets
 * loaded (in that order) and every probe result and history entry filled.
 */
t_player* new_player()
{
    t_player* player = new t_player();
    player->mov_x = 0;
    player->mov_y = 0;
    player->pos_x = 1550.0f;
    player->pos_y = 600.0f;
    char name[100];
    for (int number = WALKING_SHEET; number <= SHOOTING_SHEET; number++) {
        snprintf(name, sizeof name, "picture/game/player/perso%d.bmp", number);
        player->picture[number] = load_bitmap_check(name);
    }
    player->life = 5;
    player->health = 100.0f;
    player->surrounded = 0;
    player->speed = 10.0f;
    player->clock = 0;
    player->test.up = {0, 0};
    player->test.down = {0, 0};
    player->test.left = {0, 0};
    player->test.right = {0, 0};
    player->test.center = {0, 0};
    player->coin = 0;
    fill_history(player->history);
    return player;
}

/* init_player_test: presets the four movement probes to (NOT_SET, 0); the
 * contact probe is left alone. */
void init_player_test(t_test_player* test)
{
    test->up.type = NOT_SET;
    test->down.type = NOT_SET;
    test->left.type = NOT_SET;
    test->right.type = NOT_SET;
    test->up.nb = 0;
    test->down.nb = 0;
    test->left.nb = 0;
    test->right.nb = 0;
}

// Radius of the player's probes and of his disc on the object map.
constexpr int PLAYER_RADIUS = 10;
// The feet point keeps this far from the top edge (a sheet cell's height)
// and from the left and right edges (half a cell's width).
constexpr float TOP_MARGIN = 137.0f;
constexpr float SIDE_MARGIN = 50.0f;

/*
 * movement_test: one of the four movement tests, along y when `vertical`.
 * Sets the step of that axis to `step`, probes around the feet point
 * shifted by it into *result, marks the result OUTSCREEN when the new
 * coordinate leaves the allowed area (single precision; only the kind is
 * replaced, the number found stays), and takes the step back when a tree,
 * a wall or the bounds refuse it. Monsters and shots never refuse a step.
 */
static void movement_test(t_environment* environment, bool vertical, float step, t_test* result)
{
    t_player* player = environment->player;
    float* axis_step = vertical ? &player->mov_y : &player->mov_x;
    *axis_step = step;
    const float x = vertical ? player->pos_x : player->pos_x + player->mov_x;
    const float y = vertical ? player->pos_y + player->mov_y : player->pos_y;
    extend_do_circle(environment->map, x, y, PLAYER_RADIUS, result);
    const t_level* level = environment->level;
    const bool outside =
        vertical ? y - TOP_MARGIN < 0.0f || y > (float)level->total_map_height
                 : x - SIDE_MARGIN < 0.0f || x + SIDE_MARGIN > (float)level->total_map_width;
    if (outside)
        result->type = OUTSCREEN;
    if (result->type == TREE || result->type == OUTSCREEN || result->type == UNCROSSABLE)
        *axis_step = 0;
}

/*
 * update_player: the player's rules of one pass, after every other actor has
 * painted its disc. While the key buffer holds a character the held movement
 * keys set his step, each refused by a tree, a wall or the map's bounds; then,
 * whatever the buffer held, he turns toward his step, advances his walk frame,
 * shows his walking sheet and moves. He regains 1 health below 100 and his
 * surround counter falls by 1; a contact probe one horizontal step ahead of
 * his new feet point then adds 2 to the counter on a tree or takes 3 health
 * on a monster. Raises the lose request at health 0 or below or a counter of
 * 100, the win request inside the goal zone of level 1, and last paints his
 * white disc into the object map.
 */
void update_player(t_environment* environment)
{
    t_player* player = environment->player;

    if (keypressed()) {
        // Four independent tests: a later test of the same axis overwrites the
        // earlier, so with up and down held only down decides, and with left
        // and right held only right does. The earlier result keeps its finding.
        if (key[KEY_UP] || key[KEY_Z])
            movement_test(environment, true, -player->speed, &player->test.up);
        if (key[KEY_DOWN] || key[KEY_S])
            movement_test(environment, true, player->speed, &player->test.down);
        if (key[KEY_LEFT] || key[KEY_Q])
            movement_test(environment, false, -player->speed, &player->test.left);
        if (key[KEY_RIGHT] || key[KEY_D])
            movement_test(environment, false, player->speed, &player->test.right);
    }

    // Facing, each test overwriting the one before: a diagonal step faces
    // left or right, and no step keeps the facing (firing may have set it).
    int32_t* facing = &player->history[HISTORY_NOW].deplacement.direction;
    if (player->mov_y < 0)
        *facing = 3;
    if (player->mov_y > 0)
        *facing = 0;
    if (player->mov_x < 0)
        *facing = 1;
    if (player->mov_x > 0)
        *facing = 2;

    const bool moving = player->mov_x != 0 || player->mov_y != 0;
    if (environment->clock % 5 == 0 && moving)
        player->clock = player->clock + 1;
    if (player->clock % 4 == 0 || !moving)
        player->clock = 0;

    player->history[HISTORY_NOW].action.type = WALKING_SHEET;

    player->pos_x = player->pos_x + player->mov_x;
    player->pos_y = player->pos_y + player->mov_y;

    player->test.center.type = NONE;
    player->test.center.nb = 0;

    if (player->health < 100.0f)
        player->health = player->health + 1;
    if (player->surrounded > 0)
        player->surrounded = player->surrounded - 1;

    // The contact probe lies one horizontal step beyond the new feet point,
    // not on it: only a frame without a horizontal step probes the feet point.
    extend_do_circle(environment->map, player->pos_x + player->mov_x, player->pos_y, PLAYER_RADIUS,
                     &player->test.center);
    if (player->test.center.type == TREE)
        player->surrounded = player->surrounded + 2;
    else if (player->test.center.type == MONSTER)
        player->health = player->health - 3;

    // Each test raises only its own request, so lose and win can both be set.
    if (player->health <= 0.0f)
        environment->action.lose = 1;
    if (player->surrounded >= 100)
        environment->action.lose = 1;
    if (player->pos_x > 1100.0f && player->pos_x < 1200.0f && player->pos_y > 440.0f &&
        player->pos_y < 710.0f && environment->level->number == 1)
        environment->action.win = 1;

    circlefill(environment->map, (int)player->pos_x, (int)player->pos_y, PLAYER_RADIUS,
               makecol(255, 255, 255));
}
