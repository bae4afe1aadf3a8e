// Monsters: the new monster, the spawning step beside the trees, and the
// monster update that wakes, chases, blocks, converts and paints them.
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "allegro_fixture.h"
#include "environment.h"
#include "game.h"
#include "monster.h"
#include "shot.h"
#include "tree.h"

namespace {

const rgb black = {0, 0, 0};
const rgb wall = {254, 254, 254};

rgb colour_of(int pixel)
{
    return {getr(pixel), getg(pixel), getb(pixel)};
}

int state_of(const t_monster* monster)
{
    return monster->history[HISTORY_NOW].action.type;
}

int facing_of(const t_monster* monster)
{
    return monster->history[HISTORY_NOW].action.direction;
}

int live_slots(t_monster* const* table)
{
    int live = 0;
    for (int i = 0; i < ACTOR_SLOTS; i++)
        live += table[i] != nullptr;
    return live;
}

// An 800 x 600 map with the tree picture and the monster sheet in the image
// table, and the player far from everything. What a test paints into the
// level's collision picture stands for walls, markers and the discs of the
// shots that survived the shot update. A frame is the frame reset at a
// chosen clock, the tree update, then the monster update.
struct hunting_ground : test_world {
    hunting_ground() : test_world(800, 600)
    {
        type[1] = create_bitmap(8, 8);
        type[11] = create_bitmap(96, 672);
        player->pos_x = 5000;
        player->pos_y = 5000;
    }
    t_tree* plant(int slot, float x, float y)
    {
        tree[slot] = new_tree(x, y, 1, type);
        environment->current_number.tree++;
        return tree[slot];
    }
    // A monster entered as the spawning step would, with a chosen speed,
    // state and facing.
    t_monster* release(int slot, float x, float y, float speed = 2, int state = SLEEPING,
                       int facing = BOTTOM)
    {
        monster[slot] = new_monster(x, y, 1, type);
        monster[slot]->speed = speed;
        monster[slot]->history[HISTORY_NOW].action.type = state;
        monster[slot]->history[HISTORY_NOW].action.direction = facing;
        environment->current_number.monster++;
        return monster[slot];
    }
    void place_player(float x, float y)
    {
        player->pos_x = x;
        player->pos_y = y;
    }
    void paint_collision(int x, int y, rgb colour) { put_rgb(level->collision, x, y, colour); }
    void disc_on_collision(int x, int y, int colour)
    {
        circlefill(level->collision, x, y, 10, colour);
    }
    void frame(uint64_t clock)
    {
        init(environment);
        environment->clock = clock;
        update_trees(environment);
        update_monsters(environment);
    }
    // A shot standing still, which the shot update paints into the map as
    // long as its probe meets nothing.
    t_shot* hold_shot(int slot, float x, float y)
    {
        shot[slot] = new t_shot();
        shot[slot]->type = BULLET;
        shot[slot]->pos_x = x;
        shot[slot]->pos_y = y;
        environment->current_number.shot++;
        return shot[slot];
    }
    // A frame with the shot update between the trees and the monsters.
    void frame_with_shots(uint64_t clock)
    {
        init(environment);
        environment->clock = clock;
        update_trees(environment);
        update_shots(environment);
        update_monsters(environment);
    }
    rgb on_map(int x, int y) { return pixel_rgb(environment->map, x, y); }
};

TEST(new_monster, a_new_monster_sleeps_at_rest_on_the_given_point_with_three_draws_in_order)
{
    hunting_ground world;
    for (unsigned seed = 1; seed <= 24; seed++) {
        srand(seed);
        const int speed_draw = rand();
        const int clock_draw = rand();
        const int facing_draw = rand();
        const int next_draw = rand();
        srand(seed);
        t_monster* monster = new_monster(12.75f, -3.5f, 1, world.type);
        EXPECT_EQ(monster->speed, (float)(1 + speed_draw % 2)) << seed;
        EXPECT_EQ(monster->clock, (uint64_t)(clock_draw % 5)) << seed;
        EXPECT_EQ(facing_of(monster), facing_draw % 4) << seed;
        EXPECT_EQ(rand(), next_draw) << "exactly three draws, seed " << seed;

        EXPECT_EQ(monster->pos_x, 12.75f);
        EXPECT_EQ(monster->pos_y, -3.5f);
        EXPECT_EQ(monster->mov_x, 0.0f);
        EXPECT_EQ(monster->mov_y, 0.0f);
        EXPECT_EQ(monster->health, 100.0f);
        EXPECT_EQ(monster->dps, 0.0f);
        EXPECT_EQ(monster->test.type, 0);
        EXPECT_EQ(monster->test.nb, 0);
        EXPECT_EQ(monster->picture, world.type[11]);
        EXPECT_EQ(state_of(monster), SLEEPING);
        for (int h = 0; h < HISTORY_SIZE; h++) {
            EXPECT_EQ(monster->history[h].deplacement.type, 2) << h;
            EXPECT_EQ(monster->history[h].deplacement.direction, 1) << h;
            if (h != HISTORY_NOW) {
                EXPECT_EQ(monster->history[h].action.type, 2) << h;
                EXPECT_EQ(monster->history[h].action.direction, 1) << h;
            }
        }
        delete monster;
    }
    // The sheet is image slot type number + 10.
    world.type[12] = create_bitmap(4, 4);
    t_monster* other = new_monster(0, 0, 2, world.type);
    EXPECT_EQ(other->picture, world.type[12]);
    delete other;
}

TEST(spawning, the_first_monster_comes_in_the_ninth_pass_and_another_every_tenth)
{
    hunting_ground world;
    world.plant(0, 100, 100);
    srand(11);
    init(world.environment); // the game set-up's frame reset
    for (int pass = 1; pass <= 29; pass++) {
        init(world.environment);
        update_trees(world.environment);
        update_monsters(world.environment);
        const int expected = pass < 9 ? 0 : pass < 19 ? 1 : pass < 29 ? 2 : 3;
        ASSERT_EQ(world.environment->current_number.monster, expected) << "pass " << pass;
        ASSERT_EQ(live_slots(world.monster), expected) << "pass " << pass;
    }
    // All on the one spawn point of the one tree: one standing there does not stop the next.
    for (int slot = 0; slot < 3; slot++) {
        EXPECT_EQ(world.monster[slot]->pos_x, 132.0f) << slot;
        EXPECT_EQ(world.monster[slot]->pos_y, 132.0f) << slot;
    }
}

TEST(spawning, the_spawn_point_is_read_at_the_tree_centre_plus_32_truncated)
{
    struct row {
        int x, y; // a wall pixel in the collision picture
        bool spawns;
    };
    const row rows[] = {
        {132, 232, false}, {133, 232, true}, {131, 232, true}, {132, 233, true}, {132, 231, true},
    };
    for (const row& r : rows) {
        hunting_ground world;
        world.plant(0, 100.5f, 200.25f);
        world.paint_collision(r.x, r.y, wall);
        world.frame(10);
        ASSERT_EQ(world.environment->current_number.monster, r.spawns ? 1 : 0) << r.x << "," << r.y;
        if (!r.spawns)
            continue;
        EXPECT_EQ(world.monster[0]->pos_x, 132.5f);
        EXPECT_EQ(world.monster[0]->pos_y, 232.25f);
    }
}

TEST(spawning, only_an_unburnt_tree_on_black_ground_spawns_while_others_are_drawn_again)
{
    enum on_the_map { nothing, tree_disc, shot_disc };
    struct row {
        const char* what;
        rgb at_point;       // at the first tree's spawn point (232, 132) of the collision picture
        on_the_map painted; // what this frame's updates paint over that point
        float first_x;
        int spawnable;
    };
    const row rows[] = {
        {"a wall", wall, nothing, 200, 1},
        {"a forest marker", {125, 125, 125}, nothing, 200, 1},
        {"a tree colour", colour_of(tree_color(7)), nothing, 200, 1},
        {"a shot colour", colour_of(shot_color(3)), nothing, 200, 1},
        {"blue that reads as nothing", {0, 0, 1}, nothing, 200, 1},
        // Black in the collision picture, covered on the map alone.
        {"another tree's disc", black, tree_disc, 200, 1},
        {"a shot's disc", black, shot_disc, 200, 1},
        {"the outside of the map", black, nothing, 790, 1},
        {"a burnt tree", black, nothing, 200, 0},
    };
    for (const row& r : rows) {
        hunting_ground world;
        t_tree* first = world.plant(0, r.first_x, 100);
        first->spawnable = r.spawnable;
        world.plant(2, 400.5f, 300.5f); // slot 1 stays empty
        if (r.painted == tree_disc) {
            world.plant(3, 240, 140); // its own spawn point is a wall
            world.paint_collision(272, 172, wall);
        }
        if (r.painted == shot_disc)
            world.hold_shot(4, 232, 132);
        world.paint_collision(232, 132, r.at_point);
        srand(5);
        for (uint64_t clock = 10; clock <= 300; clock += 10)
            world.frame_with_shots(clock);
        ASSERT_EQ(world.environment->current_number.monster, 30) << r.what;
        for (int slot = 0; slot < 30; slot++) {
            ASSERT_NE(world.monster[slot], nullptr) << r.what;
            EXPECT_EQ(world.monster[slot]->pos_x, 432.5f) << r.what << ", " << slot;
            EXPECT_EQ(world.monster[slot]->pos_y, 332.5f) << r.what << ", " << slot;
        }
        if (r.painted == shot_disc) {
            EXPECT_NE(world.shot[4], nullptr) << "the shot stood all along";
        }
    }
}

TEST(spawning, a_frame_without_a_spawn_point_or_a_free_slot_spawns_nothing_and_draws_nothing)
{
    struct row {
        const char* what;
        bool tree, burnt, wall_at_point, outside, full_table;
    };
    const row rows[] = {
        {"no tree", false, false, false, false, false},
        {"only a burnt tree", true, true, false, false, false},
        {"only a tree whose point is a wall", true, false, true, false, false},
        {"only a tree whose point is off the map", true, false, false, true, false},
        {"every monster slot live", true, false, false, false, true},
    };
    for (const row& r : rows) {
        hunting_ground world;
        if (r.tree) {
            t_tree* tree = world.plant(0, r.outside ? 100 : 300, r.outside ? 580 : 300);
            tree->spawnable = r.burnt ? 0 : 1;
        }
        if (r.wall_at_point)
            world.paint_collision(332, 332, wall);
        if (r.full_table)
            for (int slot = 0; slot < ACTOR_SLOTS; slot++)
                world.release(slot, 20, 20);
        const int before = world.environment->current_number.monster;
        srand(9);
        const int first_draw = rand();
        srand(9);
        world.frame(10);
        EXPECT_EQ(world.environment->current_number.monster, before) << r.what;
        EXPECT_EQ(live_slots(world.monster), before) << r.what;
        EXPECT_EQ(rand(), first_draw) << r.what;
    }
}

TEST(spawning, a_monster_or_the_player_standing_on_the_point_does_not_prevent_a_spawn)
{
    // Whole passes in the game's order: both stand on the spawn point (332, 332)
    // and are painted there into the map in every pass, after the spawning step.
    struct row {
        const char* who;
        bool monster, player;
    };
    const row rows[] = {
        {"a monster", true, false}, {"the player", false, true}, {"both", true, true}};
    for (const row& r : rows) {
        hunting_ground world;
        world.plant(0, 300, 300);
        if (r.monster)
            world.release(0, 332, 332);
        if (r.player)
            world.place_player(332, 332);
        const int before = world.environment->current_number.monster;
        for (int pass = 1; pass <= 30; pass++) {
            play_rules(world.environment);
            // The map as the pass before the first spawn leaves it.
            const rgb standing = r.player ? rgb{255, 255, 255} : colour_of(monster_color(0));
            if (pass == 8) {
                ASSERT_EQ(world.on_map(332, 332), standing) << r.who;
            }
        }
        ASSERT_EQ(world.environment->clock, 30u);
        EXPECT_EQ(world.environment->current_number.monster, before + 3) << r.who;
        for (int slot = before; slot < before + 3; slot++) {
            ASSERT_NE(world.monster[slot], nullptr) << r.who << ", " << slot;
            EXPECT_EQ(world.monster[slot]->pos_x, 332.0f) << r.who << ", " << slot;
            EXPECT_EQ(world.monster[slot]->pos_y, 332.0f) << r.who << ", " << slot;
        }
    }
}

TEST(spawning, a_new_monster_takes_the_lowest_empty_slot)
{
    struct row {
        std::vector<int> live;
        int expected;
    };
    // Every slot but the last live: the new monster still has slot 999.
    std::vector<int> all_but_the_last;
    for (int slot = 0; slot < ACTOR_SLOTS - 1; slot++)
        all_but_the_last.push_back(slot);
    const row rows[] = {
        {{0, 1, 2, 4, 5, 6, 7, 8, 9}, 3},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10},
        {{1, 2}, 0},
        {all_but_the_last, ACTOR_SLOTS - 1},
    };
    for (const row& r : rows) {
        hunting_ground world;
        world.plant(0, 300, 300);
        for (int slot : r.live)
            world.release(slot, 20, 20);
        world.frame(10);
        ASSERT_NE(world.monster[r.expected], nullptr) << r.expected;
        EXPECT_EQ(world.monster[r.expected]->pos_x, 332.0f) << r.expected;
        EXPECT_EQ(world.environment->current_number.monster, (int)r.live.size() + 1) << r.expected;
        EXPECT_EQ(live_slots(world.monster), (int)r.live.size() + 1) << r.expected;
    }
}

