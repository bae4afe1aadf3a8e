// Records, their constructors and the frame reset.
#include <cmath>

#include <gtest/gtest.h>

#include "allegro_fixture.h"
#include "environment.h"
#include "game.h"
#include "player.h"

namespace {

// The record is freed with delete at the end.
TEST(new_environment, starts_a_game_with_no_request_no_count_and_both_debug_switches_on)
{
    t_environment* environment = new_environment();
    EXPECT_EQ(environment->action.menu, 0);
    EXPECT_EQ(environment->action.quit, 0);
    EXPECT_EQ(environment->action.lose, 0);
    EXPECT_EQ(environment->action.win, 0);
    EXPECT_EQ(environment->current_number.tree, 0);
    EXPECT_EQ(environment->current_number.monster, 0);
    EXPECT_EQ(environment->current_number.shot, 0);
    EXPECT_EQ(environment->current_number.weapon, 0);
    EXPECT_EQ(environment->current_number.coin, 0);
    EXPECT_EQ(environment->clock, 0u);
    EXPECT_EQ(environment->status, 1);
    EXPECT_EQ(environment->debug.active, 1);
    EXPECT_EQ(environment->debug.plane_view, 1);
    // 0.3f widened to double is exactly 0.30000001192092896, so comparing as double checks the
    // stored float is 0.3f with no tolerance.
    EXPECT_EQ((double)environment->screen_moving_pitch_width, 0.30000001192092896);
    // Likewise, 0.4f widened to double is exactly 0.4000000059604645.
    EXPECT_EQ((double)environment->screen_moving_pitch_height, 0.4000000059604645);
    EXPECT_EQ(environment->screen_scrolling_type, 2);
    EXPECT_EQ(environment->view_pos_x, 0);
    EXPECT_EQ(environment->view_pos_y, 0);
    delete environment;
}

// The two sheets are written into the scratch folder before new_player loads them. Each has its
// own colour, so pixel (5, 5) tells which file went into which slot.
TEST(new_player, stands_at_the_start_at_rest_with_full_health_and_both_sheets)
{
    scratch_folder folder;
    folder.write_picture("picture/game/player/perso1.bmp", 400, 548, {10, 20, 30});
    folder.write_picture("picture/game/player/perso2.bmp", 400, 548, {40, 50, 60});
    t_player* player = new_player();

    EXPECT_EQ(player->pos_x, 1550.0f);
    EXPECT_EQ(player->pos_y, 600.0f);
    EXPECT_EQ(player->mov_x, 0.0f);
    EXPECT_EQ(player->mov_y, 0.0f);
    EXPECT_EQ(player->speed, 10.0f);
    EXPECT_EQ(player->health, 100.0f);
    EXPECT_EQ(player->clock, 0);
    EXPECT_EQ(player->life, 5);
    EXPECT_EQ(player->surrounded, 0);
    EXPECT_EQ(player->coin, 0);
    // All five probes, the centre probe included, start at type 0 and nb 0.
    for (const t_test* probe : {&player->test.up, &player->test.down, &player->test.left,
                                &player->test.right, &player->test.center}) {
        EXPECT_EQ(probe->type, 0);
        EXPECT_EQ(probe->nb, 0);
    }
    // Every history entry, not only the first, starts with the same type and direction.
    for (const t_action& entry : player->history) {
        EXPECT_EQ(entry.deplacement.type, 2);
        EXPECT_EQ(entry.deplacement.direction, 1);
        EXPECT_EQ(entry.action.type, 2);
        EXPECT_EQ(entry.action.direction, 1);
    }
    // Only the WALKING_SHEET and SHOOTING_SHEET slots are filled; slot 0 stays null.
    EXPECT_EQ(player->picture[0], nullptr);
    ASSERT_NE(player->picture[WALKING_SHEET], nullptr);
    ASSERT_NE(player->picture[SHOOTING_SHEET], nullptr);
    EXPECT_EQ(pixel_rgb(player->picture[WALKING_SHEET], 5, 5), (rgb{10, 20, 30}));
    EXPECT_EQ(pixel_rgb(player->picture[SHOOTING_SHEET], 5, 5), (rgb{40, 50, 60}));

    // Both sheets are destroyed by hand before the record is deleted.
    destroy_bitmap(player->picture[WALKING_SHEET]);
    destroy_bitmap(player->picture[SHOOTING_SHEET]);
    delete player;
}

TEST(new_level, level_one_takes_its_map_size_from_the_background_and_loads_both_pictures)
{
    // The collision picture has another size here, so the map's size tells
    // which picture it came from.
    scratch_folder folder;
    folder.write_picture("picture/game/level/1/background.bmp", 321, 234, {0, 90, 0});
    folder.write_picture("picture/game/level/1/collision.bmp", 300, 250, {254, 254, 254});
    // With a 321x234 background and a 300x250 collision picture, the map size of 321x234 can only
    // have come from the background.
    t_level* level = new_level(1);

    // The starting tree number and variation do not depend on either picture.
    EXPECT_EQ(level->start_tree_number, 30);
    EXPECT_EQ(level->start_tree_variation, 20);
    EXPECT_EQ(level->total_map_width, 321);
    EXPECT_EQ(level->total_map_height, 234);
    EXPECT_EQ(level->number, 1);
    EXPECT_EQ(level->foreground, nullptr);
    ASSERT_NE(level->background, nullptr);
    ASSERT_NE(level->collision, nullptr);
    EXPECT_EQ(pixel_rgb(level->background, 3, 3), (rgb{0, 90, 0}));
    EXPECT_EQ(pixel_rgb(level->collision, 3, 3), (rgb{254, 254, 254}));

    destroy_bitmap(level->background);
    destroy_bitmap(level->collision);
    delete level;
}

TEST(new_level, a_missing_collision_picture_ends_the_program_with_status_1)
{
    scratch_folder folder;
    folder.write_picture("picture/game/level/1/background.bmp", 40, 30, {0, 90, 0});
    // EXPECT_EXIT runs new_level in a child process, so its exit with status 1 does not end the
    // test run; the empty pattern accepts any output.
    EXPECT_EXIT(new_level(1), ::testing::ExitedWithCode(1), "");
}

// init_tab nulls slots 0 to max-1 and leaves the rest alone; a max of zero or below nulls nothing.
TEST(init_tab, empties_exactly_the_first_max_slots)
{
    struct row {
        int max;
        int emptied;
    };
    // Each slot first points at marker, so a nulled slot can be told from an untouched one. For
    // the row {3, 3}, slots 0 to 2 must be null and slots 3 and 4 must still point at marker.
    for (row r : {row{3, 3}, row{0, 0}, row{-1, 0}, row{5, 5}}) {
        int marker = 0;
        void* tab[5];
        for (void*& slot : tab)
            slot = &marker;
        init_tab(tab, r.max);
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(tab[i] == nullptr, i < r.emptied) << "max " << r.max << " slot " << i;
    }
}

TEST(init_test, leaves_nothing_found_in_slot_0)
{
    // It starts from a filled result (UNCROSSABLE, 77) so the reset to NONE and 0 is visible.
    t_test test = {UNCROSSABLE, 77};
    init_test(&test);
    EXPECT_EQ(test.type, NONE);
    EXPECT_EQ(test.nb, 0);
}

TEST(init_player_test, presets_the_movement_probes_and_leaves_the_contact_probe)
{
    // The centre probe, last in the initialiser, starts as {TREE, 5} and must come back unchanged.
    t_test_player test = {{TREE, 1}, {MONSTER, 2}, {SHOT, 3}, {UNCROSSABLE, 4}, {TREE, 5}};
    init_player_test(&test);
    for (const t_test* probe : {&test.up, &test.down, &test.left, &test.right}) {
        EXPECT_EQ(probe->type, NOT_SET);
        EXPECT_EQ(probe->nb, 0);
    }
    EXPECT_EQ(test.center.type, TREE);
    EXPECT_EQ(test.center.nb, 5);
}

// A background whose every pixel tells its own position.
void paint_coordinates(BITMAP* bitmap)
{
    // Each pixel gets red x mod 251, green y mod 251 and blue 16*(x/251) + y/251. For example,
    // (310, 45) gives (59, 45, 16), so any two pixels of a 1200x900 picture differ.
    for (int y = 0; y < bitmap->h; y++)
        for (int x = 0; x < bitmap->w; x++)
            putpixel(bitmap, x, y, makecol(x % 251, y % 251, (x / 251) * 16 + y / 251));
}

// Each init call adds exactly one to the clock, from 0 in a fresh test_world.
TEST(frame_reset, advances_the_clock_once_per_reset)
{
    test_world world(900, 700);
    init(world.environment);
    EXPECT_EQ(world.environment->clock, 1u); // the set-up reset
    init(world.environment);
    EXPECT_EQ(world.environment->clock, 2u); // the first pass
    // These eight more calls take the clock from 2 to 10.
    for (int pass = 2; pass <= 9; pass++)
        init(world.environment);
    EXPECT_EQ(world.environment->clock, 10u); // the ninth pass
}

TEST(frame_reset, the_clock_is_64_bits_and_goes_on_past_2_to_the_32)
{
    const uint64_t wrap = uint64_t{1} << 32;
    test_world world(900, 700);
    // Starting at 2^32 - 1, one reset must give 2^32, where a 32-bit counter would read 0.
    world.environment->clock = wrap - 1;
    init(world.environment);
    EXPECT_EQ(world.environment->clock, wrap);
    init(world.environment);
    EXPECT_EQ(world.environment->clock, wrap + 1);
}

// init copies the collision picture over the whole map, so the disc and the white pixel painted on
// the map disappear. Where the collision picture is black, as at (300, 300) and (100, 51), the map
// is black again.
TEST(frame_reset, restores_the_object_map_from_the_collision_picture)
{
    test_world world(900, 700);
    put_rgb(world.level->collision, 100, 50, {254, 254, 254});
    put_rgb(world.level->collision, 899, 699, {125, 125, 125});
    circlefill(world.environment->map, 300, 300, 16, makecol(0, 5, 0));
    put_rgb(world.environment->map, 100, 51, {255, 255, 255});

    init(world.environment);
    BITMAP* map = world.environment->map;
    EXPECT_EQ(pixel_rgb(map, 100, 50), (rgb{254, 254, 254}));
    EXPECT_EQ(pixel_rgb(map, 899, 699), (rgb{125, 125, 125}));
    EXPECT_EQ(pixel_rgb(map, 300, 300), (rgb{0, 0, 0}));
    EXPECT_EQ(pixel_rgb(map, 100, 51), (rgb{0, 0, 0}));
}

TEST(frame_reset, clears_the_object_map_of_a_level_without_collision_picture)
{
    // With no collision picture, init clears the map to black instead of copying.
    test_world world(300, 200);
    destroy_bitmap(world.level->collision);
    world.level->collision = nullptr;
    clear_to_color(world.environment->map, makecol(9, 9, 9));
    init(world.environment);
    // Every seventh pixel in each direction is checked, enough to catch any leftover grey.
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 300; x += 7)
            ASSERT_EQ(pixel_rgb(world.environment->map, x, y), (rgb{0, 0, 0}));
}

