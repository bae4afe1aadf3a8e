#include "shot.h"

#include <cmath>

#include "common.h"
#include "tree.h"

// A missile lives this many frames after the one it was fired in.
constexpr int MISSILE_LIFETIME = 5000;

/* shot_color: the object-map colour of shot n: (1, n mod 255 + 1, n div 255). */
int shot_color(int n)
{
    return makecol(1, n % 255 + 1, n / 255);
}

/*
 * new_shot: a new shot of kind `type_number` (MISSILE or BULLET) at the
 * firing point (pos_x, pos_y), aimed at the pointer's map position (camera
 * plus mouse) as it is at this call. The aim is single precision up to the
 * squared distance, then double for the angle and the two steps. The shot
 * expires 5000 frames after the current frame clock. Storing it in the shot
 * table and counting it are the caller's.
 */
t_shot* new_shot(float pos_x, float pos_y, int type_number, t_environment* environment)
{
    t_shot* shot = new t_shot();
    shot->pos_x = pos_x;
    shot->pos_y = pos_y;
    shot->picture = environment->type[type_number];
    shot->timestamp = (int64_t)(environment->clock + MISSILE_LIFETIME);
    shot->test.nb = 0;
    shot->test.type = 0;

    if (type_number == MISSILE) {
        shot->speed = 5;
        shot->type = MISSILE;
        shot->damage = 50;
        shot->dps = 5;
    }
    if (type_number == BULLET) {
        shot->speed = 15;
        shot->type = BULLET;
        shot->damage = 10;
        shot->dps = 5;
    }

    const float dy = (float)(environment->view_pos_y + mouse_y) - pos_y;
    const float dx = (float)(environment->view_pos_x + mouse_x) - pos_x;
    // A level aim keeps signe_y 0, so its vertical step is exactly 0 even
    // where sin(pi) is not.
    int signe_y = 0;
    if (dy != 0)
        signe_y = (int)(dy / std::fabs(dy));
    const float d2 = dx * dx + dy * dy;

    double angle;
    if (d2 == 0) {
        // A pointer right on the firing point gives no direction, so the shot
        // flies straight up the screen.
        signe_y = -1;
        angle = HALF_PI;
    } else {
        angle = std::acos((double)dx / std::sqrt((double)d2));
    }
    shot->mov_x = (float)(std::cos(angle) * (double)shot->speed);
    shot->mov_y = (float)(std::sin(angle) * (double)(shot->speed * (float)signe_y));
    shot->angle = angle;
    return shot;
}

/*
 * burn_tree_met: a missile that ends on a tree's disc gives that tree its
 * burn rate, whatever rate it had. A bullet leaves trees alone.
 */
static void burn_tree_met(t_environment* environment, const t_shot* shot)
{
    if (shot->type != MISSILE || shot->test.type != TREE)
        return;
    // A tree finding that names no live tree (a stray colour of the collision
    // picture) sets nothing.
    if (shot->test.nb < 0 || shot->test.nb >= ACTOR_SLOTS)
        return;
    t_tree* tree = environment->tree[shot->test.nb];
    if (tree != NULL)
        tree->dps = (float)shot->dps;
}

/*
 * update_shots: the shot update of one pass, slots 0 to 999 in order. Each
 * live shot takes its step, probes the object map around its new centre and
 * ends when it met anything (tree, monster, shot or wall), left the map
 * (a coordinate exactly 0 or exactly the width or height still counts as
 * inside) or, for a missile, outlived its expiry frame (single precision).
 * An ending shot burns the tree a missile met, is released, and the live
 * count falls by one; a surviving shot paints its disc, so only shots of
 * higher slots can meet it in this pass: of two shots that meet, the higher
 * slot ends and the lower flies on.
 */
void update_shots(t_environment* environment)
{
    t_shot** shots = environment->shot;
    BITMAP* map = environment->map;
    const float map_width = (float)environment->level->total_map_width;
    const float map_height = (float)environment->level->total_map_height;

    for (int i = 0; i < ACTOR_SLOTS; i++) {
        t_shot* shot = shots[i];
        if (shot == NULL)
            continue;
        shot->pos_x = shot->pos_x + shot->mov_x;
        shot->pos_y = shot->pos_y + shot->mov_y;
        extend_do_circle(map, shot->pos_x, shot->pos_y, SHOT_RADIUS, &shot->test);

        // Both clocks in single precision: past 2^24 frames they round, and a
        // missile may live a frame longer or shorter than 5000.
        bool expired = false;
        if (shot->type == MISSILE)
            expired = (float)shot->timestamp - (float)environment->clock < 0;

        const bool ends = shot->pos_x > map_width || shot->pos_x < 0 || shot->pos_y > map_height ||
                          shot->pos_y < 0 || shot->test.type != 0 || expired;
        if (ends) {
            burn_tree_met(environment, shot);
            delete shot;
            shots[i] = NULL;
            environment->current_number.shot = environment->current_number.shot - 1;
        } else {
            circlefill(map, (int)shot->pos_x, (int)shot->pos_y, SHOT_RADIUS, shot_color(i));
        }
    }
}
