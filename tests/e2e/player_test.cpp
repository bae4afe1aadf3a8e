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

using PlayerTest = ScreenTest;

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

// A held key walks him a step of his speed (10 px) in every frame, from the frame after the
// game took the key in, and he stands again from the frame after it took in its release. The
// player's white disc follows his feet point: in every frame the debug line and the disc agree
// on where he stands.
TEST_P(WalkTest, HeldKeyWalksHimTenPixelsAFrameAndReleasingItStopsHim)
{
    const WalkCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(write_open_level());
    ASSERT_NO_FATAL_FAILURE(play_until_camera_rests());

    // Each look is one frame further: where the window shows him, by the line and the disc.
    std::vector<DebugReadout> seen;
    std::string disagree;
    const auto look = [&] {
        ASSERT_TRUE(run_frames(1)) << gate_report();
        const Image shot = screenshot();
        const DebugReadout line = read_debug_line(shot);
        ASSERT_TRUE(line.found) << "frame " << shown_frame() << ": no debug line";
        seen.push_back(line);
        const auto disc = find_player_disc(shot);
        const auto camera = camera_of(shot, open_level_collision());
        if (!disc || !camera) {
            disagree = "frame " + std::to_string(shown_frame()) + ": " +
                       (disc ? "no camera placement" : "no player disc");
            return;
        }
        const double map_x = disc->x + camera->dx;
        const double map_y = disc->y + camera->dy;
        // A whole disc's centre is the pixel of his feet point: the two agree to the pixel.
        if (std::abs(map_x - line.player_x) >= 0.5 || std::abs(map_y - line.player_y) >= 0.5)
            disagree = "frame " + std::to_string(shown_frame()) + ": disc centre at map (" +
                       std::to_string(map_x) + ", " + std::to_string(map_y) +
                       ") instead of his feet point on the line, " + line.text;
    };

    // Taken in while frame n is held: frame n was his last at rest.
    ASSERT_TRUE(press_key(c.key));
    constexpr int walked = 5;
    for (int frame = 0; frame <= walked; ++frame)
        ASSERT_NO_FATAL_FAILURE(look());
    ASSERT_TRUE(release_key(c.key));
    constexpr int stood = 3;
    for (int frame = 0; frame < stood; ++frame)
        ASSERT_NO_FATAL_FAILURE(look());

    // Frames n to n + 5 show him at 0, 10, ..., 50 px; the frame in which the release was
    // taken in made a step of its own; the next frames keep him there.
    for (int k = 0; k < int(seen.size()); ++k) {
        const int steps = std::min(k, walked + 1);
        EXPECT_EQ(seen[k].player_x, start_x + 10 * steps * c.dx)
            << "frame " << k << " after the key went down: " << seen[k];
        EXPECT_EQ(seen[k].player_y, start_y + 10 * steps * c.dy)
            << "frame " << k << " after the key went down: " << seen[k];
    }
    EXPECT_TRUE(disagree.empty()) << disagree;
    if (HasFailure())
        save_for_diagnosis(last_screenshot(), "walked");
}

INSTANTIATE_TEST_SUITE_P(
    MovementKeys, WalkTest,
    ::testing::Values(WalkCase{"Left", XK_Left, -1, 0}, WalkCase{"Q", XK_q, -1, 0},
                      WalkCase{"Right", XK_Right, 1, 0}, WalkCase{"D", XK_d, 1, 0},
                      WalkCase{"Up", XK_Up, 0, -1}, WalkCase{"Z", XK_z, 0, -1},
                      WalkCase{"Down", XK_Down, 0, 1}, WalkCase{"S", XK_s, 0, 1}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return info.param.name; });

struct StopCase {
    const char* name;
    KeySymbol key;
    int dx; // the direction he walks, -1, 0 or 1 on each axis
    int dy;
    std::vector<Rect> walls;
    int stop_x; // where he comes to a stop with the key still held, at 10 px a step
    int stop_y;
    int last_x; // where steps of 1 px then take him
    int last_y;
};

std::ostream& operator<<(std::ostream& out, const StopCase& c)
{
    return out << c.name;
}

class StopTest : public PlayerTest, public ::testing::WithParamInterface<StopCase> {
  protected:
    // Holds the key for `frames` frames and releases it: in every one of them he must make a
    // step of `step` px in the case's direction, until a step would take him past (to_x, to_y),
    // from where he stands.
    void walk_to(const StopCase& c, int step, int to_x, int to_y, int frames)
    {
        const DebugReadout from = held_readout();
        ASSERT_TRUE(press_key(c.key));
        for (int k = 1; k <= frames; ++k) {
            ASSERT_TRUE(run_frames(1)) << gate_report();
            const DebugReadout now = held_readout();
            const int x = c.dx * std::min(step * k, std::abs(to_x - from.player_x));
            const int y = c.dy * std::min(step * k, std::abs(to_y - from.player_y));
            ASSERT_TRUE(now.player_x == from.player_x + x && now.player_y == from.player_y + y)
                << "in frame " << k << " of the walk he stands at (" << now.player_x << ", "
                << now.player_y << ") instead of (" << from.player_x + x << ", "
                << from.player_y + y << "): from (" << from.player_x << ", " << from.player_y
                << ") a step of " << step << " px a frame, up to (" << to_x << ", " << to_y
                << ") and no further";
        }
        ASSERT_TRUE(release_key(c.key));
        ASSERT_TRUE(run_frames(1)) << gate_report();
    }
};