// A 100x80 collision picture is copied only to the map's top-left corner. (100, 10) and (10, 80),
// one pixel past its right and bottom edges, keep the painted (0, 7, 0).
TEST(frame_reset, a_smaller_collision_picture_leaves_the_rest_of_the_map_as_painted)
{
    test_world world(300, 200);
    destroy_bitmap(world.level->collision);
    world.level->collision = create_bitmap(100, 80);
    clear_to_color(world.level->collision, makecol(254, 254, 254));
    clear_to_color(world.environment->map, makecol(0, 7, 0));

    init(world.environment);
    EXPECT_EQ(pixel_rgb(world.environment->map, 99, 79), (rgb{254, 254, 254}));
    EXPECT_EQ(pixel_rgb(world.environment->map, 100, 10), (rgb{0, 7, 0}));
    EXPECT_EQ(pixel_rgb(world.environment->map, 10, 80), (rgb{0, 7, 0}));
}

// The 800x600 back buffer receives the background starting at the camera position. For example,
// buffer (0, 0) must equal background (310, 45), which paint_coordinates made (59, 45, 16).
TEST(frame_reset, repaints_the_back_buffer_from_the_background_at_the_camera)
{
    test_world world(1200, 900);
    paint_coordinates(world.level->background);
    world.environment->view_pos_x = 310;
    world.environment->view_pos_y = 45;
    clear_to_color(world.environment->buffer, makecol(1, 2, 3));

    init(world.environment);
    BITMAP* buffer = world.environment->buffer;
    for (auto [x, y] : {std::pair{0, 0}, {799, 0}, {0, 599}, {799, 599}, {400, 300}})
        EXPECT_EQ(pixel_rgb(buffer, x, y), pixel_rgb(world.level->background, x + 310, y + 45))
            << x << "," << y;
}

