// The title menu: its hover rectangles, what each pass draws, and which of
// Escape, Enter and a button decides. The menu polls held states, so a test
// sets them before calling it; a held key or a button over an item ends it
// in its first pass.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "allegro_fixture.h"
#include "main.h"
#include "window_screen.h"

namespace {

using namespace std::chrono_literals;

const rgb magenta = {255, 0, 255};
const rgb menu_colour = {30, 60, 90};
// Each item picture paints its own colour over the corner (0..9, 0..9), so
// the screen there tells which picture a pass drew last; it also paints a
// spot of its own that the other item's picture leaves see-through.
const rgb play_mark = {40, 140, 40};
const rgb quit_mark = {140, 40, 40};
const int menu_hole_x = 20; // a mask-coloured block of the menu picture itself
const int play_spot_x = 35;
const int quit_spot_x = 55;

// The three pictures of the title menu, drawn in memory.
struct menu_pictures {
    unique_bitmap menu = filled_bitmap(800, 600, menu_colour);
    unique_bitmap play = filled_bitmap(800, 600, magenta);
    unique_bitmap quit = filled_bitmap(800, 600, magenta);
    menu_pictures()
    {
        rectfill(menu.get(), menu_hole_x, 0, menu_hole_x + 9, 9, makecol(255, 0, 255));
        for (int left : {0, play_spot_x - 5})
            rectfill(play.get(), left, 0, left + 9, 9,
                     makecol(play_mark.r, play_mark.g, play_mark.b));
        for (int left : {0, quit_spot_x - 5})
            rectfill(quit.get(), left, 0, left + 9, 9,
                     makecol(quit_mark.r, quit_mark.g, quit_mark.b));
    }
    int run() { return title_menu(menu.get(), play.get(), quit.get()); }
};


class title_menu_screen : public ::testing::Test {
  protected:
    void SetUp() override
    {
        release_everything();
        clear_to_color(screen, makecol(0, 0, 0));
    }
    void TearDown() override { release_everything(); }
    static void release_everything()
    {
        key[KEY_ENTER] = 0;
        key[KEY_ESC] = 0;
        key[KEY_SPACE] = 0;
        mouse_b = 0;
        mouse_x = 0;
        mouse_y = 0;
    }

