// Firing and pausing: the held left button fires a shot every frame toward the pointer, and
// Escape opens the pause screen over the darkened game picture, from which the game resumes or
// quits.
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "screens.h"

namespace e2e {
namespace {

// Where the camera rests on the player standing at his start: window (0, 0) is this map point.
constexpr int camera_x = 990;
constexpr int camera_y = 240;

struct AimCase {
    const char* name;
    int pointer_x; // window coordinates
    int pointer_y;
    int fire_dx; // where the shot leaves from, from his feet point, on that side of him
    int fire_dy;
};

std::ostream& operator<<(std::ostream& out, const AimCase& c)
{
    return out << c.name;
}

class FiringTest : public ScreenTest, public ::testing::WithParamInterface<AimCase> {};

// Each look is one frame on, so that a shot slot seen in two looks in a row holds the same shot:
// the frame in which a shot ends shows its slot empty, whether or not a new shot took the slot
// in that frame, since a new shot shows only from the frame after its firing. A bullet leaves
// from the firing point of the pointer's side and flies 15 px a frame toward the pointer: after
// n frames its disc is centred on the firing point plus n such steps, truncated toward zero.
TEST_P(FiringTest, HeldButtonFiresShotsThatFlyTowardThePointerAndStopsWhenReleased)
{
    const AimCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(write_open_level());
    ASSERT_NO_FATAL_FAILURE(play_until_camera_rests());
    // Taken in while a frame is held, whose debug line was written before: the next frame
    // shows it.
    ASSERT_TRUE(park_pointer(c.pointer_x, c.pointer_y));
    ASSERT_TRUE(run_frames(2)) << gate_report();
    const DebugReadout aimed = read_debug_line(screenshot());
    ASSERT_TRUE(aimed.mouse_x == c.pointer_x && aimed.mouse_y == c.pointer_y)
        << "the debug line does not show the pointer at (" << c.pointer_x << ", " << c.pointer_y
        << "): " << aimed;

    // In map coordinates.
    const double fire_x = start_x + c.fire_dx, fire_y = start_y + c.fire_dy;
    const double aim_x = camera_x + c.pointer_x - fire_x, aim_y = camera_y + c.pointer_y - fire_y;
    const double aim = std::hypot(aim_x, aim_y);
    const double step_x = 15 * aim_x / aim, step_y = 15 * aim_y / aim;

    // While the button is held, follow every shot disc (one colour per shot slot) from one
    // frame to the next.
    ASSERT_TRUE(press_button());
    std::map<std::uint32_t, long> previous; // the steps flown by the shots of the last look
    std::set<std::uint32_t> slots;
    int placed = 0, misplaced = 0, flights = 0, wrong_flights = 0;
    std::string stray, wrong_flight;
    // A disc whose bounding box is whole (21 px across) is centred on the middle of its box,
    // however much of its inside another disc covers.
    const auto whole = [](const Disc& disc) { return disc.box.w == 21 && disc.box.h == 21; };
    for (int frame = 0; frame < 20; ++frame) {
        ASSERT_TRUE(run_frames(1)) << gate_report();
        const Image shot = screenshot();
        std::map<std::uint32_t, long> now;
        for (const Disc& d : find_discs(shot, is_shot_colour)) {
            const std::uint32_t key = (std::uint32_t(d.colour.r) << 16) |
                                      (std::uint32_t(d.colour.g) << 8) | std::uint32_t(d.colour.b);
            slots.insert(key);
            if (!whole(d))
                continue;
            // The steps it has flown, and how far its centre lies from that point of its way:
            // truncation puts the centre on it or less than a pixel short of it on each axis.
            const double x = camera_x + d.box.x + 10, y = camera_y + d.box.y + 10;
            const long steps = std::lround(((x - fire_x) * step_x + (y - fire_y) * step_y) / 225);
            const double off_x = x - (fire_x + steps * step_x);
            const double off_y = y - (fire_y + steps * step_y);
            if (steps >= 1 && off_x > -1.01 && off_x < 0.01 && off_y > -1.01 && off_y < 0.01) {
                ++placed;
            } else {
                ++misplaced;
                std::ostringstream o;
                o << "a shot centred on map (" << x << ", " << y << ") lies (" << off_x << ", "
                  << off_y << ") px from " << steps << " steps of (" << step_x << ", " << step_y
                  << ") from the firing point (" << fire_x << ", " << fire_y << ")";
                stray = o.str();
            }
            now[key] = steps;
            const auto before = previous.find(key);
            if (before == previous.end())
                continue;
            ++flights;
            if (steps != before->second + 1) {
                ++wrong_flights;
                std::ostringstream o;
                o << "a shot went from " << before->second << " to " << steps
                  << " steps of 15 px from its firing point in one frame";
                wrong_flight = o.str();
            }
        }
        previous.swap(now);
    }
    const Image held_shot = last_screenshot();
    ASSERT_TRUE(release_button());

    EXPECT_GE(slots.size(), 3u) << "too few shots showed while the button was held";
    EXPECT_GE(flights, 5) << "too few shots were seen whole in two frames in a row";
    EXPECT_EQ(misplaced, 0) << stray << "; " << misplaced << " of " << placed + misplaced
                            << " whole shots did not stand on their way from the firing point "
                               "toward the pointer";
    EXPECT_EQ(wrong_flights, 0) << wrong_flight << "; " << wrong_flights << " of " << flights
                                << " flights were not one step of 15 px toward the pointer";

    // Released: no new shot, and those in flight leave the map; a bullet crosses the window
    // in fewer than 60 frames.
    EXPECT_TRUE(
        run_until([](const Image& shot) { return find_discs(shot, is_shot_colour).empty(); }, 60))
        << find_discs(last_screenshot(), is_shot_colour).size() << " shots still show";
    EXPECT_FALSE(
        run_until([](const Image& shot) { return !find_discs(shot, is_shot_colour).empty(); }, 20))
        << "a shot showed after the button was released";
    const DebugReadout line = read_debug_line(last_screenshot());
    EXPECT_EQ(line.player_x, start_x) << "firing moved the player: " << line;
    EXPECT_EQ(line.player_y, start_y) << "firing moved the player: " << line;
    EXPECT_TRUE(game_running());
    if (HasFailure()) {
        save_for_diagnosis(held_shot, "firing");
        save_for_diagnosis(last_screenshot(), "after-firing");
    }
}

// The player stands at (560, 360) in the window; the pointer lies on each side of him in turn,
// and each side has its own firing point.
INSTANTIATE_TEST_SUITE_P(
    PointerSides, FiringTest,
    ::testing::Values(AimCase{"Left", 50, 263, -30, -97}, AimCase{"Right", 790, 263, 30, -97},
                      AimCase{"Above", 560, 20, -20, -130}, AimCase{"Below", 560, 590, 10, -50}),
    [](const ::testing::TestParamInfo<AimCase>& info) { return info.param.name; });

enum class Resume { enter_key, button_on_resume };

struct ResumeCase {
    const char* name;
    Resume resume;
};

std::ostream& operator<<(std::ostream& out, const ResumeCase& c)
{
    return out << c.name;
}

class PauseTest : public ScreenTest, public ::testing::WithParamInterface<ResumeCase> {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        pause_ = picture("pause/pause.bmp");
        ASSERT_FALSE(pause_.empty()) << "cannot read the pause picture";
    }

