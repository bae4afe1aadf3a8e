// The tree update: burning, pictures, removal, painting and the spread of fire.
#include <cmath>

#include <gtest/gtest.h>

#include "allegro_fixture.h"
#include "environment.h"
#include "shot.h"
#include "tree.h"

namespace {

// A world with the four tree pictures in the image table; a pass is the
// frame reset followed by the tree update, as in the frame loop.
struct forest : test_world {
    forest() : test_world(600, 400)
    {
        for (int n = 1; n <= 4; n++) {
            type[n] = create_bitmap(4, 4);
            clear_to_color(type[n], makecol(0, 40 * n, 0));
        }
    }
    t_tree* plant(int slot, float x, float y, float dps = 0)
    {
        tree[slot] = new_tree(x, y, 1, type);
        tree[slot]->dps = dps;
        environment->current_number.tree++;
        return tree[slot];
    }
    void pass()
    {
        init(environment);
        update_trees(environment);
    }
    int picture_slot(const t_tree* t) const
    {
        for (int n = 1; n <= 4; n++)
            if (t->picture == type[n])
                return n;
        return 0;
    }
    rgb on_map(int x, int y) { return pixel_rgb(environment->map, x, y); }
    rgb on_scratch(int x, int y) { return pixel_rgb(environment->collisionMap, x, y); }
};

rgb tree_rgb(int n)
{
    int c = tree_color(n);
    return {getr(c), getg(c), getb(c)};
}

const rgb black = {0, 0, 0};

TEST(new_tree, stands_healthy_and_spawnable_showing_the_slot_it_is_given)
{
    forest world;
    for (int slot : {1, 3}) {
        t_tree* tree = new_tree(12.5f, 30.75f, slot, world.type);
        EXPECT_EQ(tree->picture, world.type[slot]) << slot;
        EXPECT_EQ(tree->pos_x, 12.5f);
        EXPECT_EQ(tree->pos_y, 30.75f);
        EXPECT_EQ(tree->health, 100.0f);
        EXPECT_EQ(tree->dps, 0.0f);
        EXPECT_EQ(tree->spawnable, 1);
        for (const t_action& entry : tree->history) {
            EXPECT_EQ(entry.deplacement.type, 2);
            EXPECT_EQ(entry.deplacement.direction, 1);
            EXPECT_EQ(entry.action.type, 2);
            EXPECT_EQ(entry.action.direction, 1);
        }
        delete tree;
    }
    // Entering and counting it are the caller's.
    EXPECT_EQ(world.environment->current_number.tree, 0);
}

TEST(tree_update, a_tree_that_never_burns_is_painted_every_pass_and_runs_no_rings)
{
    forest world;
    // The last slot, and a live count that says nothing: every slot is scanned.
    t_tree* lone = world.plant(ACTOR_SLOTS - 1, 300.7f, 200.2f);
    t_tree* near = world.plant(0, 340, 200);
    world.environment->current_number.tree = 0;
    for (int pass = 1; pass <= 3; pass++) {
        world.pass();
        EXPECT_EQ(lone->health, 100.0f);
        EXPECT_EQ(lone->spawnable, 1);
        EXPECT_EQ(world.picture_slot(lone), 1);
        EXPECT_EQ(near->dps, 0.0f);
        // Radius 16 around the truncated centre (300, 200), on both maps.
        EXPECT_EQ(world.on_map(300, 200), tree_rgb(999));
        EXPECT_EQ(world.on_map(284, 200), tree_rgb(999));
        EXPECT_EQ(world.on_map(283, 200), black);
        EXPECT_EQ(world.on_map(300, 184), tree_rgb(999));
        EXPECT_EQ(world.on_map(300, 183), black);
        EXPECT_EQ(world.on_scratch(300, 216), tree_rgb(999));
        EXPECT_EQ(world.on_scratch(340, 200), tree_rgb(0));
    }
    EXPECT_EQ(world.environment->current_number.tree, 0);
}

TEST(tree_update, a_burning_tree_changes_picture_and_is_removed_on_time)
{
    struct row {
        const char* lit_by;
        float dps;
        float after_first, after_second;
        int picture_3_from, picture_4_from, removed_in;
    };
    const row rows[] = {
        {"spreading", 3, 97, 94, 12, 23, 34},
        {"a missile, then its own rings", 5, 95, 92, 11, 22, 33},
    };
    for (const row& r : rows) {
        forest world;
        t_tree* burning = world.plant(7, 300, 200, r.dps);
        int pass = 0;
        while (world.tree[7] != nullptr && pass < 40) {
            pass++;
            world.pass();
            if (world.tree[7] == nullptr)
                break;
            if (pass == 1) {
                EXPECT_EQ(burning->health, r.after_first) << r.lit_by;
            }
            if (pass == 2) {
                EXPECT_EQ(burning->health, r.after_second) << r.lit_by;
            }
            int expected = pass < r.picture_3_from ? 2 : pass < r.picture_4_from ? 3 : 4;
            EXPECT_EQ(world.picture_slot(burning), expected) << r.lit_by << ", pass " << pass;
            EXPECT_EQ(burning->spawnable, 0) << r.lit_by << ", pass " << pass;
            EXPECT_EQ(burning->dps, 3.0f) << r.lit_by << ", pass " << pass;
        }
        EXPECT_EQ(pass, r.removed_in) << r.lit_by;
        EXPECT_EQ(world.environment->current_number.tree, 0) << r.lit_by;
    }
}

TEST(tree_update, pictures_change_strictly_below_66_and_33_and_the_tree_goes_at_0)
{
    struct row {
        float health_before;
        int picture; // 0: removed
    };
    // Healths a tree reaches after two missile hits and then spreading (100, 95, 90, 87, ...).
    const row rows[] = {{69, 2}, {68, 3}, {36, 3}, {35, 4}, {4, 4}, {3, 0}, {2, 0}};
    for (const row& r : rows) {
        forest world;
        world.plant(0, 300, 200, 3)->health = r.health_before;
        world.tree[0]->spawnable = 0;
        world.tree[0]->picture = world.type[2];
        world.pass();
        if (r.picture == 0) {
            EXPECT_EQ(world.tree[0], nullptr) << r.health_before;
            EXPECT_EQ(world.on_map(300, 200), black) << r.health_before;
        } else {
            ASSERT_NE(world.tree[0], nullptr) << r.health_before;
            EXPECT_EQ(world.picture_slot(world.tree[0]), r.picture) << r.health_before;
            EXPECT_EQ(world.on_map(300, 200), tree_rgb(0)) << r.health_before;
        }
    }
}

TEST(tree_update, a_missile_on_a_burning_tree_costs_5_once_then_its_rings_set_3_again)
{
    forest world;
    t_tree* burning = world.plant(0, 300, 200, 3);
    world.pass();
    ASSERT_EQ(burning->health, 97.0f);
    burning->dps = 5;
    world.pass();
    EXPECT_EQ(burning->health, 92.0f);
    EXPECT_EQ(burning->dps, 3.0f);
    world.pass();
    EXPECT_EQ(burning->health, 89.0f);
}

TEST(tree_update, the_removing_pass_spreads_once_more_then_leaves_the_tree_off_both_maps)
{
    forest world;
    world.plant(4, 100, 100, 3)->health = 2;
    t_tree* overlapping = world.plant(6, 120, 100); // covers part of tree 4's disc
    world.plant(9, 400, 300);
    world.pass();

    EXPECT_EQ(world.tree[4], nullptr);
    EXPECT_EQ(world.environment->current_number.tree, 2);
    EXPECT_EQ(world.on_map(90, 100), black);
    EXPECT_EQ(world.on_scratch(90, 100), black);
    // The blot also covers the part of the higher disc that lay over tree 4.
    EXPECT_EQ(world.on_scratch(110, 100), black);
    EXPECT_EQ(world.on_scratch(130, 100), tree_rgb(6));
    // Tree 4's rings ran in its last pass: tree 6, a higher slot, burns at once.
    EXPECT_EQ(overlapping->health, 97.0f);
    EXPECT_EQ(world.on_map(110, 100), tree_rgb(6));
    EXPECT_EQ(world.on_map(400, 300), tree_rgb(9));
    EXPECT_EQ(world.tree[9]->health, 100.0f);
}

TEST(tree_update, fire_reaches_a_centre_80_px_away_and_not_81)
{
    struct row {
        int dx, dy;
        bool reached;
    };
    const row rows[] = {
        {80, 0, true}, {81, 0, false},  {-80, 0, true}, {-81, 0, false},
        {0, 80, true}, {0, -81, false}, {56, 56, true}, {58, 58, false},
    };
    for (const row& r : rows) {
        forest world;
        world.plant(0, 300, 200, 3);
        t_tree* neighbour = world.plant(1, 300.0f + r.dx, 200.0f + r.dy);
        world.pass();
        EXPECT_EQ(neighbour->dps, r.reached ? 3.0f : 0.0f) << r.dx << ", " << r.dy;
        EXPECT_EQ(neighbour->spawnable, r.reached ? 0 : 1) << r.dx << ", " << r.dy;
    }
}

TEST(tree_update, fire_runs_up_the_slots_in_one_pass_and_down_them_in_the_next)
{
    forest world;
    world.plant(3, 200, 200, 3);
    t_tree* lower = world.plant(2, 130, 200);  // 70 px left: only the large rings
    t_tree* higher = world.plant(7, 240, 200); // 40 px right: only the smaller rings
    t_tree* beyond = world.plant(8, 300, 200); // out of tree 3's reach, 60 px from tree 7
    world.pass();

    EXPECT_EQ(higher->health, 97.0f);
    EXPECT_EQ(higher->spawnable, 0);
    EXPECT_EQ(beyond->health, 97.0f);
    EXPECT_EQ(lower->dps, 3.0f);
    EXPECT_EQ(lower->health, 100.0f);
    EXPECT_EQ(lower->spawnable, 1);
    EXPECT_EQ(world.picture_slot(lower), 1);

    world.pass();
    EXPECT_EQ(lower->health, 97.0f);
    EXPECT_EQ(lower->spawnable, 0);
    EXPECT_EQ(world.environment->current_number.tree, 4);
}

TEST(tree_update, the_rings_read_only_the_discs_of_this_pass)
{
    forest world;
    world.plant(0, 300, 200, 3);
    t_tree* far_away = world.plant(1, 550, 350);
    // A disc left on the scratch map from before, in tree 1's colour, next to tree 0.
    circlefill(world.environment->collisionMap, 340, 200, TREE_RADIUS, tree_color(1));
    world.pass();
    EXPECT_EQ(far_away->dps, 0.0f);
    EXPECT_EQ(world.on_scratch(340, 200), black);
}

TEST(tree_update, where_tree_discs_overlap_the_rings_find_the_higher_slot)
{
    // Slot 0 burns; trees 1 and 2 lie within its reach with their discs
    // overlapping, as the trees along a forest ring do. The tree update lays
    // the scratch map in slot order, so the higher disc covers the lower
    // where they overlap, and a ring whose latest-visited tree pixel lies
    // there reports the higher slot. A tree lit by a lower slot burns in the
    // same pass (health 97), one lit only by a higher slot waits (100).
    struct row {
        const char* what;
        float burning_dps;
        float x1, y1, x2, y2; // centres of trees 1 and 2
        float dps0, dps1, dps2;
        float health0, health1, health2;
    };
    const row rows[] = {
        // Tree 2 hides tree 1 whole: no ring ever finds tree 1.
        {"trees 1 and 2 on one place", 3, 260, 200, 260, 200, 3, 0, 3, 97, 100, 97},
        // 12 px apart: where tree 0's rings cross tree 1 they cross it on the
        // overlap, or before a point of tree 2. Tree 1 is lit only by tree 2's
        // own rings, after its turn in the pass.
        {"tree 2 over the near side of tree 1", 3, 244, 160, 232, 160, 3, 3, 3, 97, 100, 97},
        // Tree 1 covers the burning tree's own disc: every ring reports tree 1,
        // so the missile's rate 5 stays on tree 0 and tree 2 is never found.
        {"tree 1 on the burning tree's place", 5, 200, 200, 240, 200, 5, 3, 3, 95, 97, 97},
    };
    for (const row& r : rows) {
        forest world;
        t_tree* burning = world.plant(0, 200, 200, r.burning_dps);
        t_tree* one = world.plant(1, r.x1, r.y1);
        t_tree* two = world.plant(2, r.x2, r.y2);
        world.pass();
        EXPECT_EQ(burning->dps, r.dps0) << r.what;
        EXPECT_EQ(one->dps, r.dps1) << r.what;
        EXPECT_EQ(two->dps, r.dps2) << r.what;
        EXPECT_EQ(burning->health, r.health0) << r.what;
        EXPECT_EQ(one->health, r.health1) << r.what;
        EXPECT_EQ(two->health, r.health2) << r.what;
    }
}

TEST(tree_update, where_tree_discs_overlap_on_the_object_map_a_missile_burns_the_higher_slot)
{
    // The tree update paints the object map in slot order, and the shot
    // update that follows reads it: a missile resting on the overlap of two
    // tree discs ends on the higher slot's colour and sets only that tree
    // burning.
    struct row {
        const char* what;
        float x1, x2;  // centres of trees 1 and 2, on row 200
        float missile; // the missile's centre, on row 200
    };
    const row rows[] = {
        {"two trees on one place", 300, 300, 300},
        {"two trees 12 px apart, the missile between them", 294, 306, 300},
    };
    for (const row& r : rows) {
        forest world;
        t_tree* one = world.plant(1, r.x1, 200);
        t_tree* two = world.plant(2, r.x2, 200);
        world.type[MISSILE] = create_bitmap(4, 4);
        world.shot[0] = new_shot(r.missile, 200, MISSILE, world.environment);
        world.shot[0]->mov_x = 0;
        world.shot[0]->mov_y = 0;
        world.environment->current_number.shot = 1;
        world.pass();
        update_shots(world.environment);
        ASSERT_EQ(world.shot[0], nullptr) << r.what;
        EXPECT_EQ(one->dps, 0.0f) << r.what;
        EXPECT_EQ(two->dps, 5.0f) << r.what;
    }
}

} // namespace
