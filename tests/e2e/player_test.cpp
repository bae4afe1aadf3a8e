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
        if (std::abs(map_x - line.player_x) > 1 || std::abs(map_y - line.player_y) > 1)
            disagree = "frame " + std::to_string(shown_frame()) + ": disc centre at map (" +
                       std::to_string(map_x) + ", " + std::to_string(map_y) + "), line " +
                       line.text;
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
    ASSERT_NO_FATAL_FAILURE(write_open_level(c.walls));
    ASSERT_NO_FATAL_FAILURE(play_until_camera_rests());

    // A step of 10 px a frame: he arrives within the frames the way takes, and a few more.
    const int frames = (std::abs(c.stop_x - start_x) + std::abs(c.stop_y - start_y)) / 10 + 5;
    ASSERT_TRUE(press_key(c.key));
    DebugReadout line;
    const bool arrived = run_until_line(
        [&](const DebugReadout& l) { return l.player_x == c.stop_x && l.player_y == c.stop_y; },
        frames, &line);
    EXPECT_TRUE(arrived) << "he did not reach (" << c.stop_x << ", " << c.stop_y << ") within "
                         << frames << " frames; the line reads " << line << "; " << gate_report();
    // Still held: he must stay where he stopped.
    DebugReadout later;
    const bool moved = run_until_line(
        [&](const DebugReadout& l) { return l.player_x != c.stop_x || l.player_y != c.stop_y; }, 20,
        &later);
    EXPECT_FALSE(moved) << "with the key still held he went on to " << later;
    ASSERT_TRUE(release_key(c.key));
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