TEST(spawning, a_seed_spawns_the_same_monsters_the_tree_drawn_among_live_trees_in_slot_order)
{
    const unsigned seeds[] = {1, 2, 3, 42, 1234};
    for (unsigned seed : seeds) {
        hunting_ground world;
        world.plant(1, 100, 100);
        world.plant(2, 300, 100)->spawnable = 0; // counted, never chosen
        world.plant(4, 500, 100);

        // What the draws say, one spawning frame after another.
        struct spawn {
            float x;
            float speed;
            uint64_t clock;
            int facing;
        };
        std::vector<spawn> expected;
        srand(seed);
        for (int k = 0; k < 12; k++) {
            int random_id;
            do
                random_id = rand() % 3;
            while (random_id == 1);
            spawn s;
            s.x = random_id == 0 ? 132.0f : 532.0f;
            s.speed = (float)(1 + rand() % 2);
            s.clock = (uint64_t)(rand() % 5) + 1; // clock multiples of 10 are multiples of 5
            s.facing = rand() % 4;
            expected.push_back(s);
        }

        srand(seed);
        for (uint64_t clock = 1; clock <= 120; clock++) {
            world.frame(clock);
            ASSERT_EQ(world.environment->current_number.monster, (int)(clock / 10)) << seed;
        }
        for (int k = 0; k < 12; k++) {
            const t_monster* monster = world.monster[k];
            ASSERT_NE(monster, nullptr) << seed << ", " << k;
            EXPECT_EQ(monster->pos_x, expected[k].x) << seed << ", " << k;
            EXPECT_EQ(monster->speed, expected[k].speed) << seed << ", " << k;
            EXPECT_EQ(facing_of(monster), expected[k].facing) << seed << ", " << k;
            EXPECT_EQ(monster->picture, world.type[11]) << seed << ", " << k;
            // Every monster's clock rises once at each multiple of 5 after its spawn.
            const uint64_t rises = (120 - 10 * (uint64_t)(k + 1)) / 5;
            EXPECT_EQ(monster->clock, expected[k].clock + rises) << seed << ", " << k;
        }
    }
}