    // Runs the title menu on its own thread beside `meanwhile`; the choice it
    // made by itself within `budget` of its first pass showing, or 0. The
    // choice is read before the menu is ended: Escape is held, and the
    // buttons let go, if it is still running.
    int choice_by_itself(
        std::chrono::milliseconds budget, const std::function<void()>& meanwhile = [] {})
    {
        choice = 0;
        // Every pass draws the corner, so its colour shows when one has run.
        put_rgb(screen, 5, 5, unpainted);
        std::thread menu_thread([&] { choice = pictures.run(); });
        meanwhile();
        screen_shows_a_pass();
        const auto until = std::chrono::steady_clock::now() + budget;
        while (choice == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
        const int by_itself = choice;
        if (by_itself == 0) {
            mouse_b = 0;
            key[KEY_ESC] = 1;
        }
        menu_thread.join();
        return by_itself;
    }

    // Waits, within five seconds, for the corner to show a pass's drawing.
    static void screen_shows_a_pass()
    {
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (on_screen(5, 5) == unpainted && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
    }

    menu_pictures pictures;
    std::atomic<int> choice{0}; // what the running menu returned, 0 until then
};

struct hover_row {
    int x, y;
    int item;
};
const hover_row hover_rows[] = {
    {340, 350, TITLE_NONE}, {341, 316, TITLE_PLAY}, {509, 399, TITLE_PLAY}, {510, 399, TITLE_NONE},
    {341, 400, TITLE_NONE}, {400, 315, TITLE_NONE}, {281, 451, TITLE_QUIT}, {449, 514, TITLE_QUIT},
    {450, 500, TITLE_NONE}, {300, 515, TITLE_NONE}, {280, 480, TITLE_NONE}, {300, 450, TITLE_NONE},
};
const rgb corner_of[] = {menu_colour, play_mark, quit_mark};

TEST_F(title_menu_screen, the_item_under_the_pointer_is_the_one_whose_rectangle_holds_it)
{
    for (const hover_row& r : hover_rows)
        EXPECT_EQ(title_item_at(r.x, r.y), r.item) << r.x << ", " << r.y;
}

TEST_F(title_menu_screen, a_pass_draws_the_picture_of_the_item_under_the_pointer)
{
    for (const hover_row& r : hover_rows) {
        clear_to_color(screen, makecol(0, 0, 0));
        mouse_x = r.x;
        mouse_y = r.y;
        key[KEY_ENTER] = 1; // exactly one pass
        EXPECT_EQ(choice_by_itself(2s), TITLE_PLAY) << r.x << ", " << r.y;
        EXPECT_EQ(on_screen(5, 5), corner_of[r.item]) << r.x << ", " << r.y;
        // The menu picture is copied whole, its mask colour too; an item's
        // picture is drawn masked over what the screen held.
        const rgb hole = r.item == TITLE_NONE ? magenta : rgb{0, 0, 0};
        EXPECT_EQ(on_screen(menu_hole_x + 5, 5), hole) << r.x << ", " << r.y;
        const rgb behind = r.item == TITLE_NONE ? menu_colour : rgb{0, 0, 0};
        EXPECT_EQ(on_screen(400, 300), behind) << r.x << ", " << r.y;
    }
}

TEST_F(title_menu_screen, escape_beats_enter_which_beats_a_button)
{
    struct row {
        const char* what;
        int x, y;
        int buttons;
        bool enter, escape;
        int choice;
    };
    const row rows[] = {
        {"left button on play", 400, 350, 1, false, false, TITLE_PLAY},
        {"left button on quit", 400, 480, 1, false, false, TITLE_QUIT},
        {"right button on quit", 400, 480, 2, false, false, TITLE_QUIT},
        {"middle button on play", 400, 350, 4, false, false, TITLE_PLAY},
        {"Enter off the items", 100, 100, 0, true, false, TITLE_PLAY},
        {"Enter and a button on quit", 400, 480, 1, true, false, TITLE_PLAY},
        {"Escape off the items", 100, 100, 0, false, true, TITLE_QUIT},
        {"Escape and a button on play", 400, 350, 1, false, true, TITLE_QUIT},
        {"Escape and Enter", 400, 350, 0, true, true, TITLE_QUIT},
    };
    for (const row& r : rows) {
        mouse_x = r.x;
        mouse_y = r.y;
        mouse_b = r.buttons;
        key[KEY_ENTER] = r.enter ? 1 : 0;
        key[KEY_ESC] = r.escape ? 1 : 0;
        EXPECT_EQ(choice_by_itself(2s), r.choice) << r.what;
        release_everything();
    }
}

TEST_F(title_menu_screen, a_button_off_the_items_or_another_key_chooses_nothing)
{
    mouse_x = 100;
    mouse_y = 100;
    mouse_b = 3;
    key[KEY_SPACE] = 1;
    auto stay_then_slide_onto_quit = [this] {
        // The menu picture shows and the menu goes round its loop, still
        // choosing nothing 150 ms later; then the pointer brings the held
        // buttons onto quit.
        ASSERT_TRUE(screen_shows(5, 5, menu_colour));
        const auto shown = std::chrono::steady_clock::now();
        EXPECT_TRUE(screen_goes_round(5, 5, [this] { return choice != 0; }))
            << "the menu ended with a button off the items and Space held, choosing "
            << choice.load();
        std::this_thread::sleep_until(shown + 150ms);
        EXPECT_EQ(choice.load(), 0);
        mouse_x = 400;
        mouse_y = 480;
    };
    EXPECT_EQ(choice_by_itself(5s, stay_then_slide_onto_quit), TITLE_QUIT);
    EXPECT_EQ(on_screen(5, 5), quit_mark);
}

TEST_F(title_menu_screen, a_highlight_stays_until_a_pass_with_no_item_repaints_the_menu)
{
    auto play_then_quit_then_off_then_play = [] {
        mouse_x = 400;
        mouse_y = 350;
        EXPECT_TRUE(screen_shows(5, 5, play_mark));
        mouse_y = 480;
        EXPECT_TRUE(screen_shows(5, 5, quit_mark));
        // Both highlights show where the other picture is see-through.
        EXPECT_EQ(on_screen(play_spot_x, 5), play_mark);
        EXPECT_EQ(on_screen(quit_spot_x, 5), quit_mark);
        mouse_x = 100;
        EXPECT_TRUE(screen_shows(5, 5, menu_colour));
        EXPECT_EQ(on_screen(play_spot_x, 5), menu_colour);
        EXPECT_EQ(on_screen(quit_spot_x, 5), menu_colour);
        mouse_x = 400;
        mouse_y = 350;
        EXPECT_TRUE(screen_shows(5, 5, play_mark));
        key[KEY_ENTER] = 1;
    };
    EXPECT_EQ(choice_by_itself(5s, play_then_quit_then_off_then_play), TITLE_PLAY);
    EXPECT_EQ(on_screen(play_spot_x, 5), play_mark);
    EXPECT_EQ(on_screen(quit_spot_x, 5), menu_colour);
    EXPECT_EQ(on_screen(menu_hole_x + 5, 5), magenta);
}

} // namespace
