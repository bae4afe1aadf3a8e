#include "monster.h"

#include <cmath>
#include <cstdlib>

#include "common.h"
#include "player.h"
#include "tree.h"

// The player comes within reach of a monster strictly inside this distance.
constexpr double MONSTER_REACH = 300.0;
// A spawn point lies this far right of and below a tree's centre.
constexpr float SPAWN_OFFSET = 32.0f;

/* monster_color: the object-map colour of monster n: (n mod 255 + 1, 0, n div 255). */
int monster_color(int n)
{
    return makecol(n % 255 + 1, 0, n / 255);
}

/*
 * new_monster: a sleeping monster centred on (pos_x, pos_y), at rest, full
 * health, showing image-table slot `type_number` + 10. Draws three numbers
 * from rand, in this order: its speed (1 or 2), its animation clock (0 to 4)
 * and its facing (0 to 3). Entering it in the monster table and counting it
 * are the caller's.
 */
t_monster* new_monster(float pos_x, float pos_y, int type_number, BITMAP** type)
{
    t_monster* monster = new t_monster();
    monster->health = 100;
    monster->mov_x = 0;
    monster->mov_y = 0;
    monster->pos_x = pos_x;
    monster->pos_y = pos_y;
    monster->speed = (float)(1 + rand() % 2);
    monster->test.nb = 0;
    monster->test.type = 0;
    monster->clock = (uint64_t)(rand() % 5);
    monster->picture = type[type_number + MONSTER_PICTURE_BASE];
    fill_history(monster->history);
    monster->history[HISTORY_NOW].action.type = SLEEPING;
    monster->history[HISTORY_NOW].action.direction = rand() % 4;
    return monster;
}

/*
 * gives_spawn_point: whether a tree can bring a monster out this frame: it
 * has never burnt and the map pixel at its spawn point (its centre plus 32
 * on each axis, truncated toward zero) is black. A point outside the map
 * reads as white, never black.
 */
static bool gives_spawn_point(const t_environment* environment, const t_tree* tree)
{
    if (tree->spawnable == 0)
        return false;
    const int x = (int)(tree->pos_x + SPAWN_OFFSET);
    const int y = (int)(tree->pos_y + SPAWN_OFFSET);
    return getpixel(environment->map, x, y) == makecol(0, 0, 0);
}

/*
 * can_spawn: whether some tree that the draw can choose (one of the first
 * `tree` live trees in slot order) gives a spawn point. Draws nothing.
 */
static bool can_spawn(const t_environment* environment)
{
    int counted = 0;
    for (int j = 0; j < ACTOR_SLOTS && counted < environment->current_number.tree; j++) {
        const t_tree* tree = environment->tree[j];
        if (tree == NULL)
            continue;
        if (gives_spawn_point(environment, tree))
            return true;
        counted++;
    }
    return false;
}

/* nth_live_tree: the live tree counted as `random_id` from 0 in slot order, or null. */
static t_tree* nth_live_tree(const t_environment* environment, int random_id)
{
    int counted = 0;
    for (int j = 0; j < ACTOR_SLOTS; j++) {
        t_tree* tree = environment->tree[j];
        if (tree == NULL)
            continue;
        if (counted == random_id)
            return tree;
        counted++;
    }
    return NULL;
}

/*
 * spawn_monster: the spawning step. Draws a live tree at random until one
 * gives a spawn point, then stores a new monster on that point in the
 * lowest empty monster slot and counts it. The draws are the tree choices,
 * then the new monster's three.
 */
static void spawn_monster(t_environment* environment)
{
    // With no spawn point to be had, or with every monster slot live, the
    // step ends before any draw instead of drawing forever (or dividing by a
    // live count of 0).
    const int slot = free_slot(environment->monster);
    if (slot < 0 || !can_spawn(environment))
        return;
    for (;;) {
        const int random_id = rand() % environment->current_number.tree;
        const t_tree* tree = nth_live_tree(environment, random_id);
        if (tree == NULL || !gives_spawn_point(environment, tree))
            continue;
        environment->monster[slot] = new_monster(tree->pos_x + SPAWN_OFFSET,
                                                 tree->pos_y + SPAWN_OFFSET, 1, environment->type);
        environment->current_number.monster = environment->current_number.monster + 1;
        return;
    }
}

/* paint_monster: a monster disc, radius 10, centred on its position truncated toward zero. */
static void paint_monster(BITMAP* bitmap, const t_monster* monster, int colour)
{
    circlefill(bitmap, (int)monster->pos_x, (int)monster->pos_y, MONSTER_RADIUS, colour);
}

/*
 * probe_monster: one probe of a monster around (x, y): the object map
 * first, then the scratch map, so that an old-position disc met there
 * replaces whatever the object map gave.
 */
static void probe_monster(t_environment* environment, t_monster* monster, float x, float y)
{
    extend_do_circle(environment->map, x, y, MONSTER_RADIUS, &monster->test);
    extend_do_circle(environment->collisionMap, x, y, MONSTER_RADIUS, &monster->test);
}

/* blocks: whether a probe finding stops a monster's step: a tree or a monster. */
static bool blocks(const t_test* test)
{
    return test->type == TREE || test->type == MONSTER;
}

/*
 * chase: wakes a monster within reach of the player and sets its step of
 * this frame: `speed` toward him on each axis where he is more than `speed`
 * away. A sleeping monster wakes as WANDERING; an awake one becomes MOVING
 * on a frame clock multiple of 20. Beyond reach (300 px and more, measured
 * in double precision) nothing changes.
 */