TEST(spawning, a_monster_spawned_this_frame_is_laid_out_handled_and_painted_in_it)
{
    hunting_ground world;
    world.plant(0, 300, 300);
    // Monster 0 chases the player to the right, into the new monster's old disc.
    t_monster* blocked = world.release(0, 311, 332, 2, WANDERING);
    world.release(2, 600, 500);
    world.place_player(420, 332);
    srand(4);
    rand(); // the tree draw
    rand(); // the speed
    const uint64_t clock_draw = (uint64_t)(rand() % 5);
    srand(4);
    world.frame(10);
    ASSERT_NE(world.monster[1], nullptr);
    EXPECT_EQ(world.monster[1]->clock, clock_draw + 1);
    EXPECT_EQ(blocked->pos_x, 311.0f);
    EXPECT_EQ(world.on_map(334, 332), colour_of(monster_color(1)));
    EXPECT_EQ(world.on_map(600, 500), colour_of(monster_color(2)));
}

TEST(spawning, a_tree_a_missile_sets_burning_in_this_frame_still_gives_the_spawn_of_this_frame)
{
    // Whole passes in the game's order. The only tree stands at (300, 300)
    // with a missile resting on its disc: in the pass of frame 20 the shot
    // update ends the missile and gives the tree its burn rate, and the
    // spawning step that follows still finds the tree able to spawn (the tree
    // update only learns it burns in the next frame). From then on it gives
    // no spawn point.
    hunting_ground world;
    world.environment->screen_scrolling_type = 0;
    t_tree* tree = world.plant(0, 300, 300);
    t_shot* missile = world.hold_shot(0, 300, 300);
    missile->type = MISSILE;
    missile->dps = 5;
    missile->timestamp = 5019;
    world.environment->clock = 19;

    play_rules(world.environment); // frame 20
    ASSERT_EQ(world.environment->clock, 20u);
    ASSERT_EQ(world.shot[0], nullptr) << "the missile ends on the tree";
    EXPECT_EQ(tree->dps, 5.0f);
    EXPECT_EQ(tree->spawnable, 1);
    EXPECT_EQ(tree->health, 100.0f);
    ASSERT_EQ(world.environment->current_number.monster, 1);
    ASSERT_NE(world.monster[0], nullptr);
    EXPECT_EQ(world.monster[0]->pos_x, 332.0f);
    EXPECT_EQ(world.monster[0]->pos_y, 332.0f);

    for (int pass = 21; pass <= 30; pass++)
        play_rules(world.environment);
    EXPECT_EQ(tree->spawnable, 0);
    EXPECT_EQ(world.environment->current_number.monster, 1);
}

