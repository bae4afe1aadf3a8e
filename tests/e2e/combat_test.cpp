// Firing and pausing: the held left button fires a shot every frame toward the pointer, and
// Escape opens the pause screen over the darkened game picture, from which the game resumes or
// quits.
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <thread>

#include "screens.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double pi = 3.141592653589793;

// Where the player's disc stands in the window while the camera rests on him at his start.
constexpr int player_screen_x = start_x - 990;
constexpr int player_screen_y = start_y - 240;

struct AimCase {
    const char* name;
    int pointer_x; // window coordinates
    int pointer_y;
};

std::ostream& operator<<(std::ostream& out, const AimCase& c)
{
    return out << c.name;
}

class FiringTest : public ScreenTest, public ::testing::WithParamInterface<AimCase> {};

// The angle between two directions, in degrees.
double angle_between(double ax, double ay, double bx, double by)
{
    const double dot = ax * bx + ay * by;
    const double norms = std::hypot(ax, ay) * std::hypot(bx, by);
    return norms == 0 ? 180.0 : std::acos(std::max(-1.0, std::min(1.0, dot / norms))) * 180 / pi;
}

TEST_P(FiringTest, HeldButtonFiresShotsThatFlyTowardThePointerAndStopsWhenReleased)
{
    const AimCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(write_open_level());
    ASSERT_NO_FATAL_FAILURE(play_until_camera_rests());
    ASSERT_TRUE(move_pointer(c.pointer_x, c.pointer_y));
    ASSERT_TRUE(wait_for_line([&](const DebugReadout& line) {
        return line.mouse_x == c.pointer_x && line.mouse_y == c.pointer_y;
    })) << "the debug line does not show the pointer at (" << c.pointer_x << ", " << c.pointer_y
        << "): " << read_debug_line(last_screenshot());

    // While the button is held, follow every shot disc (one colour per shot slot) from one
    // screenshot to the next, until enough shots were seen in flight. The game is frozen while
    // a screenshot is read and runs a slice between two, kept short enough that a shot (15 px
    // a frame) is seen again before it leaves the window, however slow the looks are.
    ASSERT_TRUE(button_down(1));
    std::map<std::uint32_t, Disc> previous;
    std::set<std::uint32_t> slots;
    int toward = 0, astray = 0;
    std::string stray;
    Pace pace(Millis(2), Millis(80));
    freeze_game();
    // A loaded machine with the sanitized game runs few frames a second: allow time.
    const auto until = Clock::now() + Millis(30000);
    while (Clock::now() < until && game_running() && (slots.size() < 3 || toward < 5)) {
        run_game_for(pace.slice());
        const Image shot = screenshot();
        if (shot.empty())
            continue;
        double fastest = 0;
        std::map<std::uint32_t, Disc> now;
        for (const Disc& d : find_discs(shot, is_shot_colour)) {
            const std::uint32_t key = (std::uint32_t(d.colour.r) << 16) |
                                      (std::uint32_t(d.colour.g) << 8) | std::uint32_t(d.colour.b);
            now[key] = d;
            slots.insert(key);
            const auto before = previous.find(key);
            if (before == previous.end() || d.pixels < 150 || before->second.pixels < 150)
                continue;
            const double mx = d.x - before->second.x;
            const double my = d.y - before->second.y;
            const double moved = std::hypot(mx, my);
            // A slot taken again by a new shot jumps back to the firing point: not a flight.
            // A jump elsewhere is a flight seen too seldom.
            const bool fresh =
                std::hypot(d.x - player_screen_x, d.y - player_screen_y) < 40 && moved > 100;
            if (!fresh)
                fastest = std::max(fastest, moved);
            if (moved < 5 || moved > 100)
                continue;
            const double off = angle_between(mx, my, c.pointer_x - player_screen_x,
                                              c.pointer_y - player_screen_y);
            if (off <= 30)
                ++toward;
            else {
                ++astray;
                stray = "a shot moved by (" + std::to_string(mx) + ", " + std::to_string(my) +
                        ")";
            }
        }
        previous.swap(now);
        pace.moved(fastest, 45);
    }
    thaw_game();
    button_up(1);

    EXPECT_GE(slots.size(), 3u) << "too few shots showed while the button was held";
    EXPECT_GE(toward, 5) << "too few shots were seen in flight";
    EXPECT_LE(astray * 5, toward) << stray << "; " << astray << " of " << toward + astray
                                  << " flights did not head for the pointer";

    // Released: no new shot, and those in flight leave the map.
    EXPECT_TRUE(wait_until(
        [](const Image& shot) { return find_discs(shot, is_shot_colour).empty(); }, Millis(15000)))
        << find_discs(last_screenshot(), is_shot_colour).size() << " shots still show";
    EXPECT_FALSE(wait_until(
        [](const Image& shot) { return !find_discs(shot, is_shot_colour).empty(); }, Millis(500)))
        << "a shot showed after the button was released";
    const DebugReadout line = read_debug_line(last_screenshot());
    EXPECT_EQ(line.player_x, start_x) << "firing moved the player: " << line;
    EXPECT_EQ(line.player_y, start_y) << "firing moved the player: " << line;
    EXPECT_TRUE(game_running());
    if (HasFailure())
        save_for_diagnosis(last_screenshot(), "after-firing");
}

