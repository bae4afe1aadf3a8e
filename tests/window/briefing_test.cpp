// The briefing: seventeen pages on the screen, each turned by a held Space,
// Enter or Down. It runs on its own thread while the test watches the screen
// and holds keys; every wait is bounded.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "allegro_fixture.h"
#include "introduction.h"
#include "level.h"
#include "window_screen.h"

namespace {

using clock_type = std::chrono::steady_clock;
using std::chrono::milliseconds;

const rgb magenta = {255, 0, 255};
const rgb before = {9, 9, 9}; // what the screen held before the briefing
const rgb backdrop = {20, 90, 20};
const rgb chief = {200, 30, 30};
const rgb sergeant = {30, 30, 200};
constexpr int chief_w = 120, chief_h = 200;
constexpr int sergeant_w = 150, sergeant_h = 260; // wider and taller than the chief
constexpr int backdrop_w = 780;                   // a little narrower than the screen
constexpr int backdrop_hole_x = 700;              // a mask-coloured pixel of the background

// Speech page n (1 to 17): its own colour, narrower and lower page by page,
// so a page left over from before would show above the next one.
rgb speech_colour(int n)
{
    return {10 * n, 160, 60};
}
int speech_w(int n)
{
    return 200 + 5 * n;
}
int speech_h(int n)
{
    return 250 - 10 * n;
}

// A picture of one colour with a mask-coloured top-left pixel.
void write_masked(scratch_folder& folder, const std::string& name, int w, int h, rgb colour)
{
    unique_bitmap picture = filled_bitmap(w, h, colour);
    put_rgb(picture.get(), 0, 0, magenta);
    folder.write_picture("picture/game/intro/" + name, picture.get());
}

void write_briefing(scratch_folder& folder)
{
    write_masked(folder, "chef.bmp", chief_w, chief_h, chief);
    write_masked(folder, "sergent.bmp", sergeant_w, sergeant_h, sergeant);
    unique_bitmap background = filled_bitmap(backdrop_w, SCREEN_H, backdrop);
    put_rgb(background.get(), backdrop_hole_x, 5, magenta);
    folder.write_picture("picture/game/intro/background.bmp", background.get());
    for (int n = 1; n <= 17; n++)
        write_masked(folder, std::to_string(n) + ".bmp", speech_w(n), speech_h(n),
                     speech_colour(n));
}

// The page on the screen, read from the bottom row of the speech column
// (the last row a speech picture draws); 0 when none is shown.
int page_on_screen()
{
    rgb colour = on_screen(chief_w + 30 + 1, SCREEN_H - 16);
    for (int n = 1; n <= 17; n++)
        if (colour == speech_colour(n))
            return n;
    return 0;
}

bool wait_until(const std::function<bool()>& condition, milliseconds timeout)
{
    const auto end = clock_type::now() + timeout;
    while (!condition()) {
        if (clock_type::now() > end)
            return false;
        std::this_thread::sleep_for(milliseconds(1));
    }
    return true;
}

void release_inputs()
{
    for (int k : {KEY_SPACE, KEY_ENTER, KEY_DOWN, KEY_A, KEY_ESC, KEY_UP, KEY_ENTER_PAD})
        key[k] = 0;
    mouse_b = 0;
}

// Runs a briefing on its own thread. Finishing holds Space until it returns;
// a briefing that never returns stops the test program instead of hanging it.
class briefing_run {
  public:
    explicit briefing_run(std::function<void()> body = introduction)
        : thread_([this, body] {
              body();
              done_ = true;
          })
    {
    }
    ~briefing_run() { finish(); }
    bool done() const { return done_; }
    void finish()
    {
        if (!thread_.joinable())
            return;
        key[KEY_SPACE] = 1;
        if (!wait_until([this] { return done(); }, milliseconds(20000))) {
            fprintf(stderr, "the briefing did not end with Space held\n");
            std::abort();
        }
        thread_.join();
        release_inputs();
    }

