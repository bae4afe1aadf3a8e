#include "tree.h"

#include "burning.h"

/* tree_color: the object-map colour of tree n: (0, n mod 255 + 1, n div 255). */
int tree_color(int n)
{
    return makecol(0, n % 255 + 1, n / 255);
}

/*
 * new_tree: a healthy tree centred on (pos_x, pos_y), not burning and able
 * to spawn, showing image-table slot `type_number`. Entering it in the tree
 * table and counting it are the caller's.
 */
t_tree* new_tree(float pos_x, float pos_y, int type_number, BITMAP** type)
{
    t_tree* tree = new t_tree();
    tree->health = 100;
    tree->pos_x = pos_x;
    tree->pos_y = pos_y;
    tree->dps = 0;
    tree->spawnable = 1;
    tree->picture = type[type_number];
    fill_history(tree->history);
    return tree;
}

/* paint_tree: paints a tree's disc of radius 16 in `colour`, centred on its position
 * truncated toward zero. */
static void paint_tree(BITMAP* bitmap, const t_tree* tree, int colour)
{
    circlefill(bitmap, (int)tree->pos_x, (int)tree->pos_y, TREE_RADIUS, colour);
}

/*
 * update_trees: the tree update of one pass. Paints every tree into the
 * cleared scratch map, then in slot order burns each tree by its rate, stops
 * a burning tree from spawning, spreads its fire, changes its picture below
 * 99, 66 and 33 health, and either removes it (health 0 or below: its disc
 * blacked out on the scratch map, the live count one lower) or paints it into
 * the object map. A tree that has never burnt (health exactly 100) is painted
 * and runs no rings. A tree lit by a lower slot burns in this same pass; one
 * lit by a higher slot waits for the next.
 */
void update_trees(t_environment* environment)
{
    t_tree** trees = environment->tree;
    BITMAP* scratch = environment->collisionMap;
    BITMAP** type = environment->type;

    clear_bitmap(scratch);
    for (int i = 0; i < ACTOR_SLOTS; i++)
        if (trees[i] != NULL)
            paint_tree(scratch, trees[i], tree_color(i));

    for (int i = 0; i < ACTOR_SLOTS; i++) {
        t_tree* tree = trees[i];
        if (tree == NULL)
            continue;
        tree->health = tree->health - tree->dps;
        if (tree->dps != 0)
            tree->spawnable = 0;
        if (tree->health == 100.0f) {
            paint_tree(environment->map, tree, tree_color(i));
            continue;
        }
        test_burn(environment, i);
        // Three separate tests: the last that holds picks the picture, also
        // in the pass that removes the tree.
        if (tree->health < 99.0f)
            tree->picture = type[2];
        if (tree->health < 66.0f)
            tree->picture = type[3];
        if (tree->health < 33.0f)
            tree->picture = type[4];
        if (tree->health <= 0.0f) {
            paint_tree(scratch, tree, makecol(0, 0, 0));
            environment->current_number.tree = environment->current_number.tree - 1;
            delete tree; // nothing refers to a removed tree any more
            trees[i] = NULL;
        } else {
            paint_tree(environment->map, tree, tree_color(i));
        }
    }
}
