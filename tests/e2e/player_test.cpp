// The player on the move: the arrow keys and Z Q S D walk him, the allowed area and walls stop
// him, the goal zone wins the game; and a desktop too poor for the object map is refused.
#include <X11/keysym.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "screens.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The camera of a debug view frame: where the shown part of the collision picture starts.
std::optional<Placement> camera_of(const Image& shot, const Image& collision)
{
    const Placement placement = locate_in_picture(shot, {0, 16, 800, 584}, collision);
    if (!placement.found)
        return std::nullopt;
    return placement;
}

class PlayerTest : public ScreenTest {
protected:
    void open_level(const std::vector<Rect>& walls = {}) { write_open_level(walls); }

    // Reads the player's position twice, 300 ms apart, and expects it not to change.
    DebugReadout settled_line()
    {
        std::this_thread::sleep_for(Millis(300));
        DebugReadout before;
        EXPECT_TRUE(wait_for_line([](const DebugReadout&) { return true; }, Millis(2000), &before));
        std::this_thread::sleep_for(Millis(300));
        DebugReadout after;
        EXPECT_TRUE(wait_for_line([](const DebugReadout&) { return true; }, Millis(2000), &after));
        EXPECT_EQ(before.player_x, after.player_x) << before << " then " << after;
        EXPECT_EQ(before.player_y, after.player_y) << before << " then " << after;
        return after;
    }
};

struct WalkCase {
    const char* name;
    KeySymbol key;
    int dx; // the direction he walks, -1, 0 or 1 on each axis
    int dy;
};

std::ostream& operator<<(std::ostream& out, const WalkCase& c)
{
    return out << c.name;
}

class WalkTest : public PlayerTest, public ::testing::WithParamInterface<WalkCase> {};

// The player's white disc follows his feet point: after a walk the debug line and the disc agree
// on where he stands, and he stands still again once the key is released.
TEST_P(WalkTest, HeldKeyWalksHimInTenPixelStepsAndReleasingItStopsHim)
{
    const WalkCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(open_level());
    ASSERT_NO_FATAL_FAILURE(play_until_camera_rests());

    ASSERT_TRUE(key_down(c.key));
    DebugReadout moved;
    const bool walked = wait_for_line(
        [&](const DebugReadout& line) {
            return std::abs(line.player_x - start_x) + std::abs(line.player_y - start_y) >= 40;
        },
        Millis(3000), &moved);
    key_up(c.key);
    ASSERT_TRUE(walked) << "holding the key did not walk him 40 pixels; the line reads " << moved;

    const DebugReadout line = settled_line();
    const int dx = line.player_x - start_x;
    const int dy = line.player_y - start_y;
    EXPECT_EQ(dx % 10, 0) << line;
    EXPECT_EQ(dy % 10, 0) << line;
    // Well short of the goal zone and of every edge: each frame took a whole step.
    EXPECT_LT(std::abs(dx) + std::abs(dy), 300) << "the key seemed stuck: " << line;
    if (c.dx == 0)
        EXPECT_EQ(dx, 0) << line;
    else
        EXPECT_GT(dx * c.dx, 0) << line;
    if (c.dy == 0)
        EXPECT_EQ(dy, 0) << line;
    else
        EXPECT_GT(dy * c.dy, 0) << line;

    // The camera may follow him for a few frames; then the disc and the line must agree.
    Image shot;
    bool agree = false;
    std::string seen;
    for (int attempt = 0; attempt < 20 && !agree; ++attempt) {
        shot = screenshot();
        const DebugReadout now = read_debug_line(shot);
        const auto disc = find_player_disc(shot);
        const auto camera = camera_of(shot, open_level_collision());
        if (!now.found || !disc || !camera) {
            seen = "line " + now.text + (disc ? "" : ", no player disc") +
                   (camera ? "" : ", no camera placement");
            continue;
        }
        const double map_x = disc->x + camera->dx;
        const double map_y = disc->y + camera->dy;
        agree = std::abs(map_x - now.player_x) <= 1 && std::abs(map_y - now.player_y) <= 1;
        seen = "disc centre at map (" + std::to_string(map_x) + ", " + std::to_string(map_y) +
               "), line " + now.text;
    }
    EXPECT_TRUE(agree) << seen;
    if (HasFailure())
        save_for_diagnosis(shot, "walked");
}

INSTANTIATE_TEST_SUITE_P(MovementKeys, WalkTest,
                         ::testing::Values(WalkCase{"Left", XK_Left, -1, 0},
                                           WalkCase{"Q", XK_q, -1, 0},
                                           WalkCase{"Right", XK_Right, 1, 0},
                                           WalkCase{"D", XK_d, 1, 0},
                                           WalkCase{"Up", XK_Up, 0, -1},
                                           WalkCase{"Z", XK_z, 0, -1},
                                           WalkCase{"Down", XK_Down, 0, 1},
                                           WalkCase{"S", XK_s, 0, 1}),
                         [](const ::testing::TestParamInfo<WalkCase>& info) {
                             return info.param.name;
                         });

struct StopCase {
    const char* name;
    KeySymbol key;
    std::vector<Rect> walls;
    int stop_x; // where he comes to a stop with the key still held
    int stop_y;
};