TEST(frame_clock, the_monster_rules_read_the_whole_64_bit_clock_past_2_to_the_32)
{
    // 2^32 leaves 6 modulo 10, 16 modulo 20 and 1 modulo 5, so reading only
    // the clock's low 32 bits flips the spawn in the first three rows, the
    // turn to MOVING in the first and third, and the animation in all four.
    const uint64_t wrap = uint64_t{1} << 32;
    struct row {
        uint64_t clock;
        bool spawns;    // a multiple of 10
        bool moving;    // a multiple of 20: WANDERING within reach becomes MOVING
        bool animation; // a multiple of 5: the animation clock rises
    };
    const row rows[] = {
        {wrap + 4, true, true, true},     // low bits 4
        {wrap + 10, false, false, false}, // low bits 10
        {wrap + 20, false, false, false}, // low bits 20
        {wrap + 5, false, false, false},  // low bits 5
    };
    for (const row& r : rows) {
        hunting_ground world;
        world.plant(0, 100, 100);
        t_monster* monster = world.release(1, 400, 300, 1, WANDERING);
        const uint64_t animation = monster->clock;
        world.place_player(600, 300);
        world.frame(r.clock);
        EXPECT_EQ(world.environment->clock, r.clock);
        EXPECT_EQ(world.monster[0] != nullptr, r.spawns) << r.clock;
        EXPECT_EQ(state_of(monster), r.moving ? MOVING : WANDERING) << r.clock;
        EXPECT_EQ(monster->clock, animation + (r.animation ? 1 : 0)) << r.clock;
    }
}

