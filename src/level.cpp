#include "level.h"

#include <cstdlib>

#include "introduction.h"
#include "monster.h"
#include "tree.h"

namespace {
// Forest rings: a red outline of radius 200 filled with yellow up to 199.
constexpr int RING_RADIUS = 200;
constexpr int RING_FILL_RADIUS = 199;
// The random row stands in rows ROW_TOP to ROW_TOP + (height - ROW_MARGIN) - 1
// (116 to height - 17), from x 0 to width - 117.
constexpr int ROW_TOP = 116;
constexpr int ROW_MARGIN = 132;
constexpr int ROW_END_MARGIN = 116;
} // namespace

/*
 * enter_tree: stores a new healthy tree of picture `type_number` at (x, y) in
 * tree slot `slot` and counts it. Returns false, creating nothing, when the
 * slot lies past the table.
 */
static bool enter_tree(t_environment* environment, int slot, float x, float y, int type_number)
{
    // A full table takes no more trees.
    if (slot >= ACTOR_SLOTS)
        return false;
    environment->tree[slot] = new_tree(x, y, type_number, environment->type);
    environment->current_number.tree = environment->current_number.tree + 1;
    return true;
}

/*
 * draw_forest_rings: scanning `map` column by column, draws a forest ring
 * around every pixel still grey when the scan reads it. A marker covered by
 * an earlier ring is no longer grey and makes none.
 */
static void draw_forest_rings(BITMAP* map)
{
    const int grey = makecol(125, 125, 125);
    const int red = makecol(255, 0, 0);
    const int yellow = makecol(255, 255, 0);
    for (int x = 0; x < map->w; x++)
        for (int y = 0; y < map->h; y++)
            if (getpixel(map, x, y) == grey) {
                circle(map, x, y, RING_RADIUS, red);
                circlefill(map, x, y, RING_FILL_RADIUS, yellow);
            }
}

/*
 * place_ring_trees: scanning `map` column by column, puts a tree on every
 * tenth red pixel and paints its disc into `map` at once, so the red pixels
 * under the disc are never counted: that is what spaces the trees along a
 * ring. Returns the next free tree slot.
 */
static int place_ring_trees(t_environment* environment)
{
    BITMAP* map = environment->map;
    const int red = makecol(255, 0, 0);
    int red_count = 0;
    int slot = 0;
    for (int x = 0; x < map->w; x++)
        for (int y = 0; y < map->h; y++) {
            if (getpixel(map, x, y) != red)
                continue;
            red_count++;
            if (red_count % 10 != 0)
                continue;
            // A ring tree the full table cannot store is not painted.
            if (!enter_tree(environment, slot, (float)x, (float)y, 1))
                return slot;
            circlefill(map, x, y, TREE_RADIUS, tree_color(slot));
            slot++;
        }
    return slot;
}

/* column_has_open_ground: whether column x of `map` holds black in rows 116 to height - 17. */
static bool column_has_open_ground(BITMAP* map, int x, int height)
{
    const int black = makecol(0, 0, 0);
    for (int y = ROW_TOP; y < ROW_TOP + (height - ROW_MARGIN); y++)
        if (getpixel(map, x, y) == black)
            return true;
    return false;
}

/*
 * place_random_row: from x 0 while x < width - 116, a tree on a black pixel
 * of column x, its row drawn again until it meets black, then a random step
 * of 34 to 38 px. The row's draws come before the step's. Its discs are not
 * painted. Returns the next free tree slot.
 */
static int place_random_row(t_environment* environment, int slot)
{
    BITMAP* map = environment->map;
    const int width = environment->level->total_map_width;
    const int height = environment->level->total_map_height;
    const int black = makecol(0, 0, 0);
    int x = 0;
    while (x < width - ROW_END_MARGIN) {
        // The row ends when the table is full, and a column with no black in
        // its band (or a map under 133 px high) gets no tree, only the step,
        // so the search for black always ends.
        if (slot >= ACTOR_SLOTS)
            break;
        if (height > ROW_MARGIN && column_has_open_ground(map, x, height)) {
            int y;
            do {
                y = rand() % (height - ROW_MARGIN) + ROW_TOP;
            } while (getpixel(map, x, y) != black);
            enter_tree(environment, slot, (float)x, (float)y, 1);
            slot++;
        }
        x = x + rand() % 5 + 34;
    }
    return slot;
}

/*
 * place_other_level: the set-up of a level other than 1. From x 50 while
 * x < width - 16, twice a tree of a random picture 1 to 8 and a monster in
 * the same slot of their tables, then a step of 34 to 38 px. For each tree
 * its picture is drawn before its row, then the monster's row. Nothing is
 * painted.
 */
static void place_other_level(t_environment* environment)
{
    const int width = environment->level->total_map_width;
    const int height = environment->level->total_map_height;
    // A map 32 px high or lower leaves the rows no range, so it gets nothing.
    if (height <= 32)
        return;
    int slot = 0;
    int x = 50;
    while (x < width - 16) {
        for (int twice = 0; twice < 2; twice++) {
            // The pairs stop when the tables are full.
            if (slot >= ACTOR_SLOTS)
                return;
            const int type_number = rand() % 8 + 1;
            const int tree_y = rand() % (height - 32) + 16;
            enter_tree(environment, slot, (float)x, (float)tree_y, type_number);
            const int monster_y = rand() % (height - 20) + 10;
            environment->monster[slot] =
                new_monster((float)x, (float)monster_y, 1, environment->type);
            environment->current_number.monster = environment->current_number.monster + 1;
            slot++;
        }
        x = x + rand() % 5 + 34;
    }
}

/*
 * place_level_trees: fills the empty tree table from slot 0 upward and counts
 * the trees. Level 1: forest rings around the grey markers of `map`, a tree
 * on every tenth red pixel, then the random row; ring trees come first in
 * scan order, the row follows in order of x. Any other level: trees and
 * monsters in pairs.
 */
void place_level_trees(int level_number, t_environment* environment)
{
    if (level_number != 1) {
        place_other_level(environment);
        return;
    }
    draw_forest_rings(environment->map);
    const int slot = place_ring_trees(environment);
    place_random_row(environment, slot);
}

/* init_level: the level set-up: places the level's trees; level 1 then runs the briefing. */
void init_level(int level_number, t_environment* environment)
{
    place_level_trees(level_number, environment);
    if (level_number == 1)
        introduction();
}
