// The camera step on the 800 x 600 screen: the central band, the step by
// the player's speed, the map's edges, and the centring mode.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "allegro_fixture.h"
#include "environment.h"
#include "player.h"

namespace {

// The camera reads only the level's map size, the player's feet point and
// speed, and its own fields, so the world's bitmaps stay small and the map
// size is set apart from them.
struct view : test_world {
    view(int map_w, int map_h, float x, float y) : test_world(64, 64)
    {
        level->total_map_width = map_w;
        level->total_map_height = map_h;
        player->pos_x = x;
        player->pos_y = y;
    }
    void camera_at(int x, int y)
    {
        environment->view_pos_x = x;
        environment->view_pos_y = y;
    }
};

TEST(camera, the_band_and_the_map_s_edges_are_measured_on_the_screen_in_force)
{
    // In a 640 x 480 window the band runs from 192 to 448 across and from
    // 192 to 288 down; the 800 x 600 band would hold (460, 300) still and let
    // the camera step toward (1200, 1200).
    ASSERT_EQ(set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0), 0) << allegro_error;
    struct row {
        const char* what;
        int map_w, map_h;
        float x, y;
        int view_x, view_y;
    };
    const row rows[] = {
        {"right of and below the narrower band", 4000, 4000, 1460, 1300, 1010, 1010},
        {"the window's edges reaching the map's exactly", 1650, 1490, 1460, 1300, 1010, 1010},
        {"a step past the map's right and bottom edges", 1649, 1489, 1460, 1300, 1000, 1000},
        {"inside it, left of and above the wider band", 4000, 4000, 1200, 1200, 1000, 1000},
        {"left of and above it", 4000, 4000, 1191, 1191, 990, 990},
    };
    for (const row& r : rows) {
        view world(r.map_w, r.map_h, r.x, r.y);
        world.camera_at(1000, 1000);
        scroll(world.environment);
        EXPECT_EQ(world.environment->view_pos_x, r.view_x) << r.what;
        EXPECT_EQ(world.environment->view_pos_y, r.view_y) << r.what;
    }
    ASSERT_EQ(set_gfx_mode(GFX_AUTODETECT_WINDOWED, 800, 600, 0, 0), 0) << allegro_error;
}

TEST(camera, a_player_standing_at_the_start_draws_the_camera_to_him_until_the_map_s_edge)
{
    // The band runs from 240 to 560 across and from 240 to 360 down: from
    // (1550, 600) the camera moves right until x 990 and down until y 240,
    // unless a step would carry the window past the map's edge.
    struct row {
        int map_w, map_h;
        int end_x, end_y;
    };
    const row rows[] = {
        {1790, 840, 990, 240}, // the last steps end exactly on the edges
        {1789, 839, 980, 230}, // one pixel less refuses the last steps
        {2400, 1400, 990, 240},
        {800, 600, 0, 0},
    };
    for (const row& r : rows) {
        view world(r.map_w, r.map_h, 1550, 600);
        for (int frame = 1; frame <= 150; frame++) {
            scroll(world.environment);
            ASSERT_EQ(world.environment->view_pos_x, std::min(10 * frame, r.end_x))
                << r.map_w << " x " << r.map_h << ", frame " << frame;
            ASSERT_EQ(world.environment->view_pos_y, std::min(10 * frame, r.end_y))
                << r.map_w << " x " << r.map_h << ", frame " << frame;
        }
    }
}

TEST(camera, the_band_edges_are_single_precision_and_the_feet_point_must_pass_them_strictly)
{
    // On a camera at (1000, 1000) of a 4000 x 4000 map, at speed 10. In
    // single precision the four edges, margin product plus camera, round to
    // exactly 1240, 1560, 1240 and 1360, so a feet point on an edge stays
    // inside the band; in double precision each edge lies a few millionths
    // on the other side of that whole number, and the camera would move.
    struct row {
        const char* what;
        float x, y;
        int view_x, view_y;
    };
    const row rows[] = {
        {"inside the band", 1400, 1300, 1000, 1000},
        {"on the right edge", 1560, 1300, 1000, 1000},
        {"one pixel right of it", 1561, 1300, 1010, 1000},
        {"just right of it", 1560.0001f, 1300, 1010, 1000},
        {"on the left edge", 1240, 1300, 1000, 1000},
        {"one pixel left of it", 1239, 1300, 990, 1000},
        {"on the bottom edge", 1400, 1360, 1000, 1000},
        {"one pixel below it", 1400, 1361, 1000, 1010},
        {"on the top edge", 1400, 1240, 1000, 1000},
        {"one pixel above it", 1400, 1239, 1000, 990},
        {"beyond two edges: a step on each axis", 1100, 1500, 990, 1010},
    };
    for (const row& r : rows) {
        view world(4000, 4000, r.x, r.y);
        world.camera_at(1000, 1000);
        scroll(world.environment);
        EXPECT_EQ(world.environment->view_pos_x, r.view_x) << r.what;
        EXPECT_EQ(world.environment->view_pos_y, r.view_y) << r.what;
    }
}

TEST(camera, a_step_past_an_edge_of_the_map_is_not_taken_at_all)
{
    struct row {
        const char* what;
        int view_x, view_y;
        float x, y;
        int end_x, end_y;
    };
    // A 1790 x 840 map at speed 10.
    const row rows[] = {
        {"left from 5", 5, 100, 5, 400, 5, 100},
        {"left from 10 onto 0", 10, 100, 5, 400, 0, 100},
        {"up from 5", 100, 5, 500, 5, 100, 5},
        {"up from 10 onto 0", 100, 10, 500, 5, 100, 0},
        {"right from 985: 1795 > 1790", 985, 100, 1700, 400, 985, 100},
        {"right from 980: exactly onto the edge", 980, 100, 1700, 400, 990, 100},
        {"down from 235: 845 > 840", 100, 235, 500, 830, 100, 235},
        {"down from 230: exactly onto the edge", 100, 230, 500, 830, 100, 240},
    };
    for (const row& r : rows) {
        view world(1790, 840, r.x, r.y);
        world.camera_at(r.view_x, r.view_y);
        scroll(world.environment);
        EXPECT_EQ(world.environment->view_pos_x, r.end_x) << r.what;
        EXPECT_EQ(world.environment->view_pos_y, r.end_y) << r.what;
    }
}