std::ostream& operator<<(std::ostream& out, const StopCase& c)
{
    return out << c.name;
}

class StopTest : public PlayerTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopTest, HeldKeyWalksHimToTheLastAllowedStepAndNoFurther)
{
    const StopCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(open_level(c.walls));
    ASSERT_NO_FATAL_FAILURE(play_until_camera_rests());

    ASSERT_TRUE(key_down(c.key));
    DebugReadout line;
    const bool arrived = wait_for_line(
        [&](const DebugReadout& l) { return l.player_x == c.stop_x && l.player_y == c.stop_y; },
        Millis(5000), &line);
    // Still held: he must stay where he stopped.
    std::this_thread::sleep_for(Millis(500));
    DebugReadout later;
    wait_for_line([](const DebugReadout&) { return true; }, Millis(2000), &later);
    key_up(c.key);
    EXPECT_TRUE(arrived) << "he did not reach (" << c.stop_x << ", " << c.stop_y
                         << "); the line reads " << line;
    EXPECT_EQ(later.player_x, c.stop_x) << later;
    EXPECT_EQ(later.player_y, c.stop_y) << later;
    EXPECT_TRUE(game_running());
}

// The feet point keeps 137 px from the top, 50 px from the sides and stays on the map; the step
// that would cross a bound is refused whole. A wall stops him where his probe, 10 px ahead of
// the step, would touch it.
INSTANTIATE_TEST_SUITE_P(
    Bounds, StopTest,
    ::testing::Values(StopCase{"TopMargin", XK_Up, {}, start_x, 140},
                      StopCase{"BottomEdge", XK_Down, {}, start_x, 900},
                      StopCase{"RightMargin", XK_Right, {}, 1750, start_y},
                      StopCase{"WallOnTheLeft", XK_Left, {{1400, 0, 10, level_height}}, 1420,
                               start_y},
                      StopCase{"WallBelow", XK_s, {{0, 700, level_width, 10}}, start_x, 680}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

TEST_F(PlayerTest, WalkingIntoTheGoalZoneShowsTheWinPictureAndEnterEndsTheGame)
{
    ASSERT_NO_FATAL_FAILURE(open_level());
    ASSERT_NO_FATAL_FAILURE(play_until_camera_rests());
    const Image win = picture("game/quit/win.bmp");
    ASSERT_FALSE(win.empty());
    Compare compare;
    compare.ignore = {around(400, 500)};

    const auto held = Clock::now();
    ASSERT_TRUE(key_down(XK_Left));
    const bool shown = wait_until(
        [&](const Image& shot) { return shows_picture(shot, win, 0, 0, compare); }, Millis(5000));
    const auto took = std::chrono::duration_cast<Millis>(Clock::now() - held);
    key_up(XK_Left);
    ASSERT_TRUE(shown) << "no win picture; the line reads " << read_debug_line(last_screenshot());

    // The picture is drawn masked over the last frame: its debug line shows through, with the
    // first feet point inside the zone (1100 < x < 1200): 36 steps of 10 from 1550.
    const DebugReadout line = read_debug_line(last_screenshot());
    EXPECT_TRUE(line.found) << "the last frame does not show through the win picture";
    EXPECT_EQ(line.player_x, 1190) << line;
    EXPECT_EQ(line.player_y, start_y) << line;
    EXPECT_LT(took, Millis(4000)) << "36 frames took " << took.count() << " ms";

    // It waits for Enter, whatever else happens.
    ASSERT_TRUE(tap_key(XK_space, Millis(200)));
    std::this_thread::sleep_for(Millis(500));
    ASSERT_TRUE(game_running()) << "the game ended before Enter";
    EXPECT_TRUE(shows_picture(screenshot(), win, 0, 0, compare));

    ASSERT_TRUE(key_down(XK_Return));
    const ExitStatus status = wait_exit(Millis(5000));
    key_up(XK_Return);
    EXPECT_TRUE(status.exited && status.code == 0) << status.describe();
}

class PoorDesktopTest : public GameTest {
protected:
    PoorDesktopTest() { use_screen_depth(16); }
};

TEST_F(PoorDesktopTest, SixteenBitDesktopIsRefusedWithAMessageAndStatusOne)
{
    ASSERT_NO_FATAL_FAILURE(start_game());
    bool window = false;
    const auto until = Clock::now() + Millis(10000);
    while (game_running() && Clock::now() < until) {
        window = window || find_window() != 0;
        std::this_thread::sleep_for(Millis(10));
    }
    const ExitStatus status = wait_exit(Millis(1000));
    EXPECT_TRUE(status.exited && status.code == 1) << status.describe();
    const std::string said = game_stderr();
    EXPECT_NE(said.find("24"), std::string::npos) << "stderr: \"" << said << "\"";
    EXPECT_NE(said.find("32"), std::string::npos) << "stderr: \"" << said << "\"";
    EXPECT_NE(said.find("16"), std::string::npos)
        << "stderr does not name the desktop's depth: \"" << said << "\"";
    EXPECT_FALSE(window) << "a game window opened on the 16-bit desktop";
}

} // namespace
} // namespace e2e
