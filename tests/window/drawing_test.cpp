// Drawing a frame: the scan of the camera window of the object map, the
// sprites it draws into the back buffer in the order it meets them, and the
// health and surround bars.
#include <cstdint>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "allegro_fixture.h"
#include "graphics.h"
#include "monster.h"
#include "shot.h"
#include "tree.h"

namespace {

constexpr double PI = 3.141592653589793;

const rgb backdrop = {0, 0, 40};
const rgb marker = {255, 128, 0}; // the top-left pixel of every picture and cell
const rgb tree_a = {0, 150, 0};   // 41 x 60
const rgb tree_b = {0, 100, 0};   // 81 x 60
const rgb shot_body = {0, 0, 200};
const rgb shot_tip = {200, 0, 0};
const rgb red = {255, 0, 0};
const rgb yellow = {255, 255, 0};

int colour(rgb c)
{
    return makecol(c.r, c.g, c.b);
}

rgb monster_cell(int column, int row)
{
    return {200, 5 + 10 * row, 10 + 40 * column};
}

rgb player_cell(int sheet, int frame, int facing)
{
    return {60 * sheet, 10 + 40 * frame, 10 + 40 * facing};
}

BITMAP* picture(int w, int h, rgb fill)
{
    BITMAP* bitmap = create_bitmap(w, h);
    clear_to_color(bitmap, colour(fill));
    putpixel(bitmap, 0, 0, colour(marker));
    return bitmap;
}

// A 1600 x 1200 map, black, seen through a camera at (100, 50), and a back
// buffer of one colour. Actors are entered in their tables and their discs
// painted by hand, as the updates of the pass would have left them. The
// player's health is negative so that no bar is drawn unless a test asks.
struct drawing_world : test_world {
    explicit drawing_world(int map_w = 1600, int map_h = 1200) : test_world(map_w, map_h)
    {
        std::memset(&displayed, 0, sizeof displayed);
        clear_to_color(environment->buffer, colour(backdrop));
        environment->view_pos_x = 100;
        environment->view_pos_y = 50;
        player->pos_x = 5000;
        player->pos_y = 5000;
        player->health = -1;

        type[1] = picture(41, 60, tree_a);
        type[2] = picture(81, 60, tree_b);
        type[11] = create_bitmap(96, 672);
        for (int row = 0; row < 16; row++)
            for (int column = 0; column < 3; column++)
                rectfill(type[11], 32 * column, 42 * row, 32 * column + 31, 42 * row + 41,
                         colour(monster_cell(column, row)));
        putpixel(type[11], 0, 0, colour(marker));
        type[MISSILE] = create_bitmap(21, 21);
        clear_to_color(type[MISSILE], colour(shot_body));
        rectfill(type[MISSILE], 8, 0, 12, 4, colour(shot_tip));
        for (int sheet = WALKING_SHEET; sheet <= SHOOTING_SHEET; sheet++)
            for (int facing = 0; facing < 4; facing++)
                for (int frame = 0; frame < 4; frame++)
                    rectfill(player->picture[sheet], 100 * frame, 137 * facing, 100 * frame + 99,
                             137 * facing + 136, colour(player_cell(sheet, frame, facing)));
        putpixel(player->picture[WALKING_SHEET], 0, 0, colour(marker));
    }
    t_tree* plant(int slot, float x, float y, int picture_slot = 1)
    {
        tree[slot] = new_tree(x, y, picture_slot, type);
        circlefill(environment->map, (int)x, (int)y, TREE_RADIUS, tree_color(slot));
        return tree[slot];
    }
    t_monster* release(int slot, float x, float y, uint64_t clock = 0, int state = MOVING,
                       int facing = BOTTOM)
    {
        monster[slot] = new_monster(x, y, 1, type);
        monster[slot]->clock = clock;
        monster[slot]->history[HISTORY_NOW].action.type = state;
        monster[slot]->history[HISTORY_NOW].action.direction = facing;
        circlefill(environment->map, (int)x, (int)y, MONSTER_RADIUS, monster_color(slot));
        return monster[slot];
    }
    t_shot* fire(int slot, float x, float y, float mov_y, double angle)
    {
        shot[slot] = new t_shot();
        shot[slot]->type = MISSILE;
        shot[slot]->pos_x = x;
        shot[slot]->pos_y = y;
        shot[slot]->mov_y = mov_y;
        shot[slot]->angle = angle;
        shot[slot]->picture = type[MISSILE];
        circlefill(environment->map, (int)x, (int)y, SHOT_RADIUS, shot_color(slot));
        return shot[slot];
    }
    // The player as his update leaves him: at (x, y) with his white disc.
    void show_player(float x, float y, int sheet = WALKING_SHEET, int frame = 0, int facing = 0)
    {
        player->pos_x = x;
        player->pos_y = y;
        player->clock = frame;
        player->history[HISTORY_NOW].action.type = sheet;
        player->history[HISTORY_NOW].deplacement.direction = facing;
        circlefill(environment->map, (int)x, (int)y, 10, makecol(255, 255, 255));
    }
    void draw() { display_bitmap_from_map(environment, &displayed); }
    rgb at(int x, int y) { return pixel_rgb(environment->buffer, x, y); }
};

TEST(drawing, an_actor_is_drawn_once_at_its_first_row_and_a_later_row_covers_it)
{
    drawing_world world;
    // The shot's disc begins on map row 290, the tree's on row 295 but further left.
    world.fire(4, 430, 300, -1, PI / 2); // straight up: not turned
    world.plant(2, 400, 311, 2);
    world.draw();

    // Shot picture: buffer columns 330 to 350, rows 250 to 270; tree picture:
    // columns 260 to 340, rows 227 to 286. The tree came later and covers the shot.
    EXPECT_EQ(world.at(335, 260), tree_b);
    EXPECT_EQ(world.at(345, 260), shot_body);
    EXPECT_EQ(world.displayed.shot[4], 1);
    EXPECT_EQ(world.displayed.tree[2], 1);
}

TEST(drawing, of_two_actors_first_met_on_one_row_the_left_one_is_drawn_first)
{
    struct row {
        int left_slot, right_slot;
        int left_picture, right_picture;
        rgb on_top;
    };
    const row rows[] = {{3, 8, 1, 2, tree_b}, {8, 3, 2, 1, tree_a}};
    for (const row& r : rows) {
        drawing_world world;
        world.plant(r.left_slot, 400, 400, r.left_picture);
        world.plant(r.right_slot, 436, 400, r.right_picture);
        world.draw();
        // Both pictures cover buffer column 318 on row 340.
        EXPECT_EQ(world.at(318, 340), r.on_top) << r.left_slot;
    }
}

TEST(drawing, an_actor_is_drawn_only_while_a_pixel_of_its_disc_shows_in_the_window)
{
    struct row {
        const char* what;
        std::function<void(drawing_world&)> set_up;
        int x, y; // a buffer point its sprite would cover
        rgb expected;
    };
    const row rows[] = {
        {"a tree whose disc begins on the window's last row",
         [](drawing_world& w) { w.plant(0, 400, 665); }, 300, 595, tree_a},
        {"a tree whose disc lies just below the window",
         [](drawing_world& w) { w.plant(0, 400, 666); }, 300, 595, backdrop},
        {"a tree whose disc ends on the window's first row",
         [](drawing_world& w) { w.plant(0, 400, 34); }, 300, 5, tree_a},
        {"a tree whose disc has left the window at the top",
         [](drawing_world& w) { w.plant(0, 400, 33); }, 300, 5, backdrop},
        {"a tree whose disc begins on the window's last column",
         [](drawing_world& w) { w.plant(0, 915, 300); }, 797, 250, tree_a},
        {"a tree whose disc lies just right of the window",
         [](drawing_world& w) { w.plant(0, 916, 300); }, 797, 250, backdrop},
        {"a monster whose disc ends on the window's first column",
         [](drawing_world& w) { w.release(0, 90, 300); }, 1, 250, monster_cell(0, 0)},
        {"a monster whose disc lies just left of the window",
         [](drawing_world& w) { w.release(0, 89, 300); }, 1, 250, backdrop},
        {"a shot whose disc a monster painted after it covers wholly",
         [](drawing_world& w) {
             w.fire(0, 500, 300, -1, PI / 2);
             w.release(0, 500, 300, 0, MOVING, TOP);
         },
         417, 255, backdrop},
    };
    for (const row& r : rows) {
        drawing_world world;
        r.set_up(world);
        world.draw();
        EXPECT_EQ(world.at(r.x, r.y), r.expected) << r.what;
    }
}

TEST(drawing, where_two_shots_discs_overlap_the_higher_slot_covers_the_lower)
{
    // In the map's corner a probe reads only the quarter of its outline on
    // the map, so a shot at (1, 1) misses the disc of one at (0, 0) and both
    // fly on. The shot update paints slot 3 after slot 1: its disc covers
    // the other's wholly, and the scan never meets slot 1.
    drawing_world world;
    world.environment->view_pos_x = 0;
    world.environment->view_pos_y = 0;
    const rgb lower_body = {0, 200, 0};
    BITMAP* lower_picture = picture(21, 21, lower_body);
    // Resting shots (no step) whose pictures are not turned.
    world.fire(1, 0, 0, 0, -PI / 2)->picture = lower_picture;
    world.fire(3, 1, 1, 0, -PI / 2);
    clear_to_color(world.environment->map, makecol(0, 0, 0));
    update_shots(world.environment);
    ASSERT_NE(world.shot[1], nullptr);
    ASSERT_NE(world.shot[3], nullptr);
    const rgb slot_3 = {1, 4, 0};
    EXPECT_EQ(pixel_rgb(world.environment->map, 0, 0), slot_3);
    world.draw();

    EXPECT_EQ(world.displayed.shot[1], 0);
    EXPECT_EQ(world.displayed.shot[3], 1);
    // Slot 3's picture begins at (1, 1); slot 1's would cover (0, 0).
    EXPECT_EQ(world.at(0, 0), backdrop);
    EXPECT_EQ(world.at(1, 1), shot_body);
    EXPECT_EQ(world.at(10, 2), shot_tip);
    world.shot[1]->picture = nullptr;
    destroy_bitmap(lower_picture);
}

TEST(drawing, the_health_and_surround_bars_run_from_x_50_to_7_times_the_value_plus_10)
{
    struct row {
        float health;
        int surrounded;
        int red_from, red_to;       // red_from > red_to: no red bar
        int yellow_from, yellow_to; // the same for yellow
    };
    const row rows[] = {
        {100, 0, 50, 710, 1, 0},      {0, 1, 10, 50, 17, 50},  {-1, 6, 1, 0, 50, 52},
        {5.5f, 100, 48, 50, 50, 710}, {0.1f, 0, 10, 50, 1, 0}, {-0.5f, -2, 1, 0, -4, 50},
    };
    for (const row& r : rows) {
        drawing_world world;
        world.player->health = r.health;
        world.player->surrounded = r.surrounded;
        world.draw();
        for (int x = 0; x < 800; x++) {
            const bool red_here = x >= r.red_from && x <= r.red_to;
            const bool yellow_here = x >= r.yellow_from && x <= r.yellow_to && x >= 0;
            for (int y : {580, 585, 589})
                ASSERT_EQ(world.at(x, y), red_here ? red : backdrop)
                    << "health " << r.health << ", x " << x << ", y " << y;
            for (int y : {560, 564, 569})
                ASSERT_EQ(world.at(x, y), yellow_here ? yellow : backdrop)
                    << "surrounded " << r.surrounded << ", x " << x << ", y " << y;
            for (int y : {559, 570, 579, 590})
                ASSERT_EQ(world.at(x, y), backdrop) << x << ", " << y;
        }
    }
}

TEST(drawing, the_bars_lie_over_the_sprites)
{
    drawing_world world;
    // The tree's picture covers buffer columns 280 to 320 and rows 550 to 609.
    world.plant(0, 400, 634);
    world.player->health = 100;
    world.player->surrounded = 50;
    world.draw();
    EXPECT_EQ(world.at(300, 575), tree_a);
    EXPECT_EQ(world.at(300, 585), red);
    EXPECT_EQ(world.at(300, 565), yellow);
}

TEST(drawing, a_shot_is_turned_along_its_flight_plus_a_quarter_turn)
{
    struct row {
        const char* flight;
        float mov_y;
        double angle;
        int units;          // 256ths of a turn, clockwise on the screen
        int tip_dx, tip_dy; // where the picture's tip lands from its centre (0, 0: not checked)
    };
    const row rows[] = {
        {"straight down", 5, PI / 2, 128, 0, 8},
        {"straight up", -5, PI / 2, 0, 0, -8},
        {"straight right", 0, 0, 64, 8, 0},
        {"up and to the right", -3, PI / 4, 32, 0, 0},
        {"down and to the left", 3, 3 * PI / 4, 160, 0, 0},
        {"straight left", 0, PI, 192, -8, 0},
        {"a level step with a slanted angle, taken as going down", 0, PI / 4, 96, 0, 0},
    };
    for (const row& r : rows) {
        drawing_world world;
        world.fire(0, 400.75f, 300.5f, r.mov_y, r.angle);
        world.draw();

        // The picture's top-left corner sits on the disc centre, (300, 250) on the buffer.
        unique_bitmap expected(create_bitmap(800, 600));
        clear_to_color(expected.get(), colour(backdrop));
        rotate_sprite(expected.get(), world.type[MISSILE], 300, 250, itofix(r.units));
        for (int y = 235; y < 290; y++)
            for (int x = 285; x < 340; x++)
                ASSERT_EQ(world.at(x, y), pixel_rgb(expected.get(), x, y))
                    << r.flight << " at " << x << ", " << y;
        if (r.tip_dx != 0 || r.tip_dy != 0) {
            EXPECT_EQ(world.at(310 + r.tip_dx, 260 + r.tip_dy), shot_tip) << r.flight;
        }
    }
}

TEST(drawing, a_shot_s_turn_is_worked_out_in_double_precision)
{
    // Flights whose turn, in 65536ths of Allegro's 256ths of a turn, lies
    // just past a half step in double precision: with pi in single precision
    // it rounds one step lower, which draws a few pixels of the picture
    // elsewhere.
    struct row {
        double angle;
        fixed turn;
    };
    const row rows[] = {{-0.065208969022616747, 4020185}, {0.10891133265542186, 4485117}};
    for (const row& r : rows) {
        drawing_world world;
        world.fire(0, 400, 300, 2, r.angle);
        world.draw();

        unique_bitmap expected(create_bitmap(800, 600));
        clear_to_color(expected.get(), colour(backdrop));
        rotate_sprite(expected.get(), world.type[MISSILE], 300, 250, r.turn);
        for (int y = 235; y < 290; y++)
            for (int x = 285; x < 340; x++)
                ASSERT_EQ(world.at(x, y), pixel_rgb(expected.get(), x, y))
                    << r.angle << " at " << x << ", " << y;
    }
}

TEST(drawing, a_shot_left_of_and_above_the_window_is_drawn_clipped_at_the_edges)
{
    drawing_world world;
    // Camera at (100, 50): the disc centre (95.5, 46.25) is at (-4, -3) on the
    // buffer (truncated toward zero), while part of the disc still shows.
    world.fire(0, 95.5f, 46.25f, -5, PI / 2);
    world.draw();
    EXPECT_EQ(world.displayed.shot[0], 1);

    // The same turn drawn well inside a larger picture, moved back by its margin.
    unique_bitmap expected(create_bitmap(900, 700));
    clear_to_color(expected.get(), colour(backdrop));
    rotate_sprite(expected.get(), world.type[MISSILE], 100 - 4, 100 - 3, itofix(0));
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 30; x++)
            ASSERT_EQ(world.at(x, y), pixel_rgb(expected.get(), x + 100, y + 100))
                << x << ", " << y;
}

