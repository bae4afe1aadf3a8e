// The control keys and the fire button: the key-buffer gate, Escape, the
// debug keys, and firing toward the pointer.
#include <vector>

#include <gtest/gtest.h>

#include "allegro_fixture.h"
#include "environment.h"
#include "game.h"
#include "player.h"
#include "shot.h"

namespace {

// These are the only keys the fixture clears. A test that holds any other key, such as KEY_RIGHT,
// releases it itself.
const int input_keys[] = {KEY_ESC, KEY_5_PAD, KEY_PLUS_PAD, KEY_MINUS_PAD};

// Every test starts and ends with no key held, an empty key buffer, no
// button held and the pointer at the screen's corner.
class keys : public ::testing::Test {
  protected:
    // The key array, buttons, pointer and key buffer are globals, so they are reset both before
    // and after each test.
    void SetUp() override { release_everything(); }
    void TearDown() override { release_everything(); }
    static void release_everything()
    {
        for (int k : input_keys)
            key[k] = 0;
        mouse_b = 0;
        mouse_x = 0;
        mouse_y = 0;
        clear_keybuf();
    }
    // The scancode goes in the high byte and the character in the low byte, which leaves exactly
    // one character in the key buffer and opens the gate.
    static void type_a_character() { simulate_keypress(KEY_A << 8 | 'a'); }
};

// A map wide enough for the missile zone and beyond, the camera away from
// the corner, both shot pictures in the image table.
struct firing_range : test_world {
    firing_range() : test_world(1100, 900, 16, 16)
    {
        // getkeys takes a shot's picture from these two slots, which the missile test compares
        // against.
        type[MISSILE] = create_bitmap(8, 4);
        type[BULLET] = create_bitmap(4, 2);
        // The camera is off the corner, so the pointer's screen position differs from its map
        // position.
        environment->view_pos_x = 600;
        environment->view_pos_y = 400;
        stand_at(1000, 700);
    }
    void stand_at(float x, float y)
    {
        player->pos_x = x;
        player->pos_y = y;
        // As the player's update leaves him: facing left, walking sheet.
        player->history[HISTORY_NOW].deplacement.direction = 1;
        player->history[HISTORY_NOW].action.type = WALKING_SHEET;
    }
    // Puts the pointer on map point (x, y) through the camera.
    void point_at(int x, int y)
    {
        // The pointer is in screen coordinates. For example, map point (900, 700) with the camera
        // at (600, 400) gives a pointer at (300, 300).
        mouse_x = x - environment->view_pos_x;
        mouse_y = y - environment->view_pos_y;
    }
    int facing() const { return player->history[HISTORY_NOW].deplacement.direction; }
    int sheet() const { return player->history[HISTORY_NOW].action.type; }
    int live() const { return environment->current_number.shot; }
};

TEST_F(keys, the_side_of_the_pointer_sets_the_facing_and_the_firing_point)
{
    struct row {
        const char* where;
        float feet_x;         // the player's x; his y is 700
        int dx, dy;           // the pointer's map position less (1000, 700)
        int facing;           // 0 down, 1 left, 2 right, 3 up
        float fire_x, fire_y; // the firing point less the feet point
    };
    // The firing point depends on the facing: down is (+10, -50), left is (-30, -97), right is
    // (+30, -97) and up is (-20, -130). When |dx| equals |dy| the vertical side wins, and a
    // pointer on the feet point counts as up.
    const row rows[] = {
        {"on the feet point", 1000, 0, 0, 3, -20, -130},
        {"50 right, 50 below: a tie goes down", 1000, 50, 50, 0, 10, -50},
        {"50 right, 50 above: a tie goes up", 1000, 50, -50, 3, -20, -130},
        {"50 left, 50 below", 1000, -50, 50, 0, 10, -50},
        {"40 right, 39 above", 1000, 40, -39, 2, 30, -97},
        {"40 left, 39 below", 1000, -40, 39, 1, -30, -97},
        {"1 right, level", 1000, 1, 0, 2, 30, -97},
        {"1 left, level", 1000, -1, 0, 1, -30, -97},
        {"1 below", 1000, 0, 1, 0, 10, -50},
        // Offsets are truncated toward zero before they are compared:
        // 40.5 right reads 40, a tie with 40 above; 40.5 left reads -40.
        {"40.5 right, 40 above", 999.5f, 40, -40, 3, -20, -130},
        {"40.5 left, 40 below", 1000.5f, -40, 40, 0, 10, -50},
    };
    for (const row& r : rows) {
        // Each row gets a fresh world, since firing changes the facing, the sheet and the shot
        // table.
        firing_range world;
        world.stand_at(r.feet_x, 700);
        world.point_at(1000 + r.dx, 700 + r.dy);
        mouse_b = 1;
        getkeys(world.environment);

        EXPECT_EQ(world.facing(), r.facing) << r.where;
        EXPECT_EQ(world.sheet(), SHOOTING_SHEET) << r.where;
        EXPECT_EQ(world.live(), 1) << r.where;
        ASSERT_NE(world.shot[0], nullptr) << r.where;
        EXPECT_EQ(world.shot[0]->type, BULLET) << r.where;
        // Exact float equality holds because every offset is a whole number.
        EXPECT_EQ(world.shot[0]->pos_x, r.feet_x + r.fire_x) << r.where;
        EXPECT_EQ(world.shot[0]->pos_y, 700.0f + r.fire_y) << r.where;
    }
}

TEST_F(keys, in_a_whole_pass_the_button_fires_from_where_his_step_took_him_and_turns_him_last)
{
    firing_range world;
    // Keeping the camera still means the pointer set before the step still lands on map point
    // (900, 700) after it.
    world.environment->screen_scrolling_type = 0; // the camera stays put
    world.point_at(900, 700);
    // This opens the key-buffer gate for the pass.
    type_a_character();
    key[KEY_RIGHT] = 1;
    mouse_b = 1;
    play_rules(world.environment);
    key[KEY_RIGHT] = 0;

    // One step of speed 10 to the right moves him from 1000 to 1010. The shot then leaves from the
    // left firing point, (1010 - 30, 700 - 97).
    ASSERT_EQ(world.player->pos_x, 1010.0f);
    ASSERT_NE(world.shot[0], nullptr);
    EXPECT_EQ(world.shot[0]->pos_x, 1010.0f - 30);
    EXPECT_EQ(world.shot[0]->pos_y, 700.0f - 97);
    // The pointer lies left: firing turns him after his step to the right.
    EXPECT_EQ(world.facing(), 1);
    EXPECT_EQ(world.sheet(), SHOOTING_SHEET);

    mouse_b = 0;
    play_rules(world.environment);
    // Without the button the next pass puts the walking sheet back, and the one live shot stays
    // the only one.
    EXPECT_EQ(world.sheet(), WALKING_SHEET);
    EXPECT_EQ(world.live(), 1);
}

TEST_F(keys, a_shot_is_aimed_from_its_firing_point_so_one_60_px_above_the_feet_flies_down)
{
    firing_range world;
    // dx is 0 and dy is -60, so he faces up and fires from (980, 570). The pointer lies below and
    // to the right of that point, so both components of the motion are positive.
    world.point_at(1000, 640);
    mouse_b = 1;
    getkeys(world.environment);

    ASSERT_NE(world.shot[0], nullptr);
    EXPECT_EQ(world.facing(), 3);
    // From (980, 570) to the pointer at (1000, 640).
    EXPECT_GT(world.shot[0]->mov_y, 0.0f);
    EXPECT_GT(world.shot[0]->mov_x, 0.0f);
}

TEST_F(keys, a_missile_is_fired_only_strictly_inside_the_missile_zone)
{
    struct row {
        float x, y;
        int kind;
    };
    // The zone is open: x must lie strictly between 170 and 510 and y strictly between 490 and
    // 813. So 170 and 814 fire bullets, 171 fires a missile, and 170.5 passes the strict test as a
    // float.
    const row rows[] = {
        {170, 600, BULLET}, {510, 600, BULLET},  {300, 490, BULLET},
        {300, 813, BULLET}, {171, 491, MISSILE}, {509, 812, MISSILE},
        {169, 600, BULLET}, {300, 814, BULLET},  {170.5f, 600, MISSILE},
    };
    for (const row& r : rows) {
        firing_range world;
        world.stand_at(r.x, r.y);
        world.point_at(900, 900);
        mouse_b = 1;
        getkeys(world.environment);
        ASSERT_NE(world.shot[0], nullptr) << r.x << ", " << r.y;
        EXPECT_EQ(world.shot[0]->type, r.kind) << r.x << ", " << r.y;
        EXPECT_EQ(world.shot[0]->picture, world.type[r.kind]) << r.x << ", " << r.y;
    }
}

TEST_F(keys, the_left_button_fires_whatever_else_is_held_and_only_it)
{
    struct row {
        int buttons;
        bool fires;
    };
    // Only bit 0 of mouse_b fires, so 1, 3 and 5 fire whatever else is held. With the pointer to
    // the right, a shot turns him to 2, and no shot leaves him facing 1.
    const row rows[] = {{0, false}, {1, true}, {2, false}, {3, true}, {4, false}, {5, true}};
    for (const row& r : rows) {
        firing_range world;
        world.point_at(1300, 700);
        mouse_b = r.buttons;
        getkeys(world.environment);
        EXPECT_EQ(world.shot[0] != nullptr, r.fires) << r.buttons;
        EXPECT_EQ(world.live(), r.fires ? 1 : 0) << r.buttons;
        EXPECT_EQ(world.facing(), r.fires ? 2 : 1) << r.buttons;
        EXPECT_EQ(world.sheet(), r.fires ? SHOOTING_SHEET : WALKING_SHEET) << r.buttons;
    }
}

TEST_F(keys, each_held_frame_fires_one_shot_into_the_lowest_free_slot)
{
    firing_range world;
    t_shot* kept[2];
    for (int slot : {0, 1, 3}) {
        world.point_at(0, 0);
        world.shot[slot] = new_shot(10, 10, BULLET, world.environment);
        // The test writes the table directly, so it keeps the live count in step by hand.
        world.environment->current_number.shot++;
    }
    kept[0] = world.shot[0];
    kept[1] = world.shot[3];
    // The pointer lies straight below, so he faces down and each shot leaves from x 1000 + 10.
    world.point_at(1000, 1000);
    mouse_b = 1;
    for (int frame = 0; frame < 3; frame++)
        getkeys(world.environment);

    // The three shots made here plus the three fired, one per frame into slots 2, 4 and 5.
    EXPECT_EQ(world.live(), 6);
    EXPECT_EQ(world.shot[0], kept[0]);
    EXPECT_EQ(world.shot[3], kept[1]);
    for (int slot : {2, 4, 5}) {
        ASSERT_NE(world.shot[slot], nullptr) << slot;
        EXPECT_EQ(world.shot[slot]->pos_x, 1010.0f) << slot;
    }
    EXPECT_NE(world.shot[2], world.shot[4]);
    EXPECT_NE(world.shot[4], world.shot[5]);
    EXPECT_EQ(world.shot[6], nullptr);

    // A slot that the shot update empties is taken again first.
    delete world.shot[1];
    world.shot[1] = nullptr;
    world.environment->current_number.shot--;
    getkeys(world.environment);
    EXPECT_NE(world.shot[1], nullptr);
    EXPECT_EQ(world.shot[6], nullptr);
    EXPECT_EQ(world.live(), 6);
}

TEST_F(keys, with_every_shot_slot_live_the_button_fires_nothing)
{
    firing_range world;
    // A table of exactly 1000 slots on the heap, so a write past it shows.
    std::vector<t_shot*> shots(ACTOR_SLOTS);
    world.point_at(0, 0);
    for (t_shot*& slot : shots)
        slot = new_shot(10, 10, BULLET, world.environment);
    const std::vector<t_shot*> before = shots;
    world.environment->shot = shots.data();
    world.environment->current_number.shot = ACTOR_SLOTS;

    world.point_at(1300, 700);
    mouse_b = 1;
    getkeys(world.environment);

    EXPECT_EQ(shots, before);
    EXPECT_EQ(world.live(), ACTOR_SLOTS);
    // With no free slot nothing fires, and he is not turned either: turning comes only with a
    // shot.
    EXPECT_EQ(world.facing(), 1);
    EXPECT_EQ(world.sheet(), WALKING_SHEET);
    for (t_shot* slot : shots)
        delete slot;
    world.environment->shot = world.shot;
}

TEST_F(keys, keypad_5_switches_the_debug_view_and_empties_the_key_buffer)
{
    firing_range world;
    // Starting from 1, the view goes 1 to 0, 0 to -1, -1 to 0. Zero becomes -1 and any other value
    // becomes 0, as 7 shows below.
    const int expected[] = {0, -1, 0};
    for (int value : expected) {
        type_a_character();
        key[KEY_5_PAD] = 1;
        getkeys(world.environment);
        key[KEY_5_PAD] = 0;
        EXPECT_EQ(world.environment->debug.plane_view, value);
        EXPECT_EQ(keypressed(), 0);
    }
    world.environment->debug.plane_view = 7;
    type_a_character();
    key[KEY_5_PAD] = 1;
    getkeys(world.environment);
    EXPECT_EQ(world.environment->debug.plane_view, 0);
}

TEST_F(keys, the_speed_keys_change_the_speed_by_one_behind_the_gate_and_the_debug_switch)
{
    struct row {
        const char* what;
        bool plus, minus;
        bool character; // the key buffer holds one
        int active;
        float speed_before, speed_after;
        bool buffer_emptied;
    };
    // The speed changes only when debugging is active and the buffer holds a character. Plus and
    // minus held together cancel, nothing stops the speed below zero, and the buffer is emptied
    // only when the gate opened.
    const row rows[] = {
        {"plus", true, false, true, 1, 10, 11, true},
        {"minus", false, true, true, 1, 10, 9, true},
        {"both", true, true, true, 1, 10, 10, true},
        {"minus below 0", false, true, true, 1, 0, -1, true},
        {"plus, debugging off", true, false, true, 0, 10, 10, false},
        {"plus, empty buffer", true, false, false, 1, 10, 10, false},
    };
    for (const row& r : rows) {
        firing_range world;
        world.player->speed = r.speed_before;
        world.environment->debug.active = r.active;
        clear_keybuf();
        if (r.character)
            type_a_character();
        key[KEY_PLUS_PAD] = r.plus ? 1 : 0;
        key[KEY_MINUS_PAD] = r.minus ? 1 : 0;
        getkeys(world.environment);

        EXPECT_EQ(world.player->speed, r.speed_after) << r.what;
        EXPECT_EQ(keypressed() == 0, r.buffer_emptied || !r.character) << r.what;
        // The speed keys touch neither the debug view nor the pause request.
        EXPECT_EQ(world.environment->debug.plane_view, 1) << r.what;
        EXPECT_EQ(world.environment->action.menu, 0) << r.what;
    }
}

TEST_F(keys, escape_raises_the_pause_request_only_while_the_buffer_holds_a_character)
{
    struct row {
        const char* what;
        bool character;
        int active;
        bool keypad_5;
        int menu;
        int plane_view;
    };
    // Escape needs only a character in the buffer, not active debugging. Held with keypad 5, both
    // take effect in one call.
    const row rows[] = {
        {"a character in the buffer", true, 1, false, 1, 1},
        {"an empty buffer", false, 1, false, 0, 1},
        {"debugging off", true, 0, false, 1, 1},
        {"with keypad 5", true, 1, true, 1, 0},
    };
    for (const row& r : rows) {
        firing_range world;
        clear_keybuf();
        if (r.character)
            type_a_character();
        world.environment->debug.active = r.active;
        key[KEY_ESC] = 1;
        key[KEY_5_PAD] = r.keypad_5 ? 1 : 0;
        getkeys(world.environment);
        EXPECT_EQ(world.environment->action.menu, r.menu) << r.what;
        EXPECT_EQ(world.environment->debug.plane_view, r.plane_view) << r.what;
        EXPECT_EQ(world.player->speed, 10.0f) << r.what;
    }
}

TEST_F(keys, escape_leaves_its_character_so_a_held_escape_pauses_every_frame)
{
    firing_range world;
    type_a_character();
    key[KEY_ESC] = 1;
    for (int frame = 1; frame <= 3; frame++) {
        // init clears the pause request each frame, as the assertion that follows checks. Escape
        // leaves the buffer full, so the next getkeys raises the request again.
        init(world.environment);
        ASSERT_EQ(world.environment->action.menu, 0) << frame;
        getkeys(world.environment);
        EXPECT_EQ(world.environment->action.menu, 1) << frame;
        EXPECT_NE(keypressed(), 0) << frame;
    }
}

} // namespace
