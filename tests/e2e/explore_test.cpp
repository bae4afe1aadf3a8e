#include <X11/keysym.h>
#include <chrono>
#include <iostream>
#include "screens.h"
namespace e2e {
namespace {
using Explore = ScreenTest;
TEST_F(Explore, Timeline)
{
    Image first;
    ASSERT_NO_FATAL_FAILURE(play_to_debug_view(&first));
    auto t0 = std::chrono::steady_clock::now();
    const Image collision = picture("game/level/1/collision.bmp");
    for (int i = 0; i < 40 && game_running(); ++i) {
        Image s = screenshot();
        auto t = std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - t0).count();
        DebugReadout r = read_debug_line(s);
        auto p = find_player_disc(s);
        Placement pl = locate_in_picture(s, {0, 16, 800, 584}, collision);
        std::cout << t << "ms " << r << " cam " << pl.found << " " << pl.dx << "," << pl.dy
                  << " player " << (p ? p->x : -1) << "," << (p ? p->y : -1)
                  << " monsters " << find_discs(s, is_monster_colour).size()
                  << " trees " << find_discs(s, is_tree_colour).size() << "\n";
        if (i == 0 || i == 5 || i == 39) save_for_diagnosis(s, "shot" + std::to_string(i));
        if (i == 10) key_down(XK_Left);
        if (i == 14) key_up(XK_Left);
    }
}
} // namespace
} // namespace e2e