TEST(drawing, sprites_stand_where_their_records_say_truncated_toward_zero)
{
    struct row {
        const char* what;
        std::function<void(drawing_world&)> set_up;
        int x, y; // the sprite's top-left corner on the buffer
    };
    const row rows[] = {
        {"a tree, half its width an integer", [](drawing_world& w) { w.plant(0, 300.3f, 400.7f); },
         180, 316},
        {"a tree half a pixel left of and above the buffer",
         [](drawing_world& w) { w.plant(0, 119.5f, 83.5f); }, 0, 0},
        {"a monster", [](drawing_world& w) { w.release(0, 300.5f, 400.25f); }, 182, 328},
        {"a monster half a pixel left of and above the buffer",
         [](drawing_world& w) { w.release(0, 117.5f, 71.5f); }, 0, 0},
        {"the player", [](drawing_world& w) { w.show_player(300.5f, 400.25f); }, 150, 223},
        {"the player half a pixel left of and above the buffer",
         [](drawing_world& w) { w.show_player(149.5f, 176.5f); }, 0, 0},
    };
    for (const row& r : rows) {
        drawing_world world;
        r.set_up(world);
        world.draw();
        EXPECT_EQ(world.at(r.x, r.y), marker) << r.what;
        const rgb inside = world.at(r.x + 1, r.y + 1);
        EXPECT_FALSE(inside == marker || inside == backdrop) << r.what;
        if (r.x > 0) {
            EXPECT_EQ(world.at(r.x - 1, r.y + 1), backdrop) << r.what;
        }
        if (r.y > 0) {
            EXPECT_EQ(world.at(r.x + 1, r.y - 1), backdrop) << r.what;
        }
    }
}