static void chase(const t_environment* environment, const t_player* player, t_monster* monster)
{
    const float dx = player->pos_x - monster->pos_x;
    const float dy = player->pos_y - monster->pos_y;
    const double distance = std::sqrt((double)dx * (double)dx + (double)dy * (double)dy);
    if (!(distance < MONSTER_REACH))
        return;
    t_primary_action* state = &monster->history[HISTORY_NOW].action;
    if (state->type == SLEEPING)
        state->type = WANDERING;
    else if (environment->clock % 20 == 0)
        state->type = MOVING;
    if (player->pos_x < monster->pos_x - monster->speed)
        monster->mov_x = -monster->speed;
    if (player->pos_x > monster->pos_x + monster->speed)
        monster->mov_x = monster->speed;
    if (player->pos_y < monster->pos_y - monster->speed)
        monster->mov_y = -monster->speed;
    if (player->pos_y > monster->pos_y + monster->speed)
        monster->mov_y = monster->speed;
}

/*
 * probe_step: takes back the parts of a monster's step that a tree or a
 * monster blocks. The X probe decides first; when it is blocked the Y probe
 * decides the y step, otherwise (unless it met a shot) the diagonal probe
 * may take back the y step while the x step stays. Leaves the last finding
 * in the monster's `test`: SHOT there means the monster was hit.
 */
static void probe_step(t_environment* environment, t_monster* monster)
{
    t_test* test = &monster->test;
    test->type = NOT_SET;
    test->nb = 0;
    probe_monster(environment, monster, monster->pos_x + monster->mov_x, monster->pos_y);
    if (blocks(test)) {
        monster->mov_x = 0;
        test->type = NOT_SET; // the number of the X probe's finding is left
        probe_monster(environment, monster, monster->pos_x, monster->pos_y + monster->mov_y);
        if (blocks(test))
            monster->mov_y = 0;
    } else if (test->type != SHOT) {
        // The diagonal probe starts from the X probe's finding.
        probe_monster(environment, monster, monster->pos_x + monster->mov_x,
                      monster->pos_y + monster->mov_y);
        if (blocks(test))
            monster->mov_y = 0;
    }
}

/*
 * convert_monster: turns the monster of slot i into a healthy tree where it
 * stood at the frame's start, in the lowest empty tree slot, releasing the
 * monster and keeping both live counts. Returns false, changing nothing,
 * when the tree table is full.
 */
static bool convert_monster(t_environment* environment, int i)
{
    const int j = free_slot(environment->tree);
    // With all 1000 tree slots live the monster stays a monster, so the
    // counts stay true.
    if (j < 0)
        return false;
    t_monster* monster = environment->monster[i];
    environment->tree[j] = new_tree(monster->pos_x, monster->pos_y, 1, environment->type);
    environment->current_number.tree = environment->current_number.tree + 1;
    delete monster;
    environment->monster[i] = NULL;
    environment->current_number.monster = environment->current_number.monster - 1;
    return true;
}

/*
 * face_player: an awake monster turns toward the player along the axis on
 * which he lies further, by the positions of the frame's start truncated
 * toward zero; on equal truncated distances it keeps its facing. A sleeping
 * monster keeps its facing.
 */
static void face_player(const t_player* player, t_monster* monster)
{
    t_primary_action* action = &monster->history[HISTORY_NOW].action;
    if (action->type == SLEEPING)
        return;
    const int signe_x = (int)(monster->pos_x - player->pos_x);
    const int signe_y = (int)(monster->pos_y - player->pos_y);
    const int delta_x = std::abs(signe_x);
    const int delta_y = std::abs(signe_y);
    if (delta_x > delta_y && signe_x < 0)
        action->direction = RIGHT;
    if (delta_x > delta_y && signe_x > 0)
        action->direction = LEFT;
    if (delta_x < delta_y && signe_y < 0)
        action->direction = BOTTOM;
    if (delta_x < delta_y && signe_y > 0)
        action->direction = TOP;
}

/*
 * update_monsters: the monster update of one pass. Spawns a monster on a
 * frame clock multiple of 10, lays the monsters' old-position discs on the
 * scratch map, then handles each live monster in slot order: its animation
 * clock rises on multiples of 5, it wakes and chases a player within reach,
 * trees and monsters (on the object map at their new positions, on the
 * scratch map where they still stand) block it, walls and the player do
 * not; a shot it meets turns it into a tree; otherwise it turns, steps and
 * paints its disc into the object map. The scan ends once it has handled as
 * many monsters as were live when it began, converted ones included. The
 * scratch map is left black.
 */
void update_monsters(t_environment* environment)
{
    const t_player* player = environment->player;
    t_monster** monsters = environment->monster;
    BITMAP* scratch = environment->collisionMap;

    clear_bitmap(scratch);
    if (environment->clock % 10 == 0)
        spawn_monster(environment);
    for (int i = 0; i < ACTOR_SLOTS; i++)
        if (monsters[i] != NULL)
            paint_monster(scratch, monsters[i], monster_color(i));

    const int live_at_start = environment->current_number.monster;
    int number_monster_updated = 0;
    for (int i = 0; i < ACTOR_SLOTS && number_monster_updated < live_at_start; i++) {
        t_monster* monster = monsters[i];
        if (monster == NULL)
            continue;
        number_monster_updated++;
        if (environment->clock % 5 == 0)
            monster->clock = monster->clock + 1;
        // The blot also blackens any part of another old disc under this one.
        paint_monster(scratch, monster, makecol(0, 0, 0));
        monster->mov_x = 0;
        monster->mov_y = 0;
        chase(environment, player, monster);
        probe_step(environment, monster);
        if (monster->test.type == SHOT && convert_monster(environment, i))
            continue;
        face_player(player, monster);
        monster->pos_x = monster->pos_x + monster->mov_x;
        monster->pos_y = monster->pos_y + monster->mov_y;
        paint_monster(environment->map, monster, monster_color(i));
    }
    clear_bitmap(scratch);
}
