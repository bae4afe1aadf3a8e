/*
 * Writes a level with a black block in its collision map, switches to the game picture, then
 * prints and saves a screenshot every 60 ms, up to 60 times while the game runs.
 */
#include <X11/keysym.h>
#include <chrono>
#include <iostream>
#include <thread>
#include "screens.h"
namespace e2e {
namespace {
using Explore = ScreenTest;
TEST_F(Explore, Timeline)
{
    Image c = open_collision();
    for (int y = 500; y < 760; ++y)
        for (int x = 1250; x < 1480; ++x)
            c.set(x, y, {0, 0, 0});
    write_level(c, Image(level_width, level_height, {60, 110, 60}));
    ASSERT_NO_FATAL_FAILURE(play_to_debug_view());
    tap_key(XK_KP_Begin);
    move_pointer(400, 500);
    for (int i = 0; i < 60 && game_running(); ++i) {
        Image s = screenshot();
        // (60, 565) is where the yellow surround bar shows while he touches a tree.
        std::cout << i << " " << read_debug_line(s) << " yellow " << s.rgb(60, 565) << "\n";
        save_for_diagnosis(s, "g" + std::to_string(i));
        std::this_thread::sleep_for(Millis(60));
    }
    button_up(1);
}
} // namespace
} // namespace e2e