TEST(drawing, the_mask_colour_of_a_picture_leaves_the_frame_behind_it)
{
    struct row {
        const char* what;
        std::function<void(drawing_world&)> set_up;
        std::function<BITMAP*(drawing_world&)> picture;
        int x, y; // a buffer point the sprite covers, at (10, 10) of its picture or cell
    };
    const row rows[] = {
        {"a tree", [](drawing_world& w) { w.plant(0, 300.3f, 400.7f); },
         [](drawing_world& w) { return w.type[1]; }, 190, 326},
        {"a monster", [](drawing_world& w) { w.release(0, 300.5f, 400.25f); },
         [](drawing_world& w) { return w.type[11]; }, 192, 338},
        {"the player", [](drawing_world& w) { w.show_player(300.5f, 400.25f); },
         [](drawing_world& w) { return w.player->picture[WALKING_SHEET]; }, 160, 233},
    };
    for (const row& r : rows) {
        drawing_world world;
        BITMAP* picture = r.picture(world);
        rectfill(picture, 5, 5, 15, 15, bitmap_mask_color(picture));
        r.set_up(world);
        world.draw();
        EXPECT_EQ(world.at(r.x, r.y), backdrop) << r.what;
        EXPECT_FALSE(world.at(r.x + 10, r.y + 10) == backdrop) << r.what;
    }
}

