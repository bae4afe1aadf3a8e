// One whole run of the game on its own level-1 pictures: the title menu, the briefing, the
// debug view, the game picture, the pause screen, a resume and the quit from the pause screen.
// With GROVEFIRE_SCREENSHOTS naming a folder, the run also leaves there the pictures the README
// shows: game.png (the game picture) and briefing.png (a briefing page).
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "screens.h"

namespace e2e {
namespace {

constexpr int pages = 17;
constexpr int chief_pages = 8;
constexpr int readme_page = 3;

// Where the pointer rests during the run: on no item of the pause screen, off the bar.
constexpr int rest_x = 790;
constexpr int rest_y = 10;

class PlaythroughTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        collision_ = picture("game/level/1/collision.bmp");
        lose_ = picture("game/quit/lose.bmp");
        pause_ = picture("pause/pause.bmp");
        chief_ = picture("game/intro/chef.bmp");
        sergeant_ = picture("game/intro/sergent.bmp");
        for (int page = 1; page <= pages; ++page)
            speech_.push_back(picture("game/intro/" + std::to_string(page) + ".bmp"));
        bool loaded = !collision_.empty() && !lose_.empty() && !pause_.empty() && !chief_.empty() &&
                      !sergeant_.empty();
        for (const Image& s : speech_)
            loaded = loaded && !s.empty();
        ASSERT_TRUE(loaded) << "cannot read the generated pictures";
    }

    // Compares whole pictures, leaving out the pointer's surroundings.
    bool shows(const Image& shot, const Image& picture, int x = 0, int y = 0) const
    {
        Compare compare;
        compare.ignore = {around(pointer_x(), pointer_y())};
        return shows_picture(shot, picture, x, y, compare);
    }

    // The briefing page: its speech picture right of the portrait, near the bottom, told apart
    // from the page before on the pixels where the two speech pictures differ; and the portrait
    // of who speaks it (the chief for the first eight pages) at the lower left.
    bool shows_page(const Image& shot, int page) const
    {
        const Image& speech = speech_[page - 1];
        const int sx = chief_.width() + 30;
        const int sy = 600 - speech.height() - 15;
        const Image& portrait = page <= chief_pages ? chief_ : sergeant_;
        if (!shows(shot, speech, sx, sy) || !shows(shot, portrait, 0, 600 - chief_.height()))
            return false;
        if (page == 1)
            return true;
        const Image& before = speech_[page - 2];
        long differ = 0, matched = 0;
        for (int y = 0; y < speech.height() && y < before.height(); ++y)
            for (int x = 0; x < speech.width() && x < before.width(); ++x) {
                const Rgb mine = speech.rgb(x, y);
                if (is_magenta(mine) || near(mine, before.rgb(x, y), 8))
                    continue;
                ++differ;
                matched += near(shot.rgb(sx + x, sy + y), mine, 8) ? 1 : 0;
            }
        return differ >= 50 && double(matched) >= 0.95 * double(differ);
    }

    // What went wrong at a stage, with the lose picture named when it shows.
    std::string trouble(const std::string& stage)
    {
        const Image& shot = last_screenshot();
        if (!shot.empty() && shows(shot, lose_))
            return "the game was lost (the lose picture shows) during " + stage;
        if (!game_running())
            return "the game ended during " + stage + "; it printed: " + game_output();
        return "at " + stage + " the debug line reads " + [&] {
            std::ostringstream out;
            out << read_debug_line(shot) << "; " << gate_report();
            return out.str();
        }();
    }

    // Whether GROVEFIRE_SCREENSHOTS names a folder for the README's pictures.
    static bool readme_pictures()
    {
        const char* folder = std::getenv("GROVEFIRE_SCREENSHOTS");
        return folder != nullptr && *folder != '\0';
    }

    // Saves the shot as a README picture when GROVEFIRE_SCREENSHOTS names a folder.
    void save_for_readme(const Image& shot, const std::string& name)
    {
        if (!readme_pictures())
            return;
        const std::string path = std::string(std::getenv("GROVEFIRE_SCREENSHOTS")) + "/" + name;
        EXPECT_TRUE(shot.save(path)) << "cannot write " << path;
    }

    Image collision_;
    Image lose_;
    Image pause_;
    Image chief_;
    Image sergeant_;
    std::vector<Image> speech_;
};