    bool shows(const Image& shot, const Image& picture) const
    {
        Compare compare;
        compare.ignore = {around(pointer_x(), pointer_y())};
        return shows_picture(shot, picture, 0, 0, compare);
    }

    // Where pause.bmp leaves the frame showing: what share of those pixels shows the level
    // background darkened (every component halved), and whether the health bar shows there
    // darkened too (red (255, 0, 0) becomes (127, 0, 0)) on rows 580 to 589 from x 50 to 710.
    static Rgb dark_ground()
    {
        return {open_background.r / 2, open_background.g / 2, open_background.b / 2};
    }
    BehindPause behind_pause(const Image& shot) const
    {
        return look_behind_pause(shot, pause_, around(pointer_x(), pointer_y()),
                                 Rect{50, 580, 710 - 50 + 1, 10},
                                 [](Rgb c) { return c == dark_ground(); });
    }
    bool shows_darkened_game_picture(const Image& shot) const
    {
        const BehindPause behind = behind_pause(shot);
        return behind.frame > 100000 && behind.bar > 1000 &&
               double(behind.frame_dark) >= 0.9 * double(behind.frame) &&
               double(behind.bar_dark) >= 0.98 * double(behind.bar);
    }
    void expect_darkened_game_picture(const Image& shot)
    {
        const BehindPause behind = behind_pause(shot);
        ASSERT_GT(behind.frame, 100000) << "pause.bmp leaves too little of the frame showing";
        ASSERT_GT(behind.bar, 1000) << "pause.bmp covers the health bar";
        // The player's sprite covers a little of the ground; nothing else stands on it.
        EXPECT_GE(double(behind.frame_dark), 0.9 * double(behind.frame))
            << "the ground does not show darkened: only " << behind.frame_dark << " of "
            << behind.frame << " pixels are " << dark_ground()
            << "; at (100, 100) the window shows " << shot.rgb(100, 100);
        EXPECT_GE(double(behind.bar_dark), 0.98 * double(behind.bar))
            << "the health bar does not show darkened: " << behind.bar_dark << " of " << behind.bar
            << " pixels are dark red; at (60, 585) the window shows " << shot.rgb(60, 585);
    }