TEST(movement, where_monster_discs_overlap_on_the_object_map_the_higher_slot_covers_the_lower)
{
    // Sleeping monsters, the player out of reach: each paints its disc where
    // it stands, in slot order. The drawing scan draws an actor when it
    // first meets its colour, so a monster wholly under a higher one is not
    // drawn at all, and of two overlapping ones the scan meets the overlap in
    // the higher one's colour.
    struct row {
        const char* what;
        int lower_slot, higher_slot;
        float lower_x, higher_x; // on row 300
        int overlap_x;
    };
    const row rows[] = {
        {"two monsters on one place", 0, 1, 300, 300, 300},
        {"10 px apart, the higher on the right", 2, 5, 300, 310, 305},
        {"10 px apart, the higher on the left", 2, 5, 310, 300, 305},
    };
    for (const row& r : rows) {
        hunting_ground world;
        world.release(r.lower_slot, r.lower_x, 300);
        world.release(r.higher_slot, r.higher_x, 300);
        world.frame(1);
        EXPECT_EQ(world.on_map(r.overlap_x, 300), colour_of(monster_color(r.higher_slot)))
            << r.what;
        EXPECT_EQ(world.on_map(r.overlap_x, 291), colour_of(monster_color(r.higher_slot)))
            << r.what;
    }
}

TEST(movement, the_player_must_be_less_than_300_px_away)
{
    struct row {
        float dx, dy;
        bool in_reach;
    };
    const row rows[] = {
        {300, 0, false},    {-180, 240, false},   {0, -300, false},
        {299.75f, 0, true}, {-180, 239.5f, true}, {0, 299.99f, true},
    };
    for (const row& r : rows) {
        hunting_ground world;
        t_monster* monster = world.release(0, 400, 300, 1, SLEEPING, LEFT);
        world.place_player(400 + r.dx, 300 + r.dy);
        world.frame(21);
        EXPECT_EQ(state_of(monster), r.in_reach ? WANDERING : SLEEPING) << r.dx << "," << r.dy;
        const bool moved = monster->pos_x != 400.0f || monster->pos_y != 300.0f;
        EXPECT_EQ(moved, r.in_reach) << r.dx << "," << r.dy;
    }
}

TEST(movement, a_sleeping_monster_out_of_reach_stands_keeps_its_facing_and_is_still_painted)
{
    hunting_ground world;
    t_monster* sleeper = world.release(3, 400.7f, 300.2f, 2, SLEEPING, LEFT);
    world.place_player(100, 300);
    for (uint64_t clock = 21; clock <= 26; clock++) {
        world.frame(clock);
        ASSERT_EQ(world.monster[3], sleeper);
        EXPECT_EQ(sleeper->pos_x, 400.7f);
        EXPECT_EQ(sleeper->pos_y, 300.2f);
        EXPECT_EQ(facing_of(sleeper), LEFT);
        EXPECT_EQ(state_of(sleeper), SLEEPING);
        EXPECT_EQ(world.on_map(400, 300), colour_of(monster_color(3)));
        EXPECT_EQ(world.on_map(410, 300), colour_of(monster_color(3)));
        EXPECT_EQ(world.on_map(411, 300), black);
    }
    // Its probes still read its own outline: a shot disc there turns it into a tree.
    world.disc_on_collision(400, 320, shot_color(0));
    world.frame(27);
    EXPECT_EQ(world.monster[3], nullptr);
    ASSERT_NE(world.tree[0], nullptr);
    EXPECT_EQ(world.tree[0]->pos_x, 400.7f);
    EXPECT_EQ(world.tree[0]->pos_y, 300.2f);
}

TEST(movement, waking_steps_and_turns_at_once_and_moving_waits_for_a_clock_multiple_of_20)
{
    hunting_ground world;
    t_monster* monster = world.release(0, 400, 300, 1, SLEEPING, TOP);
    const uint64_t clock_at_start = monster->clock;
    world.place_player(600, 300);

    world.frame(20); // a multiple of 20, yet waking only reaches WANDERING
    EXPECT_EQ(state_of(monster), WANDERING);
    EXPECT_EQ(facing_of(monster), RIGHT);
    EXPECT_EQ(monster->pos_x, 401.0f);
    EXPECT_EQ(monster->pos_y, 300.0f);
    for (uint64_t clock = 21; clock < 40; clock++) {
        world.frame(clock);
        ASSERT_EQ(state_of(monster), WANDERING) << clock;
    }
    EXPECT_EQ(monster->pos_x, 420.0f);
    // Clocks 20, 25, 30 and 35 each advanced the animation.
    EXPECT_EQ(monster->clock, clock_at_start + 4);

    // Out of reach on a multiple of 20, up and to the left: it stays
    // WANDERING and stands, but turns.
    world.place_player(420, -100);
    world.frame(40);
    EXPECT_EQ(state_of(monster), WANDERING);
    EXPECT_EQ(monster->pos_x, 420.0f);
    EXPECT_EQ(monster->pos_y, 300.0f);
    EXPECT_EQ(facing_of(monster), TOP);

    // Back within reach: MOVING only from the next multiple of 20.
    world.place_player(600, 300);
    for (uint64_t clock = 41; clock < 60; clock++) {
        world.frame(clock);
        ASSERT_EQ(state_of(monster), WANDERING) << clock;
    }
    world.frame(60);
    EXPECT_EQ(state_of(monster), MOVING);
    EXPECT_EQ(monster->pos_x, 440.0f);
    EXPECT_EQ(facing_of(monster), RIGHT);

    // MOVING stays MOVING, out of reach too.
    world.place_player(440, -100);
    world.frame(80);
    EXPECT_EQ(state_of(monster), MOVING);
    EXPECT_EQ(monster->pos_y, 300.0f);
}