TEST(frame_reset, a_background_smaller_than_the_screen_leaves_the_rest_of_the_buffer)
{
    // A 500x400 background covers only buffer columns 0 to 499 and rows 0 to 399. Column 500 and
    // row 400 keep the earlier (1, 2, 3).
    test_world world(500, 400);
    clear_to_color(world.level->background, makecol(0, 80, 0));
    clear_to_color(world.environment->buffer, makecol(1, 2, 3));
    init(world.environment);
    EXPECT_EQ(pixel_rgb(world.environment->buffer, 499, 399), (rgb{0, 80, 0}));
    EXPECT_EQ(pixel_rgb(world.environment->buffer, 500, 100), (rgb{1, 2, 3}));
    EXPECT_EQ(pixel_rgb(world.environment->buffer, 100, 400), (rgb{1, 2, 3}));
}

// With no background, the whole 800x600 buffer is cleared to black; every thirteenth pixel is
// checked.
TEST(frame_reset, clears_the_back_buffer_of_a_level_without_background)
{
    test_world world(500, 400);
    destroy_bitmap(world.level->background);
    world.level->background = nullptr;
    clear_to_color(world.environment->buffer, makecol(1, 2, 3));
    init(world.environment);
    for (int y = 0; y < 600; y += 13)
        for (int x = 0; x < 800; x += 13)
            ASSERT_EQ(pixel_rgb(world.environment->buffer, x, y), (rgb{0, 0, 0}));
}