// The player stands at (560, 360) in the window; the pointer lies on each side of him in turn.
INSTANTIATE_TEST_SUITE_P(PointerSides, FiringTest,
                         ::testing::Values(AimCase{"Left", 50, 263}, AimCase{"Right", 790, 263},
                                           AimCase{"Above", 560, 20}, AimCase{"Below", 560, 590}),
                         [](const ::testing::TestParamInfo<AimCase>& info) {
                             return info.param.name;
                         });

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
        compare.ignore = {around(px_, py_)};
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
        return look_behind_pause(shot, pause_, around(px_, py_), Rect{50, 580, 710 - 50 + 1, 10},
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
            << "the health bar does not show darkened: " << behind.bar_dark << " of "
            << behind.bar << " pixels are dark red; at (60, 585) the window shows "
            << shot.rgb(60, 585);
    }

    bool point_at(int x, int y)
    {
        if (!move_pointer(x, y))
            return false;
        px_ = x;
        py_ = y;
        return true;
    }
    Image pause_;
    int px_ = 400; // where point_at left the pointer
    int py_ = 500;
};

TEST_P(PauseTest, EscapePausesOverTheDarkenedGamePictureAndTheGameResumesThenQuits)
{
    ASSERT_NO_FATAL_FAILURE(write_open_level());
    ASSERT_NO_FATAL_FAILURE(play_until_camera_rests());

    ASSERT_TRUE(tap_key(XK_Escape));
    ASSERT_TRUE(wait_until([&](const Image& shot) { return shows(shot, pause_); }, Millis(10000)))
        << "Escape did not open the pause screen";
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

    // Escape means nothing on the pause screen.
    ASSERT_TRUE(tap_key(XK_Escape, Millis(300)));
    std::this_thread::sleep_for(Millis(500));
    ASSERT_TRUE(game_running());
    EXPECT_TRUE(shows(screenshot(), pause_)) << "the pause screen closed on Escape";

    if (GetParam().resume == Resume::enter_key) {
        ASSERT_TRUE(tap_key(XK_Return));
    } else {
        ASSERT_TRUE(point_at(390, 303));
        ASSERT_TRUE(resume_item.contains(390, 303));
        ASSERT_TRUE(tap_button(1));
        ASSERT_TRUE(point_at(400, 500));
    }
    // The debug view again, the player where he stood.
    EXPECT_TRUE(wait_until(
        [](const Image& shot) {
            const auto disc = find_player_disc(shot);
            return find_debug_line(shot).found && disc && std::abs(disc->x - 560) < 1 &&
                   std::abs(disc->y - 360) < 1;
        },
        Millis(3000)))
        << "the debug view did not come back";
    EXPECT_TRUE(wait_for_line([](const DebugReadout& line) {
        return line.player_x == start_x && line.player_y == start_y;
    })) << read_debug_line(last_screenshot());

    // Paused again, the button on the quit item ends the game.
    quit_from_pause();
}

INSTANTIATE_TEST_SUITE_P(ResumeWays, PauseTest,
                         ::testing::Values(ResumeCase{"EnterKey", Resume::enter_key},
                                           ResumeCase{"ButtonOnResume",
                                                      Resume::button_on_resume}),
                         [](const ::testing::TestParamInfo<ResumeCase>& info) {
                             return info.param.name;
                         });

} // namespace
} // namespace e2e