TEST(movement, a_step_is_taken_on_an_axis_only_when_the_player_is_more_than_speed_away)
{
    struct row {
        float speed, dx, dy;
        float step_x, step_y;
    };
    const row rows[] = {
        {2, 2.0f, 0, 0, 0},     {2, 2.5f, 0, 2, 0},    {2, -2.0f, 0, 0, 0},
        {2, -2.5f, 0, -2, 0},   {2, 0, 2.0f, 0, 0},    {2, 0, -2.25f, 0, -2},
        {1, 1.0f, -1.0f, 0, 0}, {1, 1.5f, -30, 1, -1}, {2, 60, 80, 2, 2},
    };
    for (const row& r : rows) {
        hunting_ground world;
        t_monster* monster = world.release(0, 400.5f, 300.25f, r.speed, WANDERING);
        world.place_player(400.5f + r.dx, 300.25f + r.dy);
        world.frame(21);
        EXPECT_EQ(monster->pos_x, 400.5f + r.step_x) << r.speed << ": " << r.dx << "," << r.dy;
        EXPECT_EQ(monster->pos_y, 300.25f + r.step_y) << r.speed << ": " << r.dx << "," << r.dy;
    }
}

TEST(movement, each_frame_s_step_starts_from_rest_and_keeps_nothing_of_the_last)
{
    // Frame 1 chases the player down and to the right: a step of (2, 2).
    // In frame 2 only the player's new place decides: an axis on which he is
    // within the speed, or a player out of reach, gives no step on it.
    struct row {
        const char* what;
        float player_x, player_y; // in frame 2
        float x, y;               // the monster after frame 2
    };
    const row rows[] = {
        {"out of reach", 5000, 5000, 402, 302},
        {"on its row", 600, 302, 404, 302},
        {"on its column", 402, 500, 402, 304},
    };
    for (const row& r : rows) {
        hunting_ground world;
        t_monster* monster = world.release(0, 400, 300, 2, WANDERING);
        world.place_player(500, 400);
        world.frame(1);
        ASSERT_EQ(monster->pos_x, 402.0f) << r.what;
        ASSERT_EQ(monster->pos_y, 302.0f) << r.what;
        world.place_player(r.player_x, r.player_y);
        world.frame(2);
        EXPECT_EQ(monster->pos_x, r.x) << r.what;
        EXPECT_EQ(monster->pos_y, r.y) << r.what;
    }
}

TEST(movement, an_awake_monster_faces_the_player_by_the_truncated_differences)
{
    struct row {
        float dx, dy; // the player, from the monster
        int expected;
    };
    // Every monster starts facing LEFT; a tie keeps it.
    const row rows[] = {
        {5, 5, LEFT},    {-5, 5, LEFT},       {5.9f, 5, LEFT},  {0.7f, 3, BOTTOM},
        {0.7f, -3, TOP}, {9, 2, RIGHT},       {-9, 2, LEFT},    {3, -3.9f, LEFT},
        {2, -1, RIGHT},  {-0.5f, 0.5f, LEFT}, {-9, 12, BOTTOM},
    };
    for (const row& r : rows) {
        hunting_ground world;
        t_monster* monster = world.release(0, 400, 300, 1, WANDERING, LEFT);
        world.place_player(400 + r.dx, 300 + r.dy);
        world.frame(21);
        EXPECT_EQ(facing_of(monster), r.expected) << r.dx << "," << r.dy;
    }
}

TEST(movement, trees_and_monsters_block_a_step_by_axis_and_walls_never_do)
{
    enum obstacle { nothing, tree_on_x, tree_on_x_and_y, monster_on_diagonal, walls };
    struct row {
        const char* what;
        obstacle in_the_way;
        float end_x, end_y;
    };
    // A monster at (200, 200) with speed 2 chasing a player at (204, 203):
    // the X probe is centred on (202, 200), the Y probe on (200, 202), the
    // diagonal probe on (202, 202).
    const row rows[] = {
        {"nothing in the way", nothing, 202, 202},
        {"a tree on the X probe only", tree_on_x, 200, 202},
        {"a tree on the X and the Y probes", tree_on_x_and_y, 200, 200},
        {"a monster on the diagonal probe only", monster_on_diagonal, 202, 200},
        {"walls on every probe", walls, 202, 202},
    };
    for (const row& r : rows) {
        hunting_ground world;
        if (r.in_the_way == tree_on_x)
            world.plant(0, 228, 200);
        if (r.in_the_way == tree_on_x_and_y)
            world.plant(0, 216, 216);
        if (r.in_the_way == monster_on_diagonal)
            world.release(7, 202, 222, 2, SLEEPING); // a higher slot: met on the scratch map
        if (r.in_the_way == walls)
            rectfill(world.level->collision, 205, 195, 230, 230, makecol(254, 254, 254));
        t_monster* monster = world.release(0, 200, 200, 2, SLEEPING, TOP);
        world.place_player(204, 203);
        world.frame(21);
        EXPECT_EQ(monster->pos_x, r.end_x) << r.what;
        EXPECT_EQ(monster->pos_y, r.end_y) << r.what;
        // The facing comes from the frame's start (4 right, 3 below), not the step.
        EXPECT_EQ(facing_of(monster), RIGHT) << r.what;
        EXPECT_EQ(world.on_map((int)r.end_x, (int)r.end_y), colour_of(monster_color(0))) << r.what;
    }
}