// init zeroes both movement components and presets the four direction probes to NOT_SET with 0,
// but the centre probe keeps {MONSTER, 9}.
TEST(frame_reset, stops_the_player_and_presets_his_movement_probes_only)
{
    test_world world(500, 400);
    t_player* player = world.player;
    player->mov_x = 10;
    player->mov_y = -10;
    player->test = {{TREE, 1}, {MONSTER, 2}, {SHOT, 3}, {UNCROSSABLE, 4}, {MONSTER, 9}};

    init(world.environment);
    EXPECT_EQ(player->mov_x, 0.0f);
    EXPECT_EQ(player->mov_y, 0.0f);
    for (const t_test* probe : {&player->test.up, &player->test.down, &player->test.left,
                                &player->test.right}) {
        EXPECT_EQ(probe->type, NOT_SET);
        EXPECT_EQ(probe->nb, 0);
    }
    EXPECT_EQ(player->test.center.type, MONSTER);
    EXPECT_EQ(player->test.center.nb, 9);
}

// Every field is first set to a value a reset to defaults would change. Only the displayed marks
// and action.menu may come back as zero.
TEST(frame_reset, clears_every_drawing_mark_and_the_pause_request_and_nothing_else)
{
    test_world world(500, 400);
    t_environment* environment = world.environment;
    for (int i = 0; i < ACTOR_SLOTS; i++) {
        world.displayed.tree[i] = 1;
        world.displayed.monster[i] = 1;
        world.displayed.shot[i] = 1;
    }
    world.displayed.player = 1;
    world.displayed.current_object_type = TREE;
    world.displayed.current_object_number = 12;
    // All four requests are set; only menu must be back to 0 after the reset.
    environment->action = {1, 1, 1, 1};
    environment->current_number = {3, 4, 5, 6, 7};
    // {0, -1} differs from the constructor's {1, 1}, so a reset of the debug switches would show.
    environment->debug = {0, -1};
    environment->view_pos_x = 20;
    environment->view_pos_y = 30;
    clear_to_color(environment->collisionMap, makecol(0, 9, 0));
    int tree_marker = 0;
    // A stray pointer to a local int shows whether init touches the tree table.
    world.tree[4] = reinterpret_cast<t_tree*>(&tree_marker);

    init(environment);
    for (int i = 0; i < ACTOR_SLOTS; i++) {
        ASSERT_EQ(world.displayed.tree[i], 0);
        ASSERT_EQ(world.displayed.monster[i], 0);
        ASSERT_EQ(world.displayed.shot[i], 0);
    }
    EXPECT_EQ(world.displayed.player, 0);
    EXPECT_EQ(world.displayed.current_object_type, TREE);
    EXPECT_EQ(world.displayed.current_object_number, 12);
    EXPECT_EQ(environment->action.menu, 0);
    EXPECT_EQ(environment->action.quit, 1);
    EXPECT_EQ(environment->action.lose, 1);
    EXPECT_EQ(environment->action.win, 1);
    EXPECT_EQ(environment->current_number.tree, 3);
    EXPECT_EQ(environment->current_number.monster, 4);
    EXPECT_EQ(environment->current_number.shot, 5);
    EXPECT_EQ(environment->debug.active, 0);
    EXPECT_EQ(environment->debug.plane_view, -1);
    EXPECT_EQ(environment->view_pos_x, 20);
    EXPECT_EQ(environment->view_pos_y, 30);
    EXPECT_EQ(pixel_rgb(environment->collisionMap, 250, 200), (rgb{0, 9, 0}));
    EXPECT_EQ(world.tree[4], reinterpret_cast<t_tree*>(&tree_marker));
    // The slot is nulled again because it points at a local int, not a tree, and the world still
    // holds it after the test.
    world.tree[4] = nullptr;
}

} // namespace