TEST(drawing, a_monster_shows_the_cell_of_its_animation_clock_state_and_facing)
{
    struct row {
        uint64_t clock;
        int state, facing;
        int column, cell_row;
    };
    const row rows[] = {
        {0, MOVING, BOTTOM, 0, 0},
        {5, MOVING, TOP, 2, 1},
        {4, SLEEPING, LEFT, 1, 10},
        {2, WANDERING, RIGHT, 2, 15},
        // 2^63 + 1 is 0 mod 3; cut to 32 bits it would be 1.
        {(UINT64_C(1) << 63) + 1, WANDERING, TOP, 0, 13},
    };
    for (const row& r : rows) {
        drawing_world world;
        world.release(6, 400, 300, r.clock, r.state, r.facing);
        world.draw();
        // The cell covers buffer columns 282 to 313 and rows 228 to 269.
        EXPECT_EQ(world.at(297, 250), monster_cell(r.column, r.cell_row))
            << r.clock << ", " << r.state << ", " << r.facing;
        EXPECT_EQ(world.at(281, 250), backdrop);
        EXPECT_EQ(world.at(314, 250), backdrop);
        EXPECT_EQ(world.displayed.monster[6], 1);
    }
}

TEST(drawing, the_player_shows_the_cell_of_his_walk_frame_and_facing_on_his_sheet)
{
    struct row {
        int sheet, frame, facing;
    };
    const row rows[] = {{WALKING_SHEET, 0, 0},
                        {WALKING_SHEET, 3, 2},
                        {SHOOTING_SHEET, 1, 3},
                        {SHOOTING_SHEET, 2, 1}};
    for (const row& r : rows) {
        drawing_world world;
        world.show_player(400, 300, r.sheet, r.frame, r.facing);
        world.draw();
        // The cell covers buffer columns 250 to 349 and rows 123 to 259.
        EXPECT_EQ(world.at(300, 190), player_cell(r.sheet, r.frame, r.facing))
            << r.sheet << ", " << r.frame << ", " << r.facing;
        EXPECT_EQ(world.at(300, 260), backdrop);
        EXPECT_EQ(world.displayed.player, 1);
    }
}