// His steps are lowered to 1 px with keypad minus, once per press: each press puts a key in the
// buffer, which the speed keys empty.
TEST_P(StopTest, HeldKeyWalksHimToTheLastAllowedStepAndNoFurther)
{
    const StopCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(write_open_level(c.walls));
    ASSERT_NO_FATAL_FAILURE(play_until_camera_rests());

    // At 10 px a step he arrives within the frames the way takes, and stays while the key is
    // still held.
    const int frames = (std::abs(c.stop_x - start_x) + std::abs(c.stop_y - start_y)) / 10;
    ASSERT_NO_FATAL_FAILURE(walk_to(c, 10, c.stop_x, c.stop_y, frames + 10));

    for (int press = 0; press < 9; ++press) {
        ASSERT_TRUE(press_key(XK_KP_Subtract));
        ASSERT_TRUE(run_frames(1)) << gate_report();
        ASSERT_TRUE(release_key(XK_KP_Subtract));
        ASSERT_TRUE(run_frames(1)) << gate_report();
    }
    ASSERT_EQ(held_readout().speed, 1) << "nine presses of keypad minus lower his speed from 10 "
                                          "to 1: "
                                       << held_line();

    // At 1 px a step he goes on up to the last position the bound or the wall allows.
    ASSERT_NO_FATAL_FAILURE(walk_to(c, 1, c.last_x, c.last_y, 20));
    EXPECT_TRUE(game_running());
}

// The feet point keeps 137 px from the top, 50 px from the sides and stays on the map; the step
// that would cross a bound is refused whole. A wall stops him where his probe, a circle of
// 10 px around where the step would take him, would touch it.
INSTANTIATE_TEST_SUITE_P(
    Bounds, StopTest,
    ::testing::Values(
        StopCase{"TopMargin", XK_Up, 0, -1, {}, start_x, 140, start_x, 137},
        StopCase{"BottomEdge", XK_Down, 0, 1, {}, start_x, 900, start_x, 900},
        StopCase{"RightMargin", XK_Right, 1, 0, {}, 1750, start_y, 1750, start_y},
        StopCase{"WallOnTheLeft",
                 XK_Left,
                 -1,
                 0,
                 {{1400, 0, 10, level_height}},
                 1420,
                 start_y,
                 1420,
                 start_y},
        StopCase{"WallBelow", XK_s, 0, 1, {{0, 700, level_width, 10}}, start_x, 680, start_x, 689}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

TEST_F(PlayerTest, WalkingIntoTheGoalZoneShowsTheWinPictureAndEnterEndsTheGame)
{
    ASSERT_NO_FATAL_FAILURE(write_open_level());
    ASSERT_NO_FATAL_FAILURE(play_until_camera_rests());
    const Image win = picture("game/quit/win.bmp");
    ASSERT_FALSE(win.empty());
    Compare compare;
    compare.ignore = {around(400, 500)};

    // 36 steps of 10 from 1550 bring his feet point into the zone (1100 < x < 1200): the frame
    // of the 36th step ends with the win picture.
    ASSERT_TRUE(press_key(XK_Left));
    ASSERT_TRUE(run_frames(35)) << "the game did not run 35 frames of the walk; " << gate_report();
    EXPECT_EQ(held_readout().player_x, 1200) << held_line();
    const bool shown =
        run_into_screen([&](const Image& shot) { return shows_picture(shot, win, 0, 0, compare); });
    key_up(XK_Left);
    ASSERT_TRUE(shown) << "no win picture after the 36th step; " << gate_report();

    // The picture is drawn masked over the last frame: its debug line shows through, with the
    // first feet point inside the zone.
    const DebugReadout line = read_debug_line(last_screenshot());
    EXPECT_TRUE(line.found) << "the last frame does not show through the win picture";
    EXPECT_EQ(line.player_x, 1190) << line;
    EXPECT_EQ(line.player_y, start_y) << line;

    // It waits for Enter, whatever else is held while it polls.
    const std::int64_t printed = last_printed();
    ASSERT_TRUE(screen_press(XK_space)) << "the game's key table never showed Space down";
    ASSERT_TRUE(let_screen_poll(screen_stay))
        << (game_running() ? "the win picture had no time to poll the keys"
                           : "the game ended on Space, before Enter");
    ASSERT_TRUE(screen_release(XK_space)) << "the game's key table never showed Space up";
    ASSERT_TRUE(game_running()) << "the game ended before Enter";
    EXPECT_TRUE(shows_picture(screenshot(), win, 0, 0, compare));
    EXPECT_LT(held_frame(), 0) << "the frame loop went on under the win picture";
    EXPECT_EQ(last_printed(), printed) << "the frame loop went on under the win picture";

    ASSERT_TRUE(screen_press(XK_Return)) << "the game's key table never showed Enter down";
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