// The game is held from its first frame and runs only the frames each stage needs, far fewer
// than the 59 the thornlings need to end a game (the first comes out in frame 10, and contact
// takes a net 2 of his 100 health a frame): it cannot be lost, whatever the level's random row
// and the spawns draw.
TEST_F(PlaythroughTest, MenuBriefingDebugViewGamePicturePauseResumeAndQuitOnLevelOne)
{
    // The title menu.
    hold_for_play();
    ASSERT_NO_FATAL_FAILURE(start_at_menu());
    EXPECT_TRUE(shows(last_screenshot(), title_menu().expected(MenuLook::menu)));
    ASSERT_TRUE(point_and_wait(rest_x, rest_y, MenuLook::menu));

    // The briefing: every page shows its speech and portrait until a held Space turns it. The
    // game is held inside each page's rest, where the page is looked at; Space is pressed once
    // the rest is over and let go inside the next page's rest, so that it turns one page.
    ASSERT_TRUE(screen_tap(XK_Return)) << "the game's key table never showed Enter";
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE("briefing page " + std::to_string(page));
        ASSERT_TRUE(wait_in_rest(page)) << "page " << page << " did not rest; "
                                        << trouble("the briefing");
        ASSERT_EQ(rests_begun(), page) << trouble("the briefing");
        const Image shown = screenshot();
        EXPECT_TRUE(shows_page(shown, page)) << "page " << page << " did not show";
        if (page == readme_page)
            save_for_readme(shown, "briefing.png");
        ASSERT_TRUE(finish_rest(page)) << "page " << page << "'s rest did not end; "
                                       << trouble("the briefing");
        ASSERT_TRUE(screen_press(XK_space)) << "the game's key table never showed Space down";
        if (page < pages) {
            ASSERT_TRUE(wait_in_rest(page + 1))
                << "Space did not turn page " << page << "; " << trouble("the briefing");
        }
        ASSERT_TRUE(page == pages || screen_release(XK_space))
            << "the game's key table never showed Space up";
    }
    // The first frame: the debug view, the object map of level 1 under the debug line.
    ASSERT_TRUE(wait_held(Millis(15000)))
        << "the game did not begin after the last page; " << trouble("the set-up");
    ASSERT_TRUE(screen_release(XK_space)) << "the game's key table never showed Space up";
    ASSERT_TRUE(run_frames(1)) << gate_report();
    const Image map_view = screenshot();
    std::string why;
    EXPECT_TRUE(find_debug_line(map_view).found && shows_object_map(map_view, collision_, &why))
        << "the first frame is not the debug view: " << why;
    const DebugReadout first_line = read_debug_line(map_view);
    EXPECT_TRUE(first_line.found) << first_line;
    EXPECT_GT(first_line.trees, 0) << "level 1 has trees: " << first_line;
    // The game sets the pointer in the middle of the window: move it off the pause items.
    ASSERT_TRUE(park_pointer(rest_x, rest_y));

    // Keypad 5, taken in while a frame is held: the next frame is the game picture with its
    // sprites, and the health bar along the bottom.
    ASSERT_TRUE(press_key(XK_KP_Begin));
    ASSERT_TRUE(run_frames(1)) << gate_report();
    ASSERT_TRUE(release_key(XK_KP_Begin));
    ASSERT_TRUE(run_frames(1)) << gate_report();
    // The health bar: red on rows 580 to 589 from x 50 to 7 * health + 10, and no further.
    // Empty when the shot shows it so, otherwise where it does not.
    const auto health_bar_miss = [](const Image& shot, const DebugReadout& line) -> std::string {
        const int right = 7 * line.health + 10;
        if (!line.found || line.health <= 5)
            return "no health bar to look at, the debug line reads " + line.text;
        for (int y = 580; y <= 589; ++y)
            for (int x = 50; x <= right + 1; ++x)
                if ((shot.rgb(x, y) == Rgb{255, 0, 0}) != (x <= right))
                    return "at (" + std::to_string(x) + ", " + std::to_string(y) +
                           ") the health bar is " + (x <= right ? "not red" : "red") +
                           "; at health " + std::to_string(line.health) + " it is red from x 50 " +
                           "to x " + std::to_string(right) + " (7 * health + 10)";
        return "";
    };
    const Image game_view = screenshot();
    const DebugReadout game_line = read_debug_line(game_view);
    const std::string bar_miss = health_bar_miss(game_view, game_line);
    ASSERT_TRUE(bar_miss.empty()) << "keypad 5 did not show the game picture with its health bar: "
                                  << bar_miss << "; " << trouble("the game picture");
    EXPECT_FALSE(shows_object_map(game_view, collision_));

    // Escape, taken in while a frame is held: the pause screen over that frame, darkened. The
    // window may show the picture a moment before the darkened frame around it: wait for both,
    // then look at them whole.
    const auto behind_pause = [&](const Image& shot) {
        // Where pause.bmp leaves the frame showing, every colour is at most half bright, and
        // the health bar shows in dark red.
        return look_behind_pause(shot, pause_, around(pointer_x(), pointer_y()),
                                 Rect{50, 580, 11, 10},
                                 [](Rgb c) { return c.r <= 128 && c.g <= 128 && c.b <= 128; });
    };
    ASSERT_TRUE(press_key(XK_Escape));
    const std::int64_t paused_after = held_frame() + 1;
    ASSERT_TRUE(run_into_screen([&](const Image& shot) { return shows(shot, pause_); }))
        << "Escape did not open the pause screen; " << trouble("the pause");
    ASSERT_TRUE(key_up(XK_Escape));
    wait_until(
        [&](const Image& shot) {
            const BehindPause behind = behind_pause(shot);
            return shows(shot, pause_) && behind.bar > 0 && behind.bar_dark == behind.bar &&
                   double(behind.frame_dark) >= 0.99 * double(behind.frame);
        },
        Millis(3000));
    const Image paused = last_screenshot();
    ASSERT_TRUE(shows(paused, pause_)) << trouble("the pause");
    {
        const BehindPause behind = behind_pause(paused);
        ASSERT_GT(behind.frame, 100000) << "pause.bmp leaves too little of the frame showing";
        EXPECT_GE(double(behind.frame_dark), 0.99 * double(behind.frame))
            << "the frame behind the pause screen is not darkened: "
            << behind.frame - behind.frame_dark << " of " << behind.frame
            << " pixels are brighter than half";
        ASSERT_GT(behind.bar, 0) << "pause.bmp covers the start of the health bar";
        EXPECT_EQ(behind.bar_dark, behind.bar)
            << "the health bar does not show darkened; at (55, 585) the window shows "
            << paused.rgb(55, 585);
        if (HasFailure())
            save_for_diagnosis(paused, "paused");
    }

    // Enter: the game goes on with the frame after the pause, and its frames move again: the
    // pointer moved meanwhile shows on the debug line of the next.
    ASSERT_TRUE(screen_tap(XK_Return)) << "the game's key table never showed Enter";
    ASSERT_TRUE(wait_held(Millis(10000)))
        << "Enter did not resume the game; " << trouble("the resume");
    EXPECT_EQ(held_frame(), paused_after + 1);
    ASSERT_TRUE(park_pointer(rest_x - 40, rest_y));
    ASSERT_TRUE(run_frames(2)) << gate_report();
    const Image resumed = screenshot();
    const DebugReadout resumed_line = read_debug_line(resumed);
    EXPECT_FALSE(shows(resumed, pause_)) << "the pause picture stays after the resume";
    EXPECT_TRUE(resumed_line.found && resumed_line.mouse_x == rest_x - 40)
        << "the frames stand still after the resume: the debug line reads " << resumed_line << "; "
        << trouble("the resume");
    EXPECT_LT(held_frame(), 59) << "the stages ran more frames than the thornlings need";

    // The README's picture of the game: once the camera has come to rest over the ranger, a
    // hundred frames on. Only then can the thornlings catch him: if they have, pick other
    // draws with GROVEFIRE_E2E_SEED.
    if (readme_pictures()) {
        ASSERT_TRUE(run_frames(100)) << trouble("the README's picture");
        const Image walk_view = screenshot();
        if (!shows(walk_view, lose_) &&
            health_bar_miss(walk_view, read_debug_line(walk_view)).empty())
            save_for_readme(walk_view, "game.png");
    }

    // Escape again, and the pause screen's quit item ends the game.
    quit_from_pause([&] { return trouble("the second pause"); });
}

} // namespace
} // namespace e2e
