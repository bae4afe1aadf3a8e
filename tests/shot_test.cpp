// Shots: the aim of a new shot, and the shot update that moves, ends,
// burns and paints them.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "allegro_fixture.h"
#include "environment.h"
#include "game.h"
#include "monster.h"
#include "shot.h"
#include "tree.h"

namespace {

constexpr double HALF_PI = 1.5707963267948966;
constexpr double PI = 3.141592653589793;

const rgb black = {0, 0, 0};
const rgb wall = {254, 254, 254};

rgb colour_of(int pixel)
{
    return {getr(pixel), getg(pixel), getb(pixel)};
}

// A small map with both shot pictures in the image table. A pass is the
// frame reset, whatever the test paints as the tree update would, then the
// shot update.
struct shot_range : test_world {
    explicit shot_range(int map_w = 200, int map_h = 100) : test_world(map_w, map_h, 16, 16)
    {
        type[MISSILE] = create_bitmap(8, 4);
        type[BULLET] = create_bitmap(4, 2);
    }
    ~shot_range()
    {
        mouse_x = 0;
        mouse_y = 0;
    }
    // Puts the pointer on map point (x, y) through the camera.
    void point_at(int x, int y)
    {
        environment->view_pos_x = 350;
        environment->view_pos_y = 170;
        mouse_x = x - 350;
        mouse_y = y - 170;
    }
    // A shot of `kind` stored and counted as the fire-button step would, then
    // given the position and step the test needs.
    t_shot* place(int slot, int kind, float x, float y, float step_x = 0, float step_y = 0)
    {
        point_at(0, 0);
        shot[slot] = new_shot(x, y, kind, environment);
        shot[slot]->mov_x = step_x;
        shot[slot]->mov_y = step_y;
        environment->current_number.shot++;
        return shot[slot];
    }
    t_tree* plant(int slot, float x, float y, float dps)
    {
        tree[slot] = new_tree(x, y, 1, type);
        tree[slot]->dps = dps;
        return tree[slot];
    }
    void pass()
    {
        pass_with([] {});
    }
    template <typename Painting> void pass_with(Painting paint)
    {
        init(environment);
        paint();
        update_shots(environment);
    }
    rgb on_map(int x, int y) { return pixel_rgb(environment->map, x, y); }
    int live() const { return environment->current_number.shot; }
};

TEST(new_shot, takes_the_constants_of_its_kind_and_expires_5000_frames_after_the_clock)
{
    struct row {
        int kind;
        float speed;
        int damage;
    };
    const row rows[] = {{MISSILE, 5, 50}, {BULLET, 15, 10}};
    for (const row& r : rows) {
        shot_range world;
        world.environment->clock = 123456;
        world.point_at(900, 40);
        t_shot* shot = new_shot(12.5f, 80.25f, r.kind, world.environment);

        EXPECT_EQ(shot->type, r.kind);
        EXPECT_EQ(shot->speed, r.speed) << r.kind;
        EXPECT_EQ(shot->damage, r.damage) << r.kind;
        EXPECT_EQ(shot->dps, 5) << r.kind;
        EXPECT_EQ(shot->timestamp, 128456) << r.kind;
        EXPECT_EQ(shot->picture, world.type[r.kind]) << r.kind;
        EXPECT_EQ(shot->pos_x, 12.5f);
        EXPECT_EQ(shot->pos_y, 80.25f);
        EXPECT_EQ(shot->test.type, 0);
        EXPECT_EQ(shot->test.nb, 0);
        // Neither stored nor counted: that is the fire-button step's.
        EXPECT_EQ(world.live(), 0);
        for (t_shot* slot : world.shot)
            ASSERT_EQ(slot, nullptr);
        delete shot;
    }
}

TEST(new_shot, aims_from_the_firing_point_at_the_pointer_on_the_map)
{
    struct row {
        const char* aim;
        int kind;
        int dx, dy; // pointer's map position less the firing point
        float mov_x, mov_y;
        double angle;
    };
    const row rows[] = {
        {"30 right, 40 above", MISSILE, 30, -40, 3, -4, std::acos(0.6)},
        {"30 right, 40 above", BULLET, 30, -40, 9, -12, std::acos(0.6)},
        {"level to the right", MISSILE, 100, 0, 5, 0, 0},
        {"level to the left", BULLET, -100, 0, -15, 0, PI},
        // cos(pi/2) is not 0 in double precision, so the horizontal step is tiny, not 0.
        {"straight down", MISSILE, 0, 60, (float)(std::cos(HALF_PI) * 5.0), 5, HALF_PI},
        {"straight up", BULLET, 0, -60, (float)(std::cos(HALF_PI) * 15.0), -15, HALF_PI},
    };
    for (const row& r : rows) {
        shot_range world;
        world.point_at(1000 + r.dx, 500 + r.dy);
        t_shot* shot = new_shot(1000, 500, r.kind, world.environment);
        EXPECT_EQ(shot->mov_x, r.mov_x) << r.aim << ", kind " << r.kind;
        EXPECT_EQ(shot->mov_y, r.mov_y) << r.aim << ", kind " << r.kind;
        EXPECT_EQ(shot->angle, r.angle) << r.aim << ", kind " << r.kind;
        delete shot;
    }
}

TEST(new_shot, a_long_aim_takes_its_squared_distance_in_single_precision)
{
    shot_range world;
    // 3001^2 + 4000^2 = 25006001, which single precision rounds to 25006000.
    world.point_at(10 + 3001, 20 + 4000);
    t_shot* shot = new_shot(10, 20, BULLET, world.environment);
    EXPECT_EQ(shot->angle, std::acos(3001.0 / std::sqrt(25006000.0)));
    EXPECT_NE(shot->angle, std::acos(3001.0 / std::sqrt(25006001.0)));
    delete shot;
}

TEST(new_shot, a_pointer_on_the_firing_point_sends_the_shot_straight_up)
{
    for (int kind : {MISSILE, BULLET}) {
        shot_range world;
        world.point_at(100, 60);
        t_shot* shot = world.shot[0] = new_shot(100, 60, kind, world.environment);
        world.environment->current_number.shot = 1;
        const float speed = kind == MISSILE ? 5.0f : 15.0f;

        EXPECT_EQ(shot->angle, HALF_PI) << kind;
        EXPECT_EQ(shot->mov_y, -speed) << kind;
        EXPECT_EQ(shot->mov_x, (float)(std::cos(HALF_PI) * (double)speed)) << kind;

        world.pass();
        ASSERT_EQ(world.shot[0], shot) << kind;
        EXPECT_TRUE(std::isfinite(shot->pos_x) && std::isfinite(shot->pos_y)) << kind;
        EXPECT_EQ(shot->pos_x, 100.0f) << kind;
        EXPECT_EQ(shot->pos_y, 60.0f - speed) << kind;
        EXPECT_EQ(world.on_map(100, (int)(60.0f - speed)), colour_of(shot_color(0))) << kind;
    }
}

TEST(update_shots, a_missile_is_painted_for_5000_frames_after_its_firing_and_a_bullet_always)
{
    struct row {
        const char* what;
        int kind;
        uint64_t fired_at;
        int last_frame; // frames after firing in which it is still painted
        int frames;     // frames the test runs
    };
    const row rows[] = {
        {"missile", MISSILE, 7, 5000, 5001},
        {"bullet", BULLET, 7, 6000, 6000},
        // Past 2^24 the clock 2^24 + 5001 rounds down to the expiry frame in
        // single precision, so such a missile lives one frame longer.
        {"missile fired at 2^24", MISSILE, 16777216, 5001, 5002},
        // The clock goes on past 2^32 in 64 bits. Fired at 2^32 - 10, the
        // expiry frame 2^32 + 4990 rounds to 2^32 + 5120 in single precision
        // (a step of 512 there), and the clock first rounds past it at
        // 2^32 + 5377: the missile lives 5386 frames.
        {"missile fired at 2^32 - 10", MISSILE, 4294967286u, 5386, 5387},
    };
    for (const row& r : rows) {
        shot_range world(100, 100);
        world.environment->clock = r.fired_at;
        t_shot* shot = world.place(4, r.kind, 50, 50);
        for (int frame = 1; frame <= r.frames; frame++) {
            world.pass();
            const bool alive = frame <= r.last_frame;
            ASSERT_EQ(world.shot[4] != nullptr, alive) << r.what << ", frame c + " << frame;
            ASSERT_EQ(world.live(), alive ? 1 : 0) << r.what << ", frame c + " << frame;
            ASSERT_EQ(world.on_map(50, 50), alive ? colour_of(shot_color(4)) : black)
                << r.what << ", frame c + " << frame;
        }
        if (world.shot[4] != nullptr) {
            EXPECT_EQ(world.shot[4], shot);
        }
    }
}

TEST(update_shots, a_shot_on_the_map_edge_stays_and_one_past_it_ends)
{
    struct row {
        float x, y; // position after the step
        bool stays;
    };
    // The map is 200 x 100.
    const row rows[] = {
        {0, 50, true},  {-0.25f, 50, false}, {200, 50, true},      {200.5f, 50, false},
        {100, 0, true}, {100, -0.5f, false}, {100, 100, true},     {100, 100.25f, false},
        {0, 0, true},   {200, 100, true},    {-0.25f, 100, false}, {200, 100.25f, false},
    };
    for (const row& r : rows) {
        shot_range world;
        world.place(9, BULLET, r.x - 2, r.y + 3, 2, -3);
        world.pass();
        EXPECT_EQ(world.shot[9] != nullptr, r.stays) << r.x << ", " << r.y;
        EXPECT_EQ(world.live(), r.stays ? 1 : 0) << r.x << ", " << r.y;
        if (r.stays && world.shot[9] != nullptr) {
            EXPECT_EQ(world.shot[9]->pos_x, r.x);
            EXPECT_EQ(world.shot[9]->pos_y, r.y);
            // The disc is clipped to the map.
            EXPECT_EQ(world.on_map(std::min((int)r.x, 199), std::min((int)r.y, 99)),
                      colour_of(shot_color(9)))
                << r.x << ", " << r.y;
        }
    }
}

TEST(update_shots, a_shot_ends_on_whatever_its_probe_meets_but_white_and_the_scenery)
{
    struct row {
        const char* what;
        rgb colour;
        bool ends;
    };
    const row rows[] = {
        {"a tree's disc", {0, 8, 0}, true},
        {"a monster's disc", {4, 0, 0}, true},
        {"a lower shot's disc", {1, 3, 0}, true},
        {"a wall", wall, true},
        {"the player's white", {255, 255, 255}, false},
        {"a forest marker", {125, 125, 125}, false},
        {"dark blue scenery", {0, 0, 200}, false},
    };
    for (const row& r : rows) {
        shot_range world;
        world.place(5, BULLET, 98, 50, 2, 0);
        // One outline point of the probe around (100, 50).
        world.pass_with([&] { put_rgb(world.environment->map, 110, 50, r.colour); });
        EXPECT_EQ(world.shot[5] == nullptr, r.ends) << r.what;
        EXPECT_EQ(world.live(), r.ends ? 0 : 1) << r.what;
        if (!r.ends && world.shot[5] != nullptr) {
            EXPECT_EQ(world.shot[5]->test.type, 0) << r.what;
            EXPECT_EQ(world.on_map(100, 50), colour_of(shot_color(5))) << r.what;
        }
    }
}

TEST(update_shots, a_missile_sets_the_tree_it_meets_burning_at_5_and_a_bullet_does_nothing)
{
    struct row {
        const char* what;
        int kind;
        float dps_before;
        bool expired; // the missile's expiry falls in the same frame
        float dps_after;
    };
    const row rows[] = {
        {"bullet on a healthy tree", BULLET, 0, false, 0},
        {"bullet on a burning tree", BULLET, 3, false, 3},
        {"missile on a healthy tree", MISSILE, 0, false, 5},
        {"missile on a burning tree", MISSILE, 3, false, 5},
        {"missile expiring on a tree", MISSILE, 0, true, 5},
    };
    for (const row& r : rows) {
        shot_range world;
        world.environment->clock = 100;
        t_tree* tree = world.plant(7, 130, 50, r.dps_before);
        world.plant(8, 130, 20, 0);
        world.place(2, r.kind, 105, 50, 5, 0);
        if (r.expired)
            world.environment->clock = 100 + 5000;
        world.pass_with(
            [&] { circlefill(world.environment->map, 130, 50, TREE_RADIUS, tree_color(7)); });
        EXPECT_EQ(world.shot[2], nullptr) << r.what;
        EXPECT_EQ(world.live(), 0) << r.what;
        EXPECT_EQ(tree->dps, r.dps_after) << r.what;
        EXPECT_EQ(tree->health, 100.0f) << r.what;
        EXPECT_EQ(tree->spawnable, 1) << r.what;
        EXPECT_EQ(world.tree[8]->dps, 0.0f) << r.what;
    }
}

TEST(update_shots, only_the_last_object_on_the_outline_counts_for_the_burn)
{
    struct row {
        const char* what;
        int tree_x, tree_y, wall_x, wall_y;
        float dps_after;
    };
    // Around (100, 50), (100, 60) is the first point visited and (93, 43) the last.
    const row rows[] = {
        {"a tree, then a wall", 100, 60, 93, 43, 0},
        {"a wall, then a tree", 93, 43, 100, 60, 5},
    };
    for (const row& r : rows) {
        shot_range world;
        t_tree* tree = world.plant(3, 0, 0, 0);
        put_rgb(world.level->collision, r.wall_x, r.wall_y, wall);
        world.place(0, MISSILE, 95, 50, 5, 0);
        world.pass_with(
            [&] { putpixel(world.environment->map, r.tree_x, r.tree_y, tree_color(3)); });
        EXPECT_EQ(world.shot[0], nullptr) << r.what;
        EXPECT_EQ(tree->dps, r.dps_after) << r.what;
    }
}

TEST(update_shots, a_missile_whose_tree_finding_names_no_live_tree_ends_and_sets_nothing)
{
    struct row {
        const char* what;
        rgb colour;
    };
    const row rows[] = {
        {"an empty slot, tree 5", {0, 6, 0}},
        {"tree 1000, just past the table", {0, 236, 3}},
        {"tree 51009", {0, 10, 200}},
    };
    for (const row& r : rows) {
        shot_range world;
        // A table of exactly 1000 slots on the heap, so any reach past it shows.
        std::vector<t_tree*> trees(ACTOR_SLOTS, nullptr);
        trees[6] = new_tree(300, 300, 1, world.type);
        world.environment->tree = trees.data();
        world.place(1, MISSILE, 95, 50, 5, 0);
        world.pass_with([&] { put_rgb(world.environment->map, 100, 60, r.colour); });
        EXPECT_EQ(world.shot[1], nullptr) << r.what;
        EXPECT_EQ(world.live(), 0) << r.what;
        EXPECT_EQ(trees[6]->dps, 0.0f) << r.what;
        delete trees[6];
        world.environment->tree = world.tree;
    }
}

TEST(update_shots, of_two_shots_that_meet_the_higher_slot_ends_and_the_lower_flies_on)
{
    struct row {
        const char* what;
        int moving_slot, standing_slot;
    };
    const row rows[] = {
        {"the higher slot runs into the lower", 8, 3},
        {"the lower slot runs into the higher", 3, 8},
    };
    for (const row& r : rows) {
        shot_range world;
        t_shot* moving = world.place(r.moving_slot, BULLET, 60, 50, 15, 0);
        t_shot* standing = world.place(r.standing_slot, BULLET, 90, 50);
        world.pass();
        // They are now 15 px apart: the higher slot's outline reaches into the lower disc.
        EXPECT_EQ(world.shot[3], r.moving_slot == 3 ? moving : standing) << r.what;
        EXPECT_EQ(world.shot[8], nullptr) << r.what;
        EXPECT_EQ(world.live(), 1) << r.what;
        ASSERT_NE(world.shot[3], nullptr) << r.what;
        EXPECT_EQ(world.shot[3]->test.type, 0) << r.what;
        world.pass();
        EXPECT_NE(world.shot[3], nullptr) << r.what;
    }
}

TEST(update_shots, a_shot_moves_before_the_monsters_paint_so_it_flies_on_and_the_monster_turns)
{
    // Whole passes: the shots move and probe before the monsters paint their
    // discs, so the missile's probe never meets the sleeping monster 18 px
    // ahead of it, while the monster's own probe meets the missile's disc.
    shot_range world;
    world.monster[0] = new_monster(118, 50, 1, world.type);
    world.environment->current_number.monster = 1;
    t_shot* missile = world.place(0, MISSILE, 95, 50, 5, 0);

    play_rules(world.environment);
    ASSERT_EQ(world.shot[0], missile);
    EXPECT_EQ(missile->pos_x, 100.0f);
    EXPECT_EQ(missile->test.type, 0);
    EXPECT_EQ(world.live(), 1);
    EXPECT_EQ(world.monster[0], nullptr);
    ASSERT_NE(world.tree[0], nullptr);
    EXPECT_EQ(world.tree[0]->pos_x, 118.0f);

    // The next pass paints the new tree before the shots move: the missile
    // ends on it and sets it burning.
    play_rules(world.environment);
    EXPECT_EQ(world.shot[0], nullptr);
    EXPECT_EQ(world.live(), 0);
    EXPECT_EQ(world.tree[0]->dps, 5.0f);
    EXPECT_EQ(world.tree[0]->health, 100.0f);
}

TEST(update_shots, a_survivor_paints_its_disc_at_its_truncated_centre_in_its_slot_colour)
{
    shot_range world;
    world.place(300, MISSILE, 100.9f, 50.7f);
    world.pass();
    const rgb own = colour_of(shot_color(300));
    ASSERT_EQ(own, (rgb{1, 46, 1}));
    EXPECT_EQ(world.on_map(110, 50), own);
    EXPECT_EQ(world.on_map(111, 50), black);
    EXPECT_EQ(world.on_map(90, 50), own);
    EXPECT_EQ(world.on_map(89, 50), black);
    EXPECT_EQ(world.on_map(100, 60), own);
    EXPECT_EQ(world.on_map(100, 61), black);
    EXPECT_EQ(world.on_map(100, 40), own);
    EXPECT_EQ(world.on_map(100, 39), black);
}

TEST(update_shots, the_live_count_falls_by_one_for_every_shot_that_ends)
{
    shot_range world;
    world.environment->clock = 10000;
    world.plant(0, 150, 80, 0);
    put_rgb(world.level->collision, 50, 90, wall);
    world.place(0, BULLET, 195, 10, 15, 0);                 // leaves the map
    t_shot* second = world.place(1, BULLET, 20, 20, 1, 1);  // flies on
    world.place(2, MISSILE, 50, 75, 0, 5);                  // meets the wall at (50, 90)
    world.place(3, MISSILE, 100, 20);                       // expires
    t_shot* fifth = world.place(4, BULLET, 150, 20, -1, 0); // flies on
    world.place(999, BULLET, 125, 80, 5, 0);                // meets tree 0
    world.environment->clock = 10000 + 5000;
    ASSERT_EQ(world.live(), 6);

    world.pass_with([&] { circlefill(world.environment->map, 150, 80, 16, tree_color(0)); });

    EXPECT_EQ(world.live(), 2);
    EXPECT_EQ(world.shot[1], second);
    EXPECT_EQ(world.shot[4], fifth);
    int live_slots = 0;
    for (t_shot* slot : world.shot)
        live_slots += slot != nullptr ? 1 : 0;
    EXPECT_EQ(live_slots, 2);
}

} // namespace