TEST(movement, a_step_blocked_in_one_frame_is_free_in_the_next_once_the_tree_is_gone)
{
    // A tree on both the X and the Y probe of a monster at (200, 200), then gone.
    hunting_ground world;
    world.plant(0, 216, 216);
    t_monster* monster = world.release(0, 200, 200, 2, WANDERING);
    world.place_player(204, 203);
    world.frame(21);
    ASSERT_EQ(monster->pos_x, 200.0f);
    ASSERT_EQ(monster->pos_y, 200.0f);
    ASSERT_EQ(monster->test.type, TREE);

    delete world.tree[0];
    world.tree[0] = nullptr;
    world.environment->current_number.tree--;
    world.frame(22);
    EXPECT_EQ(monster->pos_x, 202.0f);
    EXPECT_EQ(monster->pos_y, 202.0f);
}

TEST(movement, of_two_monsters_side_by_side_the_lower_sees_the_old_disc_the_higher_the_new)
{
    // The player far to the right: monster 0 meets monster 1 where it stands.
    {
        hunting_ground world;
        t_monster* lower = world.release(0, 200, 200, 2, WANDERING);
        t_monster* higher = world.release(1, 221, 200, 2, WANDERING);
        world.place_player(400, 200);
        world.frame(21);
        EXPECT_EQ(lower->pos_x, 200.0f);
        EXPECT_EQ(higher->pos_x, 223.0f);
    }
    // The player far above: monster 0 moves up first, and monster 1 below
    // meets it at its new place but no longer at its old one.
    struct row {
        float higher_y, end_y;
    };
    const row rows[] = {{221, 219}, {219, 219}};
    for (const row& r : rows) {
        hunting_ground world;
        t_monster* lower = world.release(0, 200, 200, 2, WANDERING);
        t_monster* higher = world.release(1, 200, r.higher_y, 2, WANDERING);
        world.place_player(200, 20);
        world.frame(21);
        EXPECT_EQ(lower->pos_y, 198.0f) << r.higher_y;
        EXPECT_EQ(higher->pos_y, r.end_y) << r.higher_y;
    }
}

TEST(movement, monsters_probe_only_this_update_s_layer_not_the_tree_update_s)
{
    hunting_ground world;
    t_monster* monster = world.release(0, 200, 200, 2, WANDERING);
    world.place_player(260, 200);
    init(world.environment);
    world.environment->clock = 21;
    // A tree disc left on the scratch map right on the X probe's outline.
    circlefill(world.environment->collisionMap, 220, 200, 16, tree_color(0));
    update_monsters(world.environment);
    EXPECT_EQ(monster->pos_x, 202.0f);
}

TEST(conversion, a_shot_met_by_a_probe_turns_the_monster_into_a_tree_in_the_lowest_empty_slot)
{
    struct row {
        const char* what;
        float player_dx, player_dy;
        int shot_x, shot_y;  // a shot disc on the map
        int tree_x, tree_y;  // a live tree in slot 0 (0: none)
        bool old_disc_below; // monster 9 standing at (302, 319)
        bool converted;
        float end_x, end_y; // when not converted
    };
    // The monster stands at (300.5, 300.25) with speed 2: its X probe is
    // centred on (302, 300) when it steps right.
    const row rows[] = {
        {"a shot on the X probe", 40, 40, 322, 300, 0, 0, false, true, 0, 0},
        {"a shot on the Y probe once a tree blocks x", 40, 40, 300, 322, 328, 300, false, true, 0,
         0},
        {"a shot on the diagonal probe", 40, 40, 302, 322, 0, 0, false, true, 0, 0},
        // The X probe's shot stands; no diagonal probe may meet the tree below.
        {"a shot on the X probe and a tree on the diagonal probe only", 40, 40, 302, 280, 302, 328,
         false, true, 0, 0},
        {"a tree met later on the X probe", 40, 0, 322, 300, 284, 282, false, false, 300.5f,
         300.25f},
        {"a monster's old disc read after the map", 40, 40, 322, 300, 0, 0, true, false, 300.5f,
         300.25f},
    };
    for (const row& r : rows) {
        hunting_ground world;
        for (int slot : {1, 3, 4}) // slot 2 stays empty
            world.plant(slot, 600, 100.0f * (float)slot);
        if (r.tree_x != 0)
            world.plant(0, (float)r.tree_x, (float)r.tree_y);
        else
            world.plant(0, 700, 500);
        world.disc_on_collision(r.shot_x, r.shot_y, shot_color(6));
        t_shot* shot = new t_shot();
        shot->pos_x = (float)r.shot_x;
        shot->pos_y = (float)r.shot_y;
        world.shot[6] = shot;
        world.release(5, 300.5f, 300.25f, 2, SLEEPING);
        world.release(8, 100, 500, 2, SLEEPING);
        if (r.old_disc_below)
            world.release(9, 302, 319, 2, SLEEPING);
        world.place_player(300.5f + r.player_dx, 300.25f + r.player_dy);
        world.frame(21);

        EXPECT_EQ(shot->pos_x, (float)r.shot_x) << r.what;
        EXPECT_EQ(world.environment->current_number.monster,
                  (r.converted ? 1 : 2) + (r.old_disc_below ? 1 : 0))
            << r.what;
        EXPECT_EQ(world.environment->current_number.tree, r.converted ? 5 : 4) << r.what;
        EXPECT_EQ(world.on_map(100, 500), colour_of(monster_color(8))) << r.what;
        if (!r.converted) {
            ASSERT_NE(world.monster[5], nullptr) << r.what;
            EXPECT_EQ(world.monster[5]->pos_x, r.end_x) << r.what;
            EXPECT_EQ(world.monster[5]->pos_y, r.end_y) << r.what;
            EXPECT_EQ(world.tree[2], nullptr) << r.what;
            continue;
        }
        EXPECT_EQ(world.monster[5], nullptr) << r.what;
        const t_tree* grown = world.tree[2];
        ASSERT_NE(grown, nullptr) << r.what;
        // Where it stood at the frame's start: this frame's step is never taken.
        EXPECT_EQ(grown->pos_x, 300.5f) << r.what;
        EXPECT_EQ(grown->pos_y, 300.25f) << r.what;
        EXPECT_EQ(grown->health, 100.0f) << r.what;
        EXPECT_EQ(grown->dps, 0.0f) << r.what;
        EXPECT_EQ(grown->spawnable, 1) << r.what;
        EXPECT_EQ(grown->picture, world.type[1]) << r.what;
        // Neither the monster nor the new tree is on the map in this frame.
        EXPECT_EQ(world.on_map(300, 300), black) << r.what;
    }
}