TEST(drawing, colours_that_name_no_live_actor_draw_nothing_and_mark_nothing)
{
    drawing_world world;
    BITMAP* map = world.environment->map;
    putpixel(map, 300, 300, makecol(0, 10, 200)); // tree 51009
    putpixel(map, 310, 300, makecol(255, 0, 3));  // monster 1019
    putpixel(map, 320, 300, makecol(1, 20, 4));   // shot 1039
    circlefill(map, 400, 300, 16, tree_color(5)); // empty slots
    circlefill(map, 450, 300, 10, monster_color(7));
    circlefill(map, 500, 300, 10, shot_color(2));
    world.plant(9, 550, 300)->picture = nullptr; // marked, but nothing to draw
    world.release(4, 600, 300)->picture = nullptr;
    world.draw();

    for (int y = 0; y < 600; y++)
        for (int x = 0; x < 800; x++)
            ASSERT_EQ(world.at(x, y), backdrop) << x << ", " << y;
    for (int n = 0; n < ACTOR_SLOTS; n++) {
        EXPECT_EQ(world.displayed.tree[n], n == 9 ? 1 : 0) << n;
        EXPECT_EQ(world.displayed.monster[n], n == 4 ? 1 : 0) << n;
        EXPECT_EQ(world.displayed.shot[n], 0) << n;
    }
    EXPECT_EQ(world.displayed.player, 0);
}

TEST(drawing, a_window_past_the_map_reads_as_the_player_drawn_at_its_first_pixel)
{
    drawing_world world(300, 200);
    world.environment->view_pos_x = 0;
    world.environment->view_pos_y = 0;
    world.player->pos_x = 150;
    world.player->pos_y = 150; // no disc of his on the map
    world.plant(0, 100, 50);
    world.draw();

    EXPECT_EQ(world.displayed.player, 1);
    // His cell (sheet 2, facing 1, as a new player's history reads) covers
    // columns 100 to 199 and rows 23 to 159; the scan met him on row 0, at
    // column 300, before the tree, whose picture (columns 80 to 120, rows 16
    // to 75) covers him.
    EXPECT_EQ(world.at(150, 100), player_cell(SHOOTING_SHEET, 0, 1));
    EXPECT_EQ(world.at(110, 40), tree_a);
    EXPECT_EQ(world.at(90, 40), tree_a);
    EXPECT_EQ(world.at(150, 165), backdrop);
}

} // namespace