  private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

struct briefing_screen : ::testing::Test {
    void SetUp() override
    {
        release_inputs();
        clear_to_color(screen, makecol(before.r, before.g, before.b));
        write_briefing(folder);
    }
    void TearDown() override { release_inputs(); }
    scratch_folder folder;
};

// Checks one page as it stands on the screen.
void expect_page_layout(int n)
{
    SCOPED_TRACE("page " + std::to_string(n));
    const int top = SCREEN_H - chief_h; // the chief's height places both portraits
    if (n <= 8) {
        EXPECT_EQ(on_screen(1, top), chief);
        EXPECT_EQ(on_screen(chief_w - 1, SCREEN_H - 1), chief);
        EXPECT_EQ(on_screen(chief_w, SCREEN_H - 1), backdrop);
        EXPECT_EQ(on_screen(chief_w + 29, SCREEN_H - 16), backdrop);
    } else {
        EXPECT_EQ(on_screen(1, top), sergeant);
        // Taller than the chief: it runs past the bottom of the screen.
        EXPECT_EQ(on_screen(sergeant_w - 1, SCREEN_H - 1), sergeant);
        EXPECT_EQ(on_screen(sergeant_w, SCREEN_H - 1), backdrop);
    }
    EXPECT_EQ(on_screen(0, top), backdrop) << "the portrait is drawn masked";
    EXPECT_EQ(on_screen(1, top - 1), backdrop);

    // The speech column stands 30 px right of the chief's width on every page,
    // its bottom edge 15 px above the screen's.
    const int x = chief_w + 30;
    const int speech_top = SCREEN_H - speech_h(n) - 15;
    EXPECT_EQ(on_screen(x, speech_top), backdrop) << "the speech picture is drawn masked";
    EXPECT_EQ(on_screen(x + 1, speech_top), speech_colour(n));
    EXPECT_EQ(on_screen(x + speech_w(n) - 1, SCREEN_H - 16), speech_colour(n));
    EXPECT_EQ(on_screen(x + speech_w(n), SCREEN_H - 16), backdrop);
    EXPECT_EQ(on_screen(x + 1, SCREEN_H - 15), backdrop);
    EXPECT_EQ(on_screen(x + 1, speech_top - 1), backdrop) << "the background covers the last page";

    // The background covers only its own width, copied whole, mask colour too.
    EXPECT_EQ(on_screen(backdrop_hole_x, 5), magenta);
    EXPECT_EQ(on_screen(backdrop_w - 1, 10), backdrop);
    EXPECT_EQ(on_screen(backdrop_w, 10), before);
}

TEST_F(briefing_screen, each_page_is_laid_out_and_turned_by_space_enter_or_down_in_turn)
{
    const int turn_keys[] = {KEY_SPACE, KEY_ENTER, KEY_DOWN};
    briefing_run run;
    for (int n = 1; n <= 17; n++) {
        ASSERT_TRUE(wait_until([n] { return page_on_screen() == n; }, milliseconds(3000)))
            << "page " << n << " never came; the screen shows page " << page_on_screen();
        std::this_thread::sleep_for(milliseconds(40)); // let the page finish, inside its pause
        expect_page_layout(n);
        const int turn = turn_keys[(n - 1) % 3];
        key[turn] = 1;
        if (n < 17) {
            ASSERT_TRUE(wait_until([n] { return page_on_screen() == n + 1; }, milliseconds(3000)))
                << "key " << turn << " did not turn page " << n;
        } else {
            ASSERT_TRUE(wait_until([&run] { return run.done(); }, milliseconds(3000)));
        }
        key[turn] = 0;
    }
    // Nothing is drawn after the last page.
    EXPECT_EQ(page_on_screen(), 17);
}

TEST_F(briefing_screen, a_key_held_throughout_shows_every_page_in_order_for_300_ms_at_least)
{
    clear_keybuf();
    simulate_keypress(KEY_ENTER << 8 | '\r');
    key[KEY_DOWN] = 1; // already held when the first page is drawn
    const auto start = clock_type::now();
    briefing_run run;
    std::vector<int> pages;
    // When each page was first and last seen. A page is drawn after the page
    // before it was last seen and before it is first seen itself, so a late
    // look under load cannot shorten the bound below.
    std::vector<clock_type::time_point> first_seen, last_seen;
    const auto give_up = start + milliseconds(20000);
    while (!run.done() && clock_type::now() < give_up) {
        int page = page_on_screen();
        const auto now = clock_type::now();
        if (page != 0 && (pages.empty() || pages.back() != page)) {
            pages.push_back(page);
            first_seen.push_back(now);
            last_seen.push_back(now);
        } else if (page != 0) {
            last_seen.back() = now;
        }
        std::this_thread::sleep_for(milliseconds(1));
    }
    ASSERT_TRUE(run.done());
    const auto end = clock_type::now();

    std::vector<int> all(17);
    for (int n = 1; n <= 17; n++)
        all[n - 1] = n;
    EXPECT_EQ(pages, all);
    for (size_t k = 1; k < first_seen.size(); k++) {
        const auto drawn_after = k == 1 ? start : last_seen[k - 2];
        EXPECT_GE(first_seen[k] - drawn_after, milliseconds(300)) << "page " << pages[k - 1];
    }
    EXPECT_GE(end - start, milliseconds(17 * 300));
    EXPECT_EQ(page_on_screen(), 17);
    // The key buffer was neither read nor emptied.
    EXPECT_NE(keypressed(), 0);
    clear_keybuf();
}

TEST_F(briefing_screen, other_keys_and_buttons_leave_the_page)
{
    briefing_run run;
    ASSERT_TRUE(wait_until([] { return page_on_screen() == 1; }, milliseconds(3000)));
    struct row {
        const char* what;
        int key_held; // -1: a mouse button instead
        int buttons;
    };
    const row rows[] = {
        {"A", KEY_A, 0},
        {"Escape", KEY_ESC, 0},
        {"Up", KEY_UP, 0},
        {"keypad Enter", KEY_ENTER_PAD, 0},
        {"the left button", -1, 1},
        {"the right button", -1, 2},
    };
    for (const row& r : rows) {
        if (r.key_held >= 0)
            key[r.key_held] = 1;
        else
            mouse_b = r.buttons;
        std::this_thread::sleep_for(milliseconds(400)); // past the page's pause
        EXPECT_EQ(page_on_screen(), 1) << r.what;
        release_inputs();
    }
    EXPECT_FALSE(run.done());
}

TEST_F(briefing_screen, keys_tapped_inside_a_page_s_rest_leave_the_page)
{
    // Space turns a page and is let go as soon as the next page shows; an
    // Enter tapped after it does not turn that page either, when both were
    // let go inside its 300 ms rest. The page was drawn, and its rest began,
    // after the page before it was last seen, so a tap let go within 300 ms
    // of that sighting (less a margin for the rest's timer) was surely inside
    // the rest. A late look under load cannot tell: the tap is tried again on
    // a later page, and the test fails only on a tap that was surely inside.
    briefing_run run;
    ASSERT_TRUE(wait_until([] { return page_on_screen() == 1; }, milliseconds(3000)));
    int page = 1;
    for (int tries = 0; tries < 5 && page < 16; tries++) {
        auto last_seen = clock_type::now();
        key[KEY_SPACE] = 1;
        int next = page;
        ASSERT_TRUE(wait_until(
            [&] {
                next = page_on_screen();
                if (next == page)
                    last_seen = clock_type::now();
                return next > page;
            },
            milliseconds(3000)))
            << "Space did not turn page " << page;
        key[KEY_SPACE] = 0;
        std::this_thread::sleep_for(milliseconds(50));
        key[KEY_ENTER] = 1;
        std::this_thread::sleep_for(milliseconds(100));
        key[KEY_ENTER] = 0;
        const auto let_go = clock_type::now();
        std::this_thread::sleep_for(milliseconds(500)); // past the rest
        if (let_go < last_seen + milliseconds(300 - 20)) {
            EXPECT_EQ(page_on_screen(), next) << "keys let go inside the rest turned page " << next;
            EXPECT_FALSE(run.done());
            return;
        }
        page = page_on_screen();
    }
    GTEST_SKIP() << "no tap was seen surely inside a page's rest";
}

TEST_F(briefing_screen, level_1_places_its_trees_before_the_first_page)
{
    test_world world(600, 400); // its folder becomes the working folder
    write_briefing(world.folder);
    world.type[1] = create_bitmap(2, 2);
    std::atomic<int> trees_at_first_page{-1};
    briefing_run run([&world] { init_level(1, world.environment); });
    ASSERT_TRUE(wait_until([] { return page_on_screen() == 1; }, milliseconds(3000)));
    trees_at_first_page = world.environment->current_number.tree;
    run.finish();
    EXPECT_GT(trees_at_first_page.load(), 0);
    EXPECT_EQ(world.environment->current_number.tree, trees_at_first_page.load());
    EXPECT_EQ(page_on_screen(), 17);
}

} // namespace