TEST(conversion, two_conversions_in_one_frame_still_handle_and_paint_every_other_monster)
{
    hunting_ground world;
    const int slots[] = {0, 2, 4, 7, 9};
    for (int k = 0; k < 5; k++)
        world.release(slots[k], 100.0f + 100.0f * (float)k, 100);
    // Shot discs under the first two monsters' outlines.
    world.disc_on_collision(100, 120, shot_color(0));
    world.disc_on_collision(200, 120, shot_color(1));
    world.frame(21);

    EXPECT_EQ(world.monster[0], nullptr);
    EXPECT_EQ(world.monster[2], nullptr);
    EXPECT_EQ(world.environment->current_number.monster, 3);
    EXPECT_EQ(world.environment->current_number.tree, 2);
    ASSERT_NE(world.tree[0], nullptr);
    ASSERT_NE(world.tree[1], nullptr);
    EXPECT_EQ(world.tree[0]->pos_x, 100.0f);
    EXPECT_EQ(world.tree[1]->pos_x, 200.0f);
    for (int k = 2; k < 5; k++)
        EXPECT_EQ(world.on_map(100 + 100 * k, 100), colour_of(monster_color(slots[k]))) << k;
}

// Fills the tree table from slot 0 with `trees` trees, then plays a frame in
// which monster 0, asleep at (300, 300), meets a shot's disc on its right.
t_monster* a_monster_hit_beside_trees(hunting_ground& world, int trees)
{
    for (int slot = 0; slot < trees; slot++)
        world.plant(slot, 20, 20);
    t_monster* monster = world.release(0, 300, 300, 2, SLEEPING, LEFT);
    world.place_player(340, 300);
    world.disc_on_collision(322, 300, shot_color(0));
    world.frame(21);
    return monster;
}

TEST(conversion, with_only_the_last_tree_slot_empty_the_hit_monster_becomes_the_tree_of_slot_999)
{
    hunting_ground world;
    a_monster_hit_beside_trees(world, ACTOR_SLOTS - 1);

    EXPECT_EQ(world.monster[0], nullptr);
    EXPECT_EQ(world.environment->current_number.monster, 0);
    EXPECT_EQ(world.environment->current_number.tree, ACTOR_SLOTS);
    const t_tree* grown = world.tree[ACTOR_SLOTS - 1];
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->pos_x, 300.0f);
    EXPECT_EQ(grown->pos_y, 300.0f);
}

TEST(conversion, with_every_tree_slot_live_the_hit_monster_stays_and_carries_on)
{
    hunting_ground world;
    t_monster* monster = a_monster_hit_beside_trees(world, ACTOR_SLOTS);

    ASSERT_EQ(world.monster[0], monster);
    EXPECT_EQ(world.environment->current_number.monster, 1);
    EXPECT_EQ(world.environment->current_number.tree, ACTOR_SLOTS);
    EXPECT_EQ(monster->test.type, SHOT);
    EXPECT_EQ(facing_of(monster), RIGHT);
    EXPECT_EQ(monster->pos_x, 302.0f);
    EXPECT_EQ(world.on_map(302, 300), colour_of(monster_color(0)));
}

} // namespace
