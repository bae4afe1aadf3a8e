// The pause screen: the darkened frame, the hover rectangles, the choice,
// and how the end of a pass serves it.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "allegro_fixture.h"
#include "environment.h"
#include "pause.h"
#include "thread_clock.h"
#include "window_screen.h"

namespace {

using namespace std::chrono_literals;

const rgb magenta = {255, 0, 255};
// Each pause picture paints its own colour over the corner (0..9, 0..9), so
// the screen there tells which one was drawn last. The resume and quit
// pictures also mark a spot that the pause picture leaves see-through.
const rgb pause_mark = {10, 20, 30};
const rgb play_mark = {40, 50, 60};
const rgb quit_mark = {70, 80, 90};
const rgb lose_mark = {200, 10, 10};
const rgb win_mark = {10, 200, 10};
const int play_spot_x = 35;
const int quit_spot_x = 55;
// The white back buffer as the pause screen shows it, darkened.
const rgb darkened_white = {127, 127, 127};

// A picture of the screen's size, see-through but for the given blocks.
void write_marked_picture(scratch_folder& folder, const char* path, rgb colour,
                          std::initializer_list<int> block_lefts, int block_size = 10)
{
    unique_bitmap picture = filled_bitmap(800, 600, magenta);
    for (int left : block_lefts)
        rectfill(picture.get(), left, 0, left + block_size - 1, block_size - 1,
                 makecol(colour.r, colour.g, colour.b));
    folder.write_picture(path, picture.get());
}

// A world whose back buffer is white but for a few pixels, with the three
// pause pictures and the lose picture in its folder.
struct paused_world : test_world {
    paused_world() : test_world(100, 100)
    {
        write_pause_picture(pause_mark);
        write_marked_picture(folder, "picture/pause/play.bmp", play_mark, {0, play_spot_x - 5});
        write_marked_picture(folder, "picture/pause/quit.bmp", quit_mark, {0, quit_spot_x - 5});
        write_marked_picture(folder, "picture/game/quit/lose.bmp", lose_mark, {0}, 5);
        write_marked_picture(folder, "picture/game/quit/win.bmp", win_mark, {0}, 5);
        clear_to_color(environment->buffer, makecol(255, 255, 255));
        put_rgb(environment->buffer, 400, 500, {1, 0, 3});
        put_rgb(environment->buffer, 401, 500, {201, 100, 51});
        clear_to_color(screen, makecol(0, 0, 0));
    }
    void write_pause_picture(rgb colour)
    {
        write_marked_picture(folder, "picture/pause/pause.bmp", colour, {0});
    }
};

// Every test starts and ends with no key or button held.
class pause_screen : public ::testing::Test {
  protected:
    void SetUp() override { release_everything(); }
    void TearDown() override { release_everything(); }
    static void release_everything()
    {
        key[KEY_ENTER] = 0;
        key[KEY_ESC] = 0;
        mouse_b = 0;
        mouse_x = 0;
        mouse_y = 0;
    }

