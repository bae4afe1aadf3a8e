// Fire spreading: the rings of a burning tree on the scratch map.
#include <gtest/gtest.h>

#include "allegro_fixture.h"
#include "burning.h"
#include "tree.h"

namespace {

// A burning tree in slot 0 and two unburnt trees in slots 5 and 6. The rings
// read only the scratch map, so each case paints there just the pixels it
// needs; the centre (200.9, 200.6) stands on pixel (200, 200).
struct ring_fixture : test_world {
    ring_fixture() : test_world(400, 400)
    {
        tree[0] = new_tree(200.9f, 200.6f, 1, type);
        tree[5] = new_tree(10, 10, 1, type);
        tree[6] = new_tree(20, 20, 1, type);
        environment->current_number.tree = 3;
    }
    void mark(int dx, int dy, int colour)
    {
        putpixel(environment->collisionMap, 200 + dx, 200 + dy, colour);
    }
};

TEST(fire_rings, read_the_even_radii_from_64_down_to_2_and_nothing_else)
{
    struct row {
        int dx, dy;
        bool reached;
    };
    const row rows[] = {
        {64, 0, true},  {0, -64, true}, {-62, 0, true}, {0, 30, true}, {2, 0, true},  {0, -2, true},
        {66, 0, false}, {65, 0, false}, {63, 0, false}, {1, 0, false}, {0, 1, false}, {0, 0, false},
    };
    for (const row& r : rows) {
        ring_fixture world;
        world.mark(r.dx, r.dy, tree_color(5));
        test_burn(world.environment, 0);
        EXPECT_EQ(world.tree[5]->dps, r.reached ? 3.0f : 0.0f) << r.dx << ", " << r.dy;
        EXPECT_EQ(world.tree[5]->health, 100.0f);
        // Its own disc is not on the scratch map, so no ring reports the burning tree.
        EXPECT_EQ(world.tree[0]->dps, 0.0f);
    }
}

TEST(fire_rings, each_ring_reports_only_the_tree_at_its_latest_visited_point)
{
    struct row {
        const char* what;
        int dx5, dy5; // tree 5's one pixel
        int dx6, dy6; // tree 6's one pixel
        float dps5, dps6;
    };
    const row rows[] = {
        {"top is visited after bottom", 0, 64, 0, -64, 0, 3},
        {"left is visited after right", 64, 0, -64, 0, 0, 3},
        {"the side points come after top and bottom", 0, -64, 64, 0, 0, 3},
        {"two rings report one tree each", 0, 64, 0, -62, 3, 3},
    };
    for (const row& r : rows) {
        ring_fixture world;
        world.mark(r.dx5, r.dy5, tree_color(5));
        world.mark(r.dx6, r.dy6, tree_color(6));
        test_burn(world.environment, 0);
        EXPECT_EQ(world.tree[5]->dps, r.dps5) << r.what;
        EXPECT_EQ(world.tree[6]->dps, r.dps6) << r.what;
    }
}

TEST(fire_rings, a_burning_tree_alone_reports_itself_and_burns_at_3)
{
    ring_fixture world;
    world.tree[0]->dps = 5;
    circlefill(world.environment->collisionMap, 200, 200, TREE_RADIUS, tree_color(0));
    test_burn(world.environment, 0);
    EXPECT_EQ(world.tree[0]->dps, 3.0f);
    EXPECT_EQ(world.tree[5]->dps, 0.0f);
}

TEST(fire_rings, a_finding_that_names_no_live_tree_sets_nothing)
{
    struct row {
        const char* what;
        rgb colour;
    };
    const row rows[] = {
        {"an empty slot", {0, 8, 0}},     // tree 7
        {"tree 1000", {0, 236, 3}},       // one past the table
        {"a stray colour", {0, 10, 200}}, // tree 51009
        {"monster 5", {6, 0, 0}},         // not a tree, though its number is tree 5's
        {"shot 5", {1, 6, 0}},            // the same
        {"a wall", {254, 254, 254}},      // number 0
    };
    for (const row& r : rows) {
        ring_fixture world;
        for (int radius = 64; radius > 0; radius -= 2)
            world.mark(-radius, 0, makecol(r.colour.r, r.colour.g, r.colour.b));
        test_burn(world.environment, 0);
        for (int slot : {0, 5, 6})
            EXPECT_EQ(world.tree[slot]->dps, 0.0f) << r.what << ", tree " << slot;
        EXPECT_EQ(world.tree[7], nullptr) << r.what;
        EXPECT_EQ(world.monster[0], nullptr) << r.what;
    }
}

TEST(fire_rings, a_slot_without_a_tree_spreads_nothing)
{
    for (int slot : {-1, 3, ACTOR_SLOTS, 51009}) {
        ring_fixture world;
        world.mark(0, 64, tree_color(5));
        test_burn(world.environment, slot);
        EXPECT_EQ(world.tree[5]->dps, 0.0f) << slot;
    }
}

} // namespace
