// The player's rules of one pass: the key-buffer gate, the movement tests
// and their bounds, facing and walk frame, regeneration, the contact probe,
// the lose and win requests, and his white disc.
#include <vector>

#include <gtest/gtest.h>

#include "allegro_fixture.h"
#include "environment.h"
#include "game.h"
#include "monster.h"
#include "player.h"
#include "shot.h"
#include "tree.h"

namespace {

const int movement_keys[] = {KEY_UP, KEY_Z, KEY_DOWN, KEY_S, KEY_LEFT, KEY_Q, KEY_RIGHT, KEY_D};

// Keys held, as a set of flags.
enum held { NO_KEY = 0, UP = 1, DOWN = 2, LEFT_KEY = 4, RIGHT_KEY = 8 };

// Every test starts and ends with no key held and an empty key buffer.
class player_rules : public ::testing::Test {
  protected:
    void SetUp() override { release_everything(); }
    void TearDown() override { release_everything(); }
    static void release_everything()
    {
        for (int k : movement_keys)
            key[k] = 0;
        clear_keybuf();
    }
    // Holds the arrow keys named by `keys` and releases the others.
    static void hold(int keys)
    {
        key[KEY_UP] = (keys & UP) != 0;
        key[KEY_DOWN] = (keys & DOWN) != 0;
        key[KEY_LEFT] = (keys & LEFT_KEY) != 0;
        key[KEY_RIGHT] = (keys & RIGHT_KEY) != 0;
    }
    // Puts a character in the key buffer, which opens the gate.
    static void open_gate() { simulate_keypress(KEY_A << 8 | 'a'); }
};

// A disc that an earlier update of the pass paints into the object map.
struct disc {
    int x, y, radius, colour;
};

// A black level of 1300 x 800 (the goal zone lies inside it) with the player
// standing on (400, 400). Each pass runs the frame reset, repaints the discs
// and single pixels set up by the test, then the player's update, as the
// frame loop does between its actor updates.
struct field : test_world {
    std::vector<disc> discs;
    field(int w = 1300, int h = 800) : test_world(w, h)
    {
        player->pos_x = 400;
        player->pos_y = 400;
    }
    void put(int x, int y, int radius, int colour) { discs.push_back({x, y, radius, colour}); }
    void wall(int x, int y, int w, int h)
    {
        rectfill(level->collision, x, y, x + w - 1, y + h - 1, makecol(254, 254, 254));
    }
    void pass()
    {
        init(environment);
        for (const disc& d : discs) {
            if (d.radius == 0)
                putpixel(environment->map, d.x, d.y, d.colour);
            else
                circlefill(environment->map, d.x, d.y, d.radius, d.colour);
        }
        update_player(environment);
    }
    int facing() const { return player->history[HISTORY_NOW].deplacement.direction; }
    int sheet() const { return player->history[HISTORY_NOW].action.type; }
};

TEST_F(player_rules, with_the_key_buffer_empty_held_keys_give_no_step)
{
    field world;
    world.environment->clock = 4; // the reset makes it 5: a walk-frame clock
    world.player->clock = 2;
    world.player->history[HISTORY_NOW].deplacement.direction = 2;
    world.player->history[HISTORY_NOW].action.type = SHOOTING_SHEET;
    for (int k : movement_keys)
        key[k] = 1;
    world.pass();

    EXPECT_EQ(world.player->mov_x, 0.0f);
    EXPECT_EQ(world.player->mov_y, 0.0f);
    EXPECT_EQ(world.player->pos_x, 400.0f);
    EXPECT_EQ(world.player->pos_y, 400.0f);
    EXPECT_EQ(world.player->test.up.type, NOT_SET);
    EXPECT_EQ(world.player->test.right.type, NOT_SET);
    EXPECT_EQ(world.player->clock, 0);
    EXPECT_EQ(world.facing(), 2);
    EXPECT_EQ(world.sheet(), WALKING_SHEET);
}

TEST_F(player_rules, each_movement_key_and_its_letter_step_by_the_speed)
{
    struct row {
        int key_code;
        float mov_x, mov_y;
        int facing;
    };
    const row rows[] = {
        {KEY_UP, 0, -10, 3},   {KEY_Z, 0, -10, 3}, {KEY_DOWN, 0, 10, 0},  {KEY_S, 0, 10, 0},
        {KEY_LEFT, -10, 0, 1}, {KEY_Q, -10, 0, 1}, {KEY_RIGHT, 10, 0, 2}, {KEY_D, 10, 0, 2},
    };
    for (const row& r : rows) {
        field world;
        world.player->history[HISTORY_NOW].deplacement.direction = 9;
        release_everything();
        key[r.key_code] = 1;
        open_gate();
        world.pass();
        EXPECT_EQ(world.player->mov_x, r.mov_x) << r.key_code;
        EXPECT_EQ(world.player->mov_y, r.mov_y) << r.key_code;
        EXPECT_EQ(world.player->pos_x, 400.0f + r.mov_x) << r.key_code;
        EXPECT_EQ(world.player->pos_y, 400.0f + r.mov_y) << r.key_code;
        EXPECT_EQ(world.facing(), r.facing) << r.key_code;
    }
}

TEST_F(player_rules, a_later_test_of_an_axis_decides_its_step_and_two_axes_step_diagonally)
{
    const int tree = tree_color(7);
    const int wall = makecol(254, 254, 254);
    struct row {
        const char* what;
        int keys;
        std::vector<disc> obstacles;
        float mov_x, mov_y;
        int facing; // 9: unchanged
    };
    const row rows[] = {
        {"up and down free: down", UP | DOWN, {}, 0, 10, 0},
        {"up free, down onto a tree: no step", UP | DOWN, {{400, 420, 5, tree}}, 0, 0, 9},
        {"up onto a tree, down free: down", UP | DOWN, {{400, 380, 5, tree}}, 0, 10, 0},
        {"left and right free: right", LEFT_KEY | RIGHT_KEY, {}, 10, 0, 2},
        {"left free, right at a wall: none", LEFT_KEY | RIGHT_KEY, {{420, 400, 5, wall}}, 0, 0, 9},
        {"up and right: diagonal, facing right", UP | RIGHT_KEY, {}, 10, -10, 2},
        {"down and left: diagonal, facing left", DOWN | LEFT_KEY, {}, -10, 10, 1},
        {"up into a wall, right free", UP | RIGHT_KEY, {{400, 380, 5, wall}}, 10, 0, 2},
        {"up free, right onto a tree", UP | RIGHT_KEY, {{420, 400, 5, tree}}, 0, -10, 3},
    };
    for (const row& r : rows) {
        field world;
        world.discs = r.obstacles;
        world.player->history[HISTORY_NOW].deplacement.direction = 9;
        hold(r.keys);
        open_gate();
        world.pass();
        EXPECT_EQ(world.player->mov_x, r.mov_x) << r.what;
        EXPECT_EQ(world.player->mov_y, r.mov_y) << r.what;
        EXPECT_EQ(world.player->pos_x, 400.0f + r.mov_x) << r.what;
        EXPECT_EQ(world.player->pos_y, 400.0f + r.mov_y) << r.what;
        EXPECT_EQ(world.facing(), r.facing) << r.what;
    }
}

TEST_F(player_rules, a_sideways_probe_stays_on_his_row_when_he_also_steps_up_or_down)
{
    // One tree pixel: on the outline of the sideways probe centred on his own
    // row, or on that of a probe centred on the row he steps to, and on no
    // outline of the vertical probe. From (400, 400) at speed 10.
    struct row {
        const char* what;
        int keys;
        int x, y;
        float mov_x, mov_y;
        int64_t sideways_found;
    };
    const row rows[] = {
        {"up and right, the pixel right of his row", UP | RIGHT_KEY, 420, 400, 0, -10, TREE},
        {"up and right, the pixel above the stepped row", UP | RIGHT_KEY, 410, 380, 10, -10,
         NOT_SET},
        {"down and left, the pixel left of his row", DOWN | LEFT_KEY, 380, 400, 0, 10, TREE},
        {"down and left, the pixel below the stepped row", DOWN | LEFT_KEY, 390, 420, -10, 10,
         NOT_SET},
    };
    for (const row& r : rows) {
        field world;
        world.put(r.x, r.y, 0, tree_color(4));
        hold(r.keys);
        open_gate();
        world.pass();
        EXPECT_EQ(world.player->mov_x, r.mov_x) << r.what;
        EXPECT_EQ(world.player->mov_y, r.mov_y) << r.what;
        const t_test& sideways =
            (r.keys & RIGHT_KEY) != 0 ? world.player->test.right : world.player->test.left;
        EXPECT_EQ(sideways.type, r.sideways_found) << r.what;
    }
}

TEST_F(player_rules, the_earlier_test_of_an_axis_keeps_its_finding)
{
    field world;
    world.put(400, 380, 5, tree_color(12));
    hold(UP | DOWN);
    open_gate();
    world.pass();
    EXPECT_EQ(world.player->test.up.type, TREE);
    EXPECT_EQ(world.player->test.up.nb, 12);
    EXPECT_EQ(world.player->test.down.type, NOT_SET);
    EXPECT_EQ(world.player->test.left.type, NOT_SET);
    EXPECT_EQ(world.player->mov_y, 10.0f);
}

TEST_F(player_rules, monsters_and_shots_never_stop_him_and_the_last_object_met_decides)
{
    struct row {
        const char* what;
        int bottom;   // at the bottom point of the up probe's outline, met first
        int diagonal; // at its upper-left diagonal point, met last
        int64_t found;
        float mov_y;
    };
    // The up probe is centred on (400, 390): bottom (400, 400), diagonal (393, 383).
    const row rows[] = {
        {"a monster alone", 0, monster_color(3), MONSTER, -10},
        {"a shot alone", 0, shot_color(4), SHOT, -10},
        {"a tree met before a monster", tree_color(5), monster_color(3), MONSTER, -10},
        {"a monster met before a tree", monster_color(3), tree_color(5), TREE, 0},
        {"a wall met before a shot", makecol(254, 254, 254), shot_color(4), SHOT, -10},
        // White, his own colour, is nothing to his probes.
        {"white alone", 0, makecol(255, 255, 255), NOT_SET, -10},
        {"a tree met before white", tree_color(5), makecol(255, 255, 255), TREE, 0},
    };
    for (const row& r : rows) {
        field world;
        if (r.bottom != 0)
            world.put(400, 400, 0, r.bottom);
        world.put(393, 383, 0, r.diagonal);
        hold(UP);
        open_gate();
        world.pass();
        EXPECT_EQ(world.player->test.up.type, r.found) << r.what;
        EXPECT_EQ(world.player->mov_y, r.mov_y) << r.what;
    }
}

TEST_F(player_rules, a_step_must_end_inside_the_allowed_area_of_the_map)
{
    // On a 400 x 300 map the feet point may stand on 50 <= x <= 350 and
    // 137 <= y <= 300, bounds included, whatever the probe finds.
    struct row {
        const char* what;
        int keys;
        float x, y;
        float speed;
        bool taken;
    };
    const row rows[] = {
        {"left onto x 50", LEFT_KEY, 60, 200, 10, true},
        {"left onto x 49", LEFT_KEY, 59, 200, 10, false},
        {"left onto x 49.5", LEFT_KEY, 59.5f, 200, 10, false},
        {"right onto x 350", RIGHT_KEY, 340, 200, 10, true},
        {"right onto x 351", RIGHT_KEY, 341, 200, 10, false},
        {"up onto y 137", UP, 70, 147, 10, true},
        {"up onto y 136", UP, 70, 146, 10, false},
        {"down onto y 300, the map's height", DOWN, 70, 290, 10, true},
        {"down onto y 301", DOWN, 70, 291, 10, false},
        // Sums taken in single precision: 126.99999237 + 10 rounds to 137
        // exactly, and 29.999998 + 20 to 50 exactly, so both steps are taken.
        {"down onto y 137 in single precision", DOWN, 70, 126.99999237060547f, 10, true},
        {"right onto x 50 in single precision", RIGHT_KEY, 29.999998092651367f, 200, 20, true},
    };
    for (const row& r : rows) {
        field world(400, 300);
        world.player->pos_x = r.x;
        world.player->pos_y = r.y;
        world.player->speed = r.speed;
        hold(r.keys);
        open_gate();
        world.pass();
        const bool vertical = (r.keys & (UP | DOWN)) != 0;
        const float step = vertical ? world.player->mov_y : world.player->mov_x;
        const t_test& result = r.keys == UP         ? world.player->test.up
                               : r.keys == DOWN     ? world.player->test.down
                               : r.keys == LEFT_KEY ? world.player->test.left
                                                    : world.player->test.right;
        EXPECT_EQ(step != 0, r.taken) << r.what;
        EXPECT_EQ(result.type, r.taken ? NOT_SET : OUTSCREEN) << r.what;
    }
}

TEST_F(player_rules, out_of_bounds_replaces_the_kind_the_probe_found)
{
    field world(400, 300);
    world.player->pos_x = 59;
    world.player->pos_y = 200;
    world.put(49, 190, 0, monster_color(6)); // top point of the left probe's outline
    hold(LEFT_KEY);
    open_gate();
    world.pass();
    EXPECT_EQ(world.player->test.left.type, OUTSCREEN);
    EXPECT_EQ(world.player->test.left.nb, 6); // only the kind is replaced
    EXPECT_EQ(world.player->mov_x, 0.0f);
}

TEST_F(player_rules, a_negative_speed_reverses_the_keys_and_a_zero_speed_stands_still)
{
    // A tree pixel 13 below the feet point lies on the outline of a probe
    // centred 3 below him, and on no probe centred above him.
    struct row {
        const char* what;
        float speed;
        int keys;
        bool tree_below;
        float mov_x, mov_y;
        int facing; // 9: unchanged
    };
    const row rows[] = {
        {"speed -3, up: 3 down", -3, UP, false, 0, 3, 0},
        {"speed -3, up: the probe below meets the tree", -3, UP, true, 0, 0, 9},
        {"speed 3, up: 3 up past the tree below", 3, UP, true, 0, -3, 3},
        {"speed -3, right: 3 left", -3, RIGHT_KEY, false, -3, 0, 1},
        {"speed 0, every key", 0, UP | DOWN | LEFT_KEY | RIGHT_KEY, false, 0, 0, 9},
    };
    for (const row& r : rows) {
        field world;
        world.environment->clock = 4;
        world.player->clock = 1;
        world.player->speed = r.speed;
        world.player->history[HISTORY_NOW].deplacement.direction = 9;
        if (r.tree_below)
            world.put(400, 413, 0, tree_color(1));
        hold(r.keys);
        open_gate();
        world.pass();
        EXPECT_EQ(world.player->mov_x, r.mov_x) << r.what;
        EXPECT_EQ(world.player->mov_y, r.mov_y) << r.what;
        EXPECT_EQ(world.facing(), r.facing) << r.what;
        // Moving at clock 5 takes walk frame 1 to 2; standing sets it to 0.
        const bool moved = r.mov_x != 0 || r.mov_y != 0;
        EXPECT_EQ(world.player->clock, moved ? 2 : 0) << r.what;
    }
}

TEST_F(player_rules, the_walk_frame_advances_every_fifth_clock_and_falls_to_0_when_he_stops)
{
    field world(2400, 800);
    world.player->pos_x = 2000;
    hold(LEFT_KEY);
    open_gate(); // nothing takes the character out: the gate stays open
    for (int clock = 1; clock <= 21; clock++) {
        world.pass();
        ASSERT_EQ(world.environment->clock, (uint64_t)clock);
        const int expected = clock < 5 ? 0 : clock < 10 ? 1 : clock < 15 ? 2 : clock < 20 ? 3 : 0;
        EXPECT_EQ(world.player->clock, expected) << "clock " << clock;
        EXPECT_EQ(world.sheet(), WALKING_SHEET);
    }
    // Walk frame 1 at clock 26; a frame without a step at clock 27 ends it.
    for (int clock = 22; clock <= 26; clock++)
        world.pass();
    ASSERT_EQ(world.player->clock, 1);
    hold(NO_KEY);
    world.pass();
    EXPECT_EQ(world.player->clock, 0);
    EXPECT_EQ(world.facing(), 1);
}

TEST_F(player_rules, the_walk_frame_reads_the_whole_64_bit_clock_past_2_to_the_32)
{
    // 2^32 leaves 1 modulo 5: a clock of 2^32 + 4 advances the walk frame
    // and 2^32 + 5 does not, the opposite of their low 32 bits.
    const uint64_t wrap = uint64_t{1} << 32;
    struct row {
        uint64_t clock; // after the frame reset
        int walk_frame;
    };
    const row rows[] = {{wrap + 4, 2}, {wrap + 5, 1}};
    for (const row& r : rows) {
        field world(2400, 800);
        world.player->pos_x = 2000;
        world.environment->clock = r.clock - 1;
        world.player->clock = 1;
        hold(LEFT_KEY);
        open_gate();
        world.pass();
        ASSERT_EQ(world.environment->clock, r.clock);
        EXPECT_EQ(world.player->clock, r.walk_frame) << r.clock;
        release_everything();
    }
}

TEST_F(player_rules, the_contact_probe_lies_one_horizontal_step_beyond_the_new_feet_point)
{
    // The player starts on (400, 400) at speed 10; `dx` places one monster
    // pixel on the contact probe's possible outlines, relative to his new
    // feet point.
    struct row {
        const char* what;
        int keys;
        int dx, dy;
        bool hurt;
    };
    const row rows[] = {
        {"moving right: the outline's right point 20 ahead", RIGHT_KEY, 20, 0, true},
        {"moving right: the feet point's own left point", RIGHT_KEY, -10, 0, false},
        {"moving right: the outline's left point on the feet point", RIGHT_KEY, 0, 0, true},
        {"moving left: the outline's left point 20 behind", LEFT_KEY, -20, 0, true},
        {"moving left: the feet point's own right point", LEFT_KEY, 10, 0, false},
        {"moving up: on the new feet point", UP, 0, 10, true},
        {"moving up: around the old feet point", UP, 0, 20, false},
        {"standing: on the feet point", NO_KEY, -10, 0, true},
    };
    for (const row& r : rows) {
        field world;
        const float new_x = 400.0f + ((r.keys & RIGHT_KEY) ? 10 : (r.keys & LEFT_KEY) ? -10 : 0);
        const float new_y = 400.0f + ((r.keys & UP) ? -10 : 0);
        world.put((int)new_x + r.dx, (int)new_y + r.dy, 0, monster_color(2));
        hold(r.keys);
        open_gate();
        world.pass();
        ASSERT_EQ(world.player->pos_x, new_x) << r.what;
        ASSERT_EQ(world.player->pos_y, new_y) << r.what;
        EXPECT_EQ(world.player->health, r.hurt ? 97.0f : 100.0f) << r.what;
        EXPECT_EQ(world.player->test.center.type, r.hurt ? MONSTER : NONE) << r.what;
    }
}

TEST_F(player_rules, a_tree_against_him_surrounds_him_a_monster_hurts_him_and_nothing_else_acts)
{
    // From health 50 and counter 10, regeneration and decay give 51 and 9
    // before the contact acts.
    struct row {
        const char* what;
        int colour;
        float health;
        int surrounded;
    };
    const row rows[] = {
        {"a tree", tree_color(3), 51, 11},
        {"a monster", monster_color(3), 48, 9},
        {"a shot", shot_color(3), 51, 9},
        {"a wall", makecol(254, 254, 254), 51, 9},
        {"a forest marker", makecol(125, 125, 125), 51, 9},
    };
    for (const row& r : rows) {
        field world;
        world.player->health = 50;
        world.player->surrounded = 10;
        world.put(400, 410, 0, r.colour); // the contact probe's bottom point
        world.pass();
        EXPECT_EQ(world.player->health, r.health) << r.what;
        EXPECT_EQ(world.player->surrounded, r.surrounded) << r.what;
    }
}

TEST_F(player_rules, the_contact_probe_starts_each_pass_from_nothing)
{
    field world;
    world.player->test.center = {TREE, 9};
    world.pass();
    EXPECT_EQ(world.player->test.center.type, NONE);
    EXPECT_EQ(world.player->test.center.nb, 0);
    EXPECT_EQ(world.player->surrounded, 0);
}

TEST_F(player_rules, in_a_whole_pass_his_contact_probe_meets_a_monster_where_it_stepped_to)
{
    // He stands on (400, 400), so his contact probe's rightmost point is
    // (410, 400). A monster centred on x 421 keeps its disc to x 411 and
    // above: only after its step toward him (1 or 2 px, both speeds) does its
    // disc reach that point. A monster painted where it stood, or before its
    // step, never touches him.
    for (float speed : {1.0f, 2.0f}) {
        field world;
        world.environment->screen_scrolling_type = 0;
        world.monster[0] = new_monster(421, 400, 1, world.type);
        world.monster[0]->speed = speed;
        world.environment->current_number.monster = 1;

        // The old disc alone stays off his probe.
        BITMAP* map = world.environment->map;
        circlefill(map, 421, 400, MONSTER_RADIUS, monster_color(0));
        t_test alone = {NONE, 0};
        extend_do_circle(map, 400, 400, 10, &alone);
        ASSERT_EQ(alone.type, NONE) << speed;

        play_rules(world.environment);
        ASSERT_NE(world.monster[0], nullptr) << speed;
        ASSERT_EQ(world.monster[0]->pos_x, 421.0f - speed) << speed;
        ASSERT_EQ(world.player->pos_x, 400.0f) << speed;
        EXPECT_EQ(world.player->test.center.type, MONSTER) << speed;
        EXPECT_EQ(world.player->health, 97.0f) << speed;
    }
}

TEST_F(player_rules, a_monster_against_him_every_frame_loses_the_game_in_the_50th)
{
    field world;
    world.put(400, 400, 10, monster_color(0));
    std::vector<float> health;
    int lost_in = 0;
    for (int frame = 1; frame <= 60 && lost_in == 0; frame++) {
        world.pass();
        health.push_back(world.player->health);
        if (world.environment->action.lose != 0)
            lost_in = frame;
    }
    EXPECT_EQ(lost_in, 50);
    ASSERT_GE(health.size(), 3u);
    EXPECT_EQ(health[0], 97.0f);
    EXPECT_EQ(health[1], 95.0f);
    EXPECT_EQ(health[2], 93.0f);
    EXPECT_EQ(health.back(), -1.0f);
    EXPECT_EQ(world.player->surrounded, 0);
}

TEST_F(player_rules, a_tree_against_him_every_frame_loses_the_game_in_the_99th)
{
    field world;
    world.put(410, 400, 16, tree_color(0));
    std::vector<int> counter;
    int lost_in = 0;
    for (int frame = 1; frame <= 120 && lost_in == 0; frame++) {
        world.pass();
        counter.push_back(world.player->surrounded);
        if (world.environment->action.lose != 0)
            lost_in = frame;
    }
    EXPECT_EQ(lost_in, 99);
    ASSERT_GE(counter.size(), 3u);
    EXPECT_EQ(counter[0], 2);
    EXPECT_EQ(counter[1], 3);
    EXPECT_EQ(counter[2], 4);
    EXPECT_EQ(counter.back(), 100);
    EXPECT_EQ(world.player->health, 100.0f);
}

TEST_F(player_rules, without_contact_health_regains_to_100_and_the_counter_falls_to_0)
{
    struct row {
        float health;
        int surrounded;
        float health_after_5;
        int surrounded_after_5;
    };
    const row rows[] = {
        {95, 3, 100, 0},
        {97, 10, 100, 5},
        {100, 0, 100, 0},
        // Whole values are what play gives; a fraction below 100 still gains 1.
        {99.5f, 1, 100.5f, 0},
        {-20, 200, -15, 195},
    };
    for (const row& r : rows) {
        field world;
        world.player->health = r.health;
        world.player->surrounded = r.surrounded;
        for (int frame = 0; frame < 5; frame++)
            world.pass();
        EXPECT_EQ(world.player->health, r.health_after_5) << r.health;
        EXPECT_EQ(world.player->surrounded, r.surrounded_after_5) << r.surrounded;
    }
}

TEST_F(player_rules, the_lose_request_comes_at_health_0_or_a_counter_of_100)
{
    struct row {
        const char* what;
        float health;
        int surrounded;
        int contact; // colour under him, 0 for none
        bool lose;
    };
    const row rows[] = {
        {"health -1 regains to 0", -1, 0, 0, true},
        {"health 0 regains to 1", 0, 0, 0, false},
        {"health 2, a monster: 0", 2, 0, monster_color(1), true},
        {"health 3, a monster: 1", 3, 0, monster_color(1), false},
        {"counter 101 falls to 100", 100, 101, 0, true},
        {"counter 100 falls to 99", 100, 100, 0, false},
        {"counter 99, a tree: 100", 100, 99, tree_color(1), true},
        {"counter 98, a tree: 99", 100, 98, tree_color(1), false},
    };
    for (const row& r : rows) {
        field world;
        world.player->health = r.health;
        world.player->surrounded = r.surrounded;
        if (r.contact != 0)
            world.put(400, 400, 10, r.contact);
        world.pass();
        EXPECT_EQ(world.environment->action.lose, r.lose ? 1 : 0) << r.what;
        EXPECT_EQ(world.environment->action.win, 0) << r.what;
    }
}

TEST_F(player_rules, the_goal_zone_wins_strictly_inside_its_bounds_on_level_1_only)
{
    struct row {
        float x, y;
        int level;
        bool win;
    };
    const row rows[] = {
        {1150, 500, 1, true},    {1100, 500, 1, false},   {1100.5f, 500, 1, true},
        {1200, 500, 1, false},   {1199.9f, 500, 1, true}, {1150, 440, 1, false},
        {1150, 440.5f, 1, true}, {1150, 710, 1, false},   {1150, 709.9f, 1, true},
        {1150, 500, 2, false},   {1150, 500, 0, false},
    };
    for (const row& r : rows) {
        field world;
        world.level->number = r.level;
        world.player->pos_x = r.x;
        world.player->pos_y = r.y;
        world.pass();
        EXPECT_EQ(world.environment->action.win, r.win ? 1 : 0)
            << r.x << ", " << r.y << " on level " << r.level;
    }
}

TEST_F(player_rules, the_goal_zone_counts_his_position_after_this_frame_s_step)
{
    struct row {
        int keys;
        float x;
        bool win;
    };
    const row rows[] = {{LEFT_KEY, 1205, true}, {LEFT_KEY, 1110, false}, {NO_KEY, 1205, false}};
    for (const row& r : rows) {
        field world;
        world.player->pos_x = r.x;
        world.player->pos_y = 500;
        hold(r.keys);
        open_gate();
        world.pass();
        EXPECT_EQ(world.environment->action.win, r.win ? 1 : 0) << r.x;
    }
}

TEST_F(player_rules, losing_and_winning_in_one_frame_raise_both_requests)
{
    field world;
    world.player->pos_x = 1150;
    world.player->pos_y = 500;
    world.player->health = 2;
    world.put(1150, 500, 10, monster_color(4));
    world.pass();
    EXPECT_EQ(world.player->health, 0.0f);
    EXPECT_EQ(world.environment->action.lose, 1);
    EXPECT_EQ(world.environment->action.win, 1);

    // Once raised, neither request is cleared by a later frame.
    world.discs.clear();
    world.player->pos_x = 400;
    world.pass();
    EXPECT_EQ(world.environment->action.lose, 1);
    EXPECT_EQ(world.environment->action.win, 1);
}

TEST_F(player_rules, his_white_disc_of_radius_10_is_painted_on_his_new_truncated_feet_point)
{
    field world;
    world.player->pos_x = 100.9f;
    world.player->pos_y = 200.7f;
    hold(DOWN);
    open_gate();
    world.pass();
    ASSERT_EQ(world.player->pos_y, 200.7f + 10.0f);
    ASSERT_EQ((int)world.player->pos_y, 210);
    BITMAP* map = world.environment->map;
    const rgb white = {255, 255, 255};
    const rgb black = {0, 0, 0};
    struct row {
        int x, y;
        bool inside;
    };
    const row rows[] = {
        {100, 210, true},  {110, 210, true}, {111, 210, false}, {90, 210, true},
        {89, 210, false},  {100, 220, true}, {100, 221, false}, {100, 200, true},
        {100, 199, false}, {107, 217, true}, {108, 218, false},
    };
    for (const row& r : rows)
        EXPECT_EQ(pixel_rgb(map, r.x, r.y), r.inside ? white : black) << r.x << ", " << r.y;
}

} // namespace