    Image pause_;
};

TEST_P(PauseTest, EscapePausesOverTheDarkenedGamePictureAndTheGameResumesThenQuits)
{
    ASSERT_NO_FATAL_FAILURE(write_open_level());
    ASSERT_NO_FATAL_FAILURE(play_until_camera_rests());

    // Escape, taken in while a frame is held, pauses at the end of the next frame.
    ASSERT_TRUE(press_key(XK_Escape));
    const std::int64_t paused_after = held_frame() + 1;
    ASSERT_TRUE(run_into_screen([&](const Image& shot) { return shows(shot, pause_); }))
        << "Escape did not open the pause screen; " << gate_report();
    ASSERT_TRUE(key_up(XK_Escape));
    // The screen is drawn once at opening, and the window may show the picture a moment before
    // the darkened frame around it: wait for both, then look at them whole.
    wait_until(
        [&](const Image& shot) { return shows(shot, pause_) && shows_darkened_game_picture(shot); },
        Millis(3000));
    const Image paused = last_screenshot();
    EXPECT_TRUE(shows(paused, pause_));
    // The game picture, not the object map, even in the debug view; and no debug line, which
    // the debug view prints into the object map only.
    ASSERT_NO_FATAL_FAILURE(expect_darkened_game_picture(paused));
    EXPECT_FALSE(find_debug_line(paused).found);
    if (HasFailure())
        save_for_diagnosis(paused, "paused");

    // Escape means nothing on the pause screen: held while the screen polls it, then let go, it
    // leaves the screen open, and no frame runs.
    const std::int64_t printed = last_printed();
    ASSERT_TRUE(screen_press(XK_Escape)) << "the game's key table never showed Escape down";
    ASSERT_TRUE(let_screen_poll(screen_stay))
        << (game_running() ? "the pause screen had no time to poll Escape"
                           : "the game ended on Escape");
    ASSERT_TRUE(screen_release(XK_Escape)) << "the game's key table never showed Escape up";
    ASSERT_TRUE(let_screen_poll(screen_stay)) << "the game ended after Escape";
    ASSERT_TRUE(game_running());
    EXPECT_TRUE(shows(screenshot(), pause_)) << "the pause screen closed on Escape";
    EXPECT_LT(held_frame(), 0) << "a frame ran on Escape: " << gate_report();
    EXPECT_EQ(last_printed(), printed) << "a frame ran on Escape: " << gate_report();

    if (GetParam().resume == Resume::enter_key) {
        ASSERT_TRUE(screen_tap(XK_Return)) << "the game's key table never showed Enter";
    } else {
        ASSERT_TRUE(place_pointer(390, 303));
        ASSERT_TRUE(resume_item.contains(390, 303));
        ASSERT_TRUE(screen_tap_button(1)) << "the game never saw the button";
    }
    // The game goes on from the frame after the pause: the debug view again, the player where
    // he stood.
    ASSERT_TRUE(wait_held(Millis(10000))) << "the game did not resume; " << gate_report();
    EXPECT_EQ(held_frame(), paused_after + 1);
    if (GetParam().resume == Resume::button_on_resume) {
        ASSERT_TRUE(park_pointer(400, 500));
    }
    ASSERT_TRUE(run_frames(1)) << gate_report();
    const Image resumed = screenshot();
    const auto disc = find_player_disc(resumed);
    EXPECT_TRUE(find_debug_line(resumed).found && disc && std::abs(disc->x - 560) < 1 &&
                std::abs(disc->y - 360) < 1)
        << "the debug view did not come back with the player where he stood";
    const DebugReadout line = read_debug_line(resumed);
    EXPECT_EQ(line.player_x, start_x) << line;
    EXPECT_EQ(line.player_y, start_y) << line;

    // Paused again, the button on the quit item ends the game.
    quit_from_pause();
}

INSTANTIATE_TEST_SUITE_P(ResumeWays, PauseTest,
                         ::testing::Values(ResumeCase{"EnterKey", Resume::enter_key},
                                           ResumeCase{"ButtonOnResume", Resume::button_on_resume}),
                         [](const ::testing::TestParamInfo<ResumeCase>& info) {
                             return info.param.name;
                         });

} // namespace
} // namespace e2e