TEST(camera, the_step_is_the_speed_s_whole_absolute_value)
{
    struct row {
        float speed;
        int step;
    };
    const row rows[] = {{10, 10}, {-3, 3}, {3.9f, 3}, {-3.9f, 3}, {0.5f, 0}, {0, 0}};
    for (const row& r : rows) {
        // Right of the band and below it, then left of it and above it.
        view world(4000, 4000, 1700, 1500);
        world.player->speed = r.speed;
        world.camera_at(1000, 1000);
        scroll(world.environment);
        EXPECT_EQ(world.environment->view_pos_x, 1000 + r.step) << r.speed;
        EXPECT_EQ(world.environment->view_pos_y, 1000 + r.step) << r.speed;

        world.player->pos_x = 1000;
        world.player->pos_y = 1000;
        world.camera_at(1000, 1000);
        scroll(world.environment);
        EXPECT_EQ(world.environment->view_pos_x, 1000 - r.step) << r.speed;
        EXPECT_EQ(world.environment->view_pos_y, 1000 - r.step) << r.speed;
    }
}

TEST(camera, a_speed_of_0_never_moves_it)
{
    view world(4000, 4000, 3900, 3900);
    world.player->speed = 0;
    for (int frame = 0; frame < 20; frame++)
        scroll(world.environment);
    EXPECT_EQ(world.environment->view_pos_x, 0);
    EXPECT_EQ(world.environment->view_pos_y, 0);
}

TEST(camera, on_a_map_smaller_than_the_screen_it_never_leaves_0)
{
    const float spots[][2] = {{650, 450}, {10, 10}, {699, 499}, {5000, 5000}};
    view world(700, 500, 0, 0);
    for (const auto& spot : spots) {
        world.player->pos_x = spot[0];
        world.player->pos_y = spot[1];
        for (int frame = 0; frame < 10; frame++)
            scroll(world.environment);
        EXPECT_EQ(world.environment->view_pos_x, 0) << spot[0];
        EXPECT_EQ(world.environment->view_pos_y, 0) << spot[1];
    }
}

TEST(camera, every_test_compares_with_the_camera_as_the_frame_found_it)
{
    // With margins above one half the left and right tests can both pass:
    // the right test still reads the frame-start camera, so its step wins
    // whole instead of cancelling the left one.
    view world(4000, 4000, 1400, 1300);
    world.environment->screen_moving_pitch_width = 0.6f;
    world.environment->screen_moving_pitch_height = 0.6f;
    world.camera_at(1000, 1000);
    scroll(world.environment);
    EXPECT_EQ(world.environment->view_pos_x, 1010);
    EXPECT_EQ(world.environment->view_pos_y, 1010);
}

TEST(camera, a_step_back_past_the_band_s_far_edge_does_not_open_the_far_test)
{
    // Keypad + raises the speed without bound. Past 320 a step left carries
    // the camera so far that the feet point lies right of the band's right
    // edge measured from the moved camera (560 + 700 < 1300), and past 120 a
    // step up does the same below; the far tests read the camera the frame
    // found, so the step back stands alone.
    const float speeds[] = {400, -400, 1000};
    for (float speed : speeds) {
        view world(4000, 4000, 1300, 1300);
        world.player->speed = speed;
        world.camera_at(1100, 1100);
        scroll(world.environment);
        const int step = (int)std::abs(speed);
        EXPECT_EQ(world.environment->view_pos_x, 1100 - step) << speed;
        EXPECT_EQ(world.environment->view_pos_y, 1100 - step) << speed;
    }
}

TEST(camera, the_centring_mode_puts_the_feet_point_mid_window_within_the_map)
{
    struct row {
        const char* what;
        int map_w, map_h;
        float x, y;
        int view_x, view_y;
    };
    const row rows[] = {
        {"the start", 2000, 1000, 1550, 600, 1150, 300},
        {"fractions truncated", 2000, 1000, 1000.7f, 500.9f, 600, 200},
        {"near the top-left corner", 2000, 1000, 100, 100, 0, 0},
        {"near the bottom-right corner", 2000, 1000, 1990, 990, 1200, 400},
        // The lower edge is applied first, so on a map narrower than the
        // screen the upper edge leaves the camera at a negative x.
        {"a map narrower than the screen", 700, 1000, 350, 500, -100, 200},
    };
    for (const row& r : rows) {
        view world(r.map_w, r.map_h, r.x, r.y);
        world.environment->screen_scrolling_type = 1;
        world.camera_at(7, 7);
        scroll(world.environment);
        EXPECT_EQ(world.environment->view_pos_x, r.view_x) << r.what;
        EXPECT_EQ(world.environment->view_pos_y, r.view_y) << r.what;
    }
}

TEST(camera, any_other_mode_leaves_it_where_it_is)
{
    for (int mode : {0, 3, -1}) {
        view world(4000, 4000, 3900, 3900);
        world.environment->screen_scrolling_type = mode;
        world.camera_at(30, 40);
        scroll(world.environment);
        EXPECT_EQ(world.environment->view_pos_x, 30) << mode;
        EXPECT_EQ(world.environment->view_pos_y, 40) << mode;
    }
}

} // namespace
