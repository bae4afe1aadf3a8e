#include "burning.h"

#include "common.h"
#include "tree.h"

/* tree_in_slot: the tree in slot n of the tree table, or null when n names no tree. */
static t_tree* tree_in_slot(t_environment* environment, int64_t n)
{
    if (n < 0 || n >= ACTOR_SLOTS)
        return NULL;
    return environment->tree[n];
}

/*
 * test_burn: the fire-spreading rings of burning tree i. Probes the scratch
 * map around the tree's centre with the radii 64, 62, ... 2 and sets to 3 the
 * burn rate of the tree that each ring reports, the burning tree itself
 * included. Each ring reports only the tree met at its latest-visited point.
 * The finding is not cleared between rings: a ring that meets nothing sets
 * the previous ring's tree once more.
 */
void test_burn(t_environment* environment, int i)
{
    // A slot that holds no tree spreads nothing, and a finding that names no
    // live tree (a stray colour) sets nothing, so no ring reads an empty slot.
    const t_tree* burning = tree_in_slot(environment, i);
    if (burning == NULL)
        return;
    t_test found;
    init_test(&found);
    for (int radius = 64; radius > 0; radius -= 2) {
        extend_do_circle(environment->collisionMap, burning->pos_x, burning->pos_y, radius, &found);
        if (found.type == TREE) {
            t_tree* reached = tree_in_slot(environment, found.nb);
            if (reached != NULL)
                reached->dps = 3;
        }
    }
}
