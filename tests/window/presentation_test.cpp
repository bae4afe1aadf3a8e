// Putting a frame on the screen: the debug view, the game picture, the
// debug line and the foreground picture.
#include <gtest/gtest.h>

#include "allegro_fixture.h"
#include "graphics.h"

namespace {

// A world whose object map and back buffer are told apart at a glance.
struct presented_world : test_world {
    presented_world() : test_world(1800, 900)
    {
        clear_to_color(environment->map, makecol(0, 0, 0));
        for (int x = 0; x < 1800; x += 100)
            vline(environment->map, x, 0, 899, makecol(254, 254, 254));
        clear_to_color(environment->buffer, makecol(0, 70, 0));
        environment->view_pos_x = 250;
        environment->view_pos_y = 120;
        clear_to_color(screen, makecol(9, 9, 9));
    }
};

bool is_debug_green(rgb colour)
{
    return colour == rgb{0, 255, 0};
}

// Whether row 0..7 of the screen's first 100 characters holds green text on black.
bool shows_debug_line()
{
    int green = 0;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 800; x++) {
            rgb colour = pixel_rgb(screen, x, y);
            if (is_debug_green(colour))
                green++;
            else if (!(colour == rgb{0, 0, 0}))
                return false;
        }
    return green > 200;
}

// The debug line the game prints for the pointer where it is, drawn by the
// test into a picture of its own: green text on black, 8 rows high.
unique_bitmap expected_debug_line(const t_environment* environment)
{
    char text[256];
    format_debug_line(environment, mouse_x, mouse_y, text, sizeof text);
    unique_bitmap line(create_bitmap(text_length(font, text), text_height(font)));
    textout_ex(line.get(), font, text, 0, 0, makecol(0, 255, 0), makecol(0, 0, 0));
    return line;
}

TEST(presentation, the_debug_line_shows_the_pointer_from_the_screen_s_corner_in_both_views)
{
    struct row {
        const char* view;
        int plane_view;
        rgb below; // screen (50, 8): a wall line of the map, or the back buffer
    };
    const row rows[] = {{"debug view", 1, {254, 254, 254}}, {"game picture", 0, {0, 70, 0}}};
    for (const row& r : rows) {
        presented_world world;
        world.environment->debug.plane_view = r.plane_view;
        world.player->pos_x = 1234.5f;
        world.environment->clock = 987;
        mouse_x = 123;
        mouse_y = 456;
        unique_bitmap line = expected_debug_line(world.environment);
        blit_frame(world.environment);
        mouse_x = 0;
        mouse_y = 0;

        // The line is wider than the screen: its first 800 columns show.
        ASSERT_GT(line->w, SCREEN_W);
        for (int y = 0; y < line->h; y++)
            for (int x = 0; x < SCREEN_W; x++)
                ASSERT_EQ(pixel_rgb(screen, x, y), pixel_rgb(line.get(), x, y))
                    << r.view << " at " << x << ", " << y;
        EXPECT_EQ(pixel_rgb(screen, 50, line->h), r.below) << r.view;
        // The line is printed into the picture that is shown, so the back
        // buffer keeps it (the pause screen darkens that copy).
        BITMAP* printed = r.plane_view != 0 ? world.environment->map : world.environment->buffer;
        const int left = r.plane_view != 0 ? 250 : 0;
        const int top = r.plane_view != 0 ? 120 : 0;
        for (int y = 0; y < line->h; y++)
            for (int x = 0; x < SCREEN_W; x++)
                ASSERT_EQ(pixel_rgb(printed, left + x, top + y), pixel_rgb(line.get(), x, y))
                    << r.view << ", printed at " << x << ", " << y;
    }
}

TEST(presentation, the_debug_view_shows_the_camera_window_of_the_map_with_the_line_in_it)
{
    presented_world world;
    blit_frame(world.environment);

    EXPECT_TRUE(shows_debug_line());
    // Map column 300 is a wall line: screen column 50 once the camera is at 250.
    EXPECT_EQ(pixel_rgb(screen, 50, 300), (rgb{254, 254, 254}));
    EXPECT_EQ(pixel_rgb(screen, 51, 300), (rgb{0, 0, 0}));
    // The line was printed into the map at the camera's corner.
    EXPECT_TRUE(is_debug_green(pixel_rgb(world.environment->map, 250 + 2, 120 + 3)) ||
                is_debug_green(pixel_rgb(world.environment->map, 250 + 3, 120 + 3)));
}

TEST(presentation, the_game_picture_shows_the_back_buffer_with_the_line_while_debugging)
{
    presented_world world;
    world.environment->debug.plane_view = 0;
    blit_frame(world.environment);

    EXPECT_TRUE(shows_debug_line());
    EXPECT_EQ(pixel_rgb(screen, 50, 300), (rgb{0, 70, 0}));
    EXPECT_EQ(pixel_rgb(screen, 799, 599), (rgb{0, 70, 0}));
}

TEST(presentation, without_debugging_the_game_picture_has_no_line)
{
    presented_world world;
    world.environment->debug.plane_view = 0;
    world.environment->debug.active = 0;
    blit_frame(world.environment);

    for (int x = 0; x < 800; x += 3)
        ASSERT_EQ(pixel_rgb(screen, x, 3), (rgb{0, 70, 0})) << x;
}

TEST(presentation, any_non_zero_plane_view_is_the_debug_view)
{
    presented_world world;
    world.environment->debug.plane_view = -1;
    blit_frame(world.environment);
    EXPECT_EQ(pixel_rgb(screen, 50, 300), (rgb{254, 254, 254}));
}

TEST(presentation, a_foreground_picture_covers_the_game_picture_from_the_screen_corner)
{
    presented_world world;
    world.environment->debug.plane_view = 0;
    world.level->foreground = create_bitmap(200, 100);
    clear_to_color(world.level->foreground, makecol(200, 10, 10));
    // The copy is opaque: the mask colour covers the frame like any other.
    rectfill(world.level->foreground, 20, 30, 29, 39, bitmap_mask_color(world.level->foreground));
    blit_frame(world.environment);

    EXPECT_EQ(pixel_rgb(screen, 25, 35), (rgb{255, 0, 255}));
    EXPECT_EQ(pixel_rgb(screen, 0, 0), (rgb{200, 10, 10}));
    EXPECT_EQ(pixel_rgb(screen, 199, 99), (rgb{200, 10, 10}));
    EXPECT_EQ(pixel_rgb(screen, 200, 99), (rgb{0, 70, 0}));
    EXPECT_EQ(pixel_rgb(screen, 100, 100), (rgb{0, 70, 0}));
}

TEST(presentation, the_debug_view_never_shows_the_foreground_picture)
{
    presented_world world;
    world.level->foreground = create_bitmap(200, 100);
    clear_to_color(world.level->foreground, makecol(200, 10, 10));
    blit_frame(world.environment);
    EXPECT_EQ(pixel_rgb(screen, 50, 50), (rgb{254, 254, 254}));
}

} // namespace