    // Runs `waiting` (the pause screen, or the end of a pass) on its own
    // thread and `meanwhile` beside it; true when it returned by itself
    // within `budget` of `meanwhile`'s end. It is always ended: Enter is
    // held, and the buttons let go, if it is still open.
    static bool ends_by_itself(
        const std::function<void()>& waiting, std::chrono::milliseconds budget,
        const std::function<void()>& meanwhile = [] {})
    {
        std::atomic<bool> done{false};
        std::atomic<bool> clock_known{false};
        std::thread screen_thread([&] {
            screen_processor = processor_clock_of(pthread_self());
            clock_known = true;
            waiting();
            done = true;
        });
        while (!clock_known)
            std::this_thread::yield();
        meanwhile();
        const auto until = std::chrono::steady_clock::now() + budget;
        while (!done && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
        const bool by_itself = done;
        if (!by_itself) {
            mouse_b = 0;
            key[KEY_ENTER] = 1;
        }
        screen_thread.join();
        return by_itself;
    }
    // The processor clock of the thread that ends_by_itself runs its screen
    // on, known before `meanwhile` starts.
    static inline clockid_t screen_processor{};

    // For `meanwhile`: waits until the screen's thread has spent 50 ms of its
    // own processor time from now, or `returned` holds. A screen that waits
    // for a key spins in its poll loop, so by then it has read the keys and
    // buttons held now many times over, however seldom it got the processor.
    // Fails only when 20 s run out first.
    static ::testing::AssertionResult screen_polls(const std::function<bool()>& returned)
    {
        std::chrono::nanoseconds now{0};
        processor_time(screen_processor, now);
        if (spin_past(screen_processor, now, 50ms, returned, 20s) == spin_end::out_of_time)
            return ::testing::AssertionFailure()
                   << "the screen's thread did not spend 50 ms of processor within 20 s";
        return ::testing::AssertionSuccess();
    }

    static bool pause_ends_by_itself(t_environment* environment,
                                     std::chrono::milliseconds budget = 5s)
    {
        return ends_by_itself([environment] { menu(environment); }, budget);
    }

    // Runs the pause screen on its own thread with the keys and buttons held
    // as they are, and tells whether it was still open, with no quit request
    // raised, once the darkened frame had stood 150 ms on the screen and the
    // screen had gone round its loop with those states. That is settled
    // before the screen is ended (Enter held, the buttons let go), so how it
    // ends then is not counted.
    static ::testing::AssertionResult pause_stays_open(t_environment* environment)
    {
        std::atomic<bool> done{false};
        std::thread screen_thread([&] {
            menu(environment);
            done = true;
        });
        ::testing::AssertionResult open = ::testing::AssertionSuccess();
        if (!screen_shows(200, 200, darkened_white)) {
            open = ::testing::AssertionFailure() << "the darkened frame never showed";
        } else {
            const auto shown = std::chrono::steady_clock::now();
            const bool went_round = screen_goes_round(5, 5, [&done] { return done.load(); });
            while (!done && std::chrono::steady_clock::now() < shown + 150ms)
                std::this_thread::sleep_for(1ms);
            const int quit = environment->action.quit;
            if (done)
                open = ::testing::AssertionFailure()
                       << "the pause screen ended by itself, quit request " << quit;
            else if (!went_round)
                open = ::testing::AssertionFailure()
                       << "the pause screen stopped drawing its passes";
            else if (quit != 0)
                open = ::testing::AssertionFailure()
                       << "the open pause screen raised the quit request";
        }
        mouse_b = 0;
        key[KEY_ENTER] = 1;
        screen_thread.join();
        return open;
    }
};

struct hover_row {
    int x, y;
    int item; // 0 none, 1 resume, 2 quit
};
const hover_row hover_rows[] = {
    {270, 300, 0}, {271, 288, 1}, {510, 319, 1}, {511, 319, 0}, {271, 320, 0}, {305, 365, 2},
    {474, 394, 2}, {475, 394, 0}, {304, 380, 0}, {400, 287, 0}, {400, 364, 0}, {400, 395, 0},
};
const rgb item_marks[] = {pause_mark, play_mark, quit_mark};

TEST_F(pause_screen, each_pass_draws_the_picture_of_the_item_under_the_pointer)
{
    for (const hover_row& r : hover_rows) {
        paused_world world;
        mouse_x = r.x;
        mouse_y = r.y;
        // Enter held from the start: exactly one waiting pass, then resume.
        key[KEY_ENTER] = 1;
        ASSERT_TRUE(pause_ends_by_itself(world.environment)) << r.x << ", " << r.y;
        EXPECT_EQ(on_screen(5, 5), item_marks[r.item]) << r.x << ", " << r.y;
        EXPECT_EQ(world.environment->action.quit, 0) << r.x << ", " << r.y;
    }
}

TEST_F(pause_screen, a_held_button_chooses_the_item_under_the_pointer_and_nothing_off_them)
{
    int row_number = 0;
    for (const hover_row& r : hover_rows) {
        paused_world world;
        mouse_x = r.x;
        mouse_y = r.y;
        // Any button chooses: the rows take the left, right and middle one in turn.
        mouse_b = 1 << (row_number++ % 3);
        if (r.item == 0) {
            EXPECT_TRUE(pause_stays_open(world.environment)) << r.x << ", " << r.y;
        } else {
            EXPECT_TRUE(pause_ends_by_itself(world.environment)) << r.x << ", " << r.y;
            EXPECT_EQ(world.environment->action.quit, r.item == 2 ? 1 : 0) << r.x << ", " << r.y;
        }
        release_everything();
    }
}

TEST_F(pause_screen, enter_resumes_even_with_a_button_held_over_quit)
{
    paused_world world;
    mouse_x = 400;
    mouse_y = 380;
    mouse_b = 1;
    key[KEY_ENTER] = 1;
    ASSERT_TRUE(pause_ends_by_itself(world.environment));
    EXPECT_EQ(world.environment->action.quit, 0);
    EXPECT_EQ(on_screen(5, 5), quit_mark);
}

TEST_F(pause_screen, escape_neither_resumes_nor_quits)
{
    struct row {
        int x, y;
    };
    const row rows[] = {{100, 100}, {400, 300}, {400, 380}};
    for (const row& r : rows) {
        paused_world world;
        mouse_x = r.x;
        mouse_y = r.y;
        key[KEY_ESC] = 1;
        EXPECT_TRUE(pause_stays_open(world.environment)) << r.x << ", " << r.y;
        release_everything();
    }
}

TEST_F(pause_screen, the_frame_behind_is_the_back_buffer_with_every_component_halved)
{
    paused_world world;
    mouse_x = 100;
    mouse_y = 100;
    key[KEY_ENTER] = 1;
    ASSERT_TRUE(pause_ends_by_itself(world.environment));

    EXPECT_EQ(on_screen(400, 500), (rgb{0, 0, 1}));
    EXPECT_EQ(on_screen(401, 500), (rgb{100, 50, 25}));
    EXPECT_EQ(on_screen(10, 10), (rgb{127, 127, 127}));
    EXPECT_EQ(on_screen(799, 599), (rgb{127, 127, 127}));
    EXPECT_EQ(on_screen(799, 0), (rgb{127, 127, 127}));
    // The pause picture lies over it, masked.
    EXPECT_EQ(on_screen(9, 9), pause_mark);
    // The back buffer keeps its own values.
    EXPECT_EQ(pixel_rgb(world.environment->buffer, 400, 500), (rgb{1, 0, 3}));
    EXPECT_EQ(pixel_rgb(world.environment->buffer, 401, 500), (rgb{201, 100, 51}));
    EXPECT_EQ(pixel_rgb(world.environment->buffer, 10, 10), (rgb{255, 255, 255}));
}

TEST_F(pause_screen, a_highlight_stays_where_the_pause_picture_is_see_through)
{
    paused_world world;
    auto over_resume_then_off_then_over_quit_then_off = [] {
        mouse_x = 400;
        mouse_y = 300;
        EXPECT_TRUE(screen_shows(play_spot_x, 5, play_mark));
        mouse_x = 100;
        EXPECT_TRUE(screen_shows(5, 5, pause_mark));
        mouse_x = 400;
        mouse_y = 380;
        EXPECT_TRUE(screen_shows(quit_spot_x, 5, quit_mark));
        mouse_x = 100;
        EXPECT_TRUE(screen_shows(5, 5, pause_mark));
        key[KEY_ENTER] = 1;
    };
    const bool closed = ends_by_itself([&] { menu(world.environment); }, 5s,
                                       over_resume_then_off_then_over_quit_then_off);
    EXPECT_TRUE(closed);
    EXPECT_EQ(on_screen(5, 5), pause_mark);
    EXPECT_EQ(on_screen(play_spot_x, 5), play_mark);
    EXPECT_EQ(on_screen(quit_spot_x, 5), quit_mark);
    EXPECT_EQ(world.environment->action.quit, 0);
}

TEST_F(pause_screen, each_opening_loads_the_pictures_and_darkens_the_back_buffer_afresh)
{
    paused_world world;
    key[KEY_ENTER] = 1;
    ASSERT_TRUE(pause_ends_by_itself(world.environment));
    ASSERT_EQ(on_screen(5, 5), pause_mark);

    const rgb new_mark = {90, 30, 150};
    world.write_pause_picture(new_mark);
    put_rgb(world.environment->buffer, 100, 100, {50, 51, 52});
    clear_to_color(screen, makecol(0, 0, 0));
    ASSERT_TRUE(pause_ends_by_itself(world.environment));
    EXPECT_EQ(on_screen(5, 5), new_mark);
    EXPECT_EQ(on_screen(100, 100), (rgb{25, 25, 26}));
    EXPECT_EQ(on_screen(400, 500), (rgb{0, 0, 1}));
}

TEST_F(pause_screen, the_end_of_the_pass_stands_in_the_pause_screen_until_a_choice)
{
    struct row {
        const char* choice;
        int x, y;
        bool enter;
        int buttons;
        int quit;
    };
    const row rows[] = {{"resume with Enter", 100, 100, true, 0, 0},
                        {"resume with the right button", 400, 300, false, 2, 0},
                        {"quit with the left button", 400, 380, false, 1, 1}};
    for (const row& r : rows) {
        paused_world world;
        world.environment->action.menu = 1;
        mouse_x = r.x;
        mouse_y = r.y;
        std::atomic<bool> returned{false};
        auto hold_then_choose = [&] {
            // The pass does not end while the pause screen waits: it stands
            // 100 ms after the darkened frame shows, going round its loop.
            ASSERT_TRUE(screen_shows(200, 200, darkened_white)) << r.choice;
            const auto shown = std::chrono::steady_clock::now();
            EXPECT_TRUE(screen_goes_round(5, 5, [&returned] { return returned.load(); }))
                << r.choice;
            std::this_thread::sleep_until(shown + 100ms);
            EXPECT_FALSE(returned) << r.choice;
            mouse_b = r.buttons;
            key[KEY_ENTER] = r.enter ? 1 : 0;
        };
        EXPECT_TRUE(ends_by_itself(
            [&] {
                do_extern(world.environment);
                returned = true;
            },
            5s, hold_then_choose))
            << r.choice;
        EXPECT_EQ(world.environment->action.quit, r.quit) << r.choice;
        EXPECT_EQ(on_screen(200, 200), darkened_white) << r.choice;
        release_everything();
    }
}

TEST_F(pause_screen, a_pass_that_pauses_and_ends_shows_the_pause_screen_then_the_end_picture)
{
    struct row {
        const char* choice;
        bool lose; // otherwise the pass wins
        int x, y;
        rgb item_mark;
    };
    const row rows[] = {{"resume, then lose", true, 100, 100, pause_mark},
                        {"quit, then lose", true, 400, 380, quit_mark},
                        {"quit, then win", false, 400, 380, quit_mark}};
    for (const row& r : rows) {
        paused_world world;
        world.environment->action.menu = 1;
        world.environment->action.lose = r.lose ? 1 : 0;
        world.environment->action.win = r.lose ? 0 : 1;
        const rgb end_mark = r.lose ? lose_mark : win_mark;
        mouse_x = r.x;
        mouse_y = r.y;
        auto choose_then_leave_the_end_picture = [&] {
            if (r.item_mark == quit_mark)
                mouse_b = 1;
            else
                key[KEY_ENTER] = 1;
            // The end picture waits for Enter once the pause screen has closed.
            EXPECT_TRUE(screen_shows(2, 2, end_mark)) << r.choice;
            key[KEY_ENTER] = 1;
        };
        const bool closed = ends_by_itself([&] { do_extern(world.environment); }, 5s,
                                           choose_then_leave_the_end_picture);
        EXPECT_TRUE(closed) << r.choice;
        EXPECT_EQ(world.environment->action.quit, 1) << r.choice;
        // The end picture lies over the pause screen's last drawing.
        EXPECT_EQ(on_screen(2, 2), end_mark) << r.choice;
        EXPECT_EQ(on_screen(7, 7), r.item_mark) << r.choice;
        EXPECT_EQ(on_screen(300, 300), (rgb{127, 127, 127})) << r.choice;
        release_everything();
    }
}

// The end pictures: drawn masked over the last frame, each waiting for a held
// Enter and nothing else, after which the game ends.
class end_picture : public pause_screen {};

TEST_F(end_picture, waits_for_a_held_enter_over_the_frame_then_ends_the_game)
{
    struct row {
        const char* what;
        bool lose, win;
        rgb shown;
    };
    const row rows[] = {{"lose", true, false, lose_mark}, {"win", false, true, win_mark}};
    const rgb frame = {60, 70, 80};
    for (const row& r : rows) {
        paused_world world;
        world.environment->action.lose = r.lose ? 1 : 0;
        world.environment->action.win = r.win ? 1 : 0;
        clear_to_color(screen, makecol(frame.r, frame.g, frame.b));
        // Escape, Space and every button leave the picture on the screen.
        key[KEY_ESC] = 1;
        key[KEY_SPACE] = 1;
        mouse_x = 400;
        mouse_y = 380;
        mouse_b = 7;
        std::atomic<bool> returned{false};
        auto watch_then_hold_enter = [&] {
            EXPECT_TRUE(screen_shows(2, 2, r.shown)) << r.what;
            EXPECT_TRUE(screen_polls([&returned] { return returned.load(); })) << r.what;
            EXPECT_FALSE(returned) << r.what << ": the picture passed without Enter";
            EXPECT_EQ(world.environment->action.quit, 0) << r.what;
            key[KEY_ENTER] = 1;
        };
        EXPECT_TRUE(ends_by_itself(
            [&] {
                do_extern(world.environment);
                returned = true;
            },
            5s, watch_then_hold_enter))
            << r.what;
        EXPECT_EQ(world.environment->action.quit, 1) << r.what;
        EXPECT_EQ(on_screen(2, 2), r.shown) << r.what;
        EXPECT_EQ(on_screen(300, 300), frame) << r.what << ": the picture is drawn masked";
        key[KEY_SPACE] = 0;
        release_everything();
    }
}

TEST_F(end_picture, a_pass_that_loses_and_wins_shows_lose_then_win_on_one_enter)
{
    paused_world world;
    world.environment->action.lose = 1;
    world.environment->action.win = 1;
    // The win picture marks a spot of its own, so both pictures show at the end.
    write_marked_picture(world.folder, "picture/game/quit/win.bmp", win_mark, {0, 40}, 5);
    std::atomic<bool> returned{false};
    auto watch_then_hold_enter = [&] {
        EXPECT_TRUE(screen_shows(2, 2, lose_mark));
        EXPECT_TRUE(screen_polls([&returned] { return returned.load(); }));
        EXPECT_FALSE(returned) << "the lose picture passed without Enter";
        EXPECT_EQ(on_screen(2, 2), lose_mark) << "the win picture waits for the lose picture";
        key[KEY_ENTER] = 1; // still held when the win picture comes: it passes at once
    };
    EXPECT_TRUE(ends_by_itself(
        [&] {
            do_extern(world.environment);
            returned = true;
        },
        5s, watch_then_hold_enter));
    EXPECT_EQ(world.environment->action.quit, 1);
    EXPECT_EQ(on_screen(2, 2), win_mark);
    EXPECT_EQ(on_screen(42, 2), win_mark);
}

TEST_F(end_picture, a_pass_with_no_request_draws_nothing_and_goes_on)
{
    paused_world world;
    // Without its pictures nothing is loaded either.
    remove("picture/game/quit/lose.bmp");
    remove("picture/game/quit/win.bmp");
    remove("picture/pause/pause.bmp");
    EXPECT_TRUE(ends_by_itself([&] { do_extern(world.environment); }, 1s));
    EXPECT_EQ(world.environment->action.quit, 0);
    EXPECT_EQ(on_screen(2, 2), (rgb{0, 0, 0}));
}

} // namespace
