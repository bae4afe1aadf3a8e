// The briefing: seventeen pages on the screen, each turned by a held Space,
// Enter or Down. It runs on its own thread while the test watches the screen
// and holds keys; every wait is bounded. The program is linked with
// --wrap=rest, so each rest the briefing takes passes through the test first:
// the test sees what it asked, can act inside it on the briefing's thread
// before the real rest, and knows when the real rest returned.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "allegro_fixture.h"
#include "introduction.h"
#include "level.h"
#include "thread_clock.h"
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

// How long the test waits for the briefing to do what it must, on any
// machine; running out fails the test.
constexpr milliseconds limit(20000);
// Processor time the briefing's thread spends in its poll loop before the
// test judges what the keys as they stand did: its poll reads them millions
// of times over in that time.
constexpr milliseconds polling(20);

bool wait_until(const std::function<bool()>& condition, milliseconds timeout = limit)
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

// The briefing's rests as the wrapper around rest() saw them; cleared before
// each test. Rests are numbered from 1, the rest of page n being rest n.
struct rest_log {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<unsigned> asked; // the milliseconds each rest begun asked
    // The resting thread's own processor time as each real rest returned,
    // one per rest returned, in order.
    std::vector<std::chrono::nanoseconds> processor_at_return;
    // The test's step inside rest n, run on the briefing's thread before the
    // real rest; none when empty.
    std::function<void(int)> inside;
};
rest_log rests;

void clear_rests()
{
    std::lock_guard<std::mutex> hold(rests.lock);
    rests.asked.clear();
    rests.processor_at_return.clear();
    rests.inside = nullptr;
}

void step_inside_rests(std::function<void(int)> step)
{
    std::lock_guard<std::mutex> hold(rests.lock);
    rests.inside = std::move(step);
}

int rests_begun()
{
    std::lock_guard<std::mutex> hold(rests.lock);
    return int(rests.asked.size());
}

// Whether rest n begins, or has returned, within the limit.
bool rest_begins(int n)
{
    std::unique_lock<std::mutex> hold(rests.lock);
    return rests.changed.wait_for(hold, limit, [n] { return int(rests.asked.size()) >= n; });
}
bool rest_returns(int n)
{
    std::unique_lock<std::mutex> hold(rests.lock);
    return rests.changed.wait_for(hold, limit,
                                  [n] { return int(rests.processor_at_return.size()) >= n; });
}

} // namespace

extern "C" void __real_rest(unsigned int time);

// Every rest() of the game in this program: logs it, runs the test's step
// inside it, then rests for real.
extern "C" void __wrap_rest(unsigned int time)
{
    std::function<void(int)> step;
    int n;
    {
        std::lock_guard<std::mutex> hold(rests.lock);
        rests.asked.push_back(time);
        n = int(rests.asked.size());
        step = rests.inside;
    }
    rests.changed.notify_all();
    if (step)
        step(n);
    __real_rest(time);
    timespec spent;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
    {
        std::lock_guard<std::mutex> hold(rests.lock);
        rests.processor_at_return.push_back(std::chrono::seconds(spent.tv_sec) +
                                            std::chrono::nanoseconds(spent.tv_nsec));
    }
    rests.changed.notify_all();
}

namespace {

// Runs a briefing on its own thread. Finishing drops the test's step and
// holds Space until it returns; a briefing that never returns stops the test
// program instead of hanging it.
class briefing_run {
  public:
    explicit briefing_run(std::function<void()> body = introduction)
        : thread_([this, body] {
              processor_ = processor_clock_of(pthread_self());
              clock_known_ = true;
              body();
              done_ = true;
          })
    {
        // Known before the briefing can end, even one that rests nowhere.
        while (!clock_known_)
            std::this_thread::yield();
    }
    ~briefing_run() { finish(); }
    bool done() const { return done_; }
    void finish()
    {
        if (!thread_.joinable())
            return;
        step_inside_rests(nullptr);
        // Held again on every look, over a step that was already running.
        if (!wait_until([this] {
                key[KEY_SPACE] = 1;
                return done();
            })) {
            fprintf(stderr, "the briefing did not end with Space held\n");
            std::abort();
        }
        thread_.join();
        release_inputs();
    }

    // Waits until the briefing's thread has spent `polling` of its own
    // processor time since `from`, or a rest after rest `resting` has begun
    // (a page turned), or the briefing ended. Only a limit that runs out
    // first fails: the briefing did not get the processor to poll.
    ::testing::AssertionResult polls_from(std::chrono::nanoseconds from, int resting)
    {
        const spin_end end = spin_past(
            processor_, from, polling,
            [this, resting] { return done() || rests_begun() > resting; }, limit);
        if (end == spin_end::out_of_time)
            return ::testing::AssertionFailure()
                   << "the briefing's thread did not spend " << polling.count()
                   << " ms of processor in its poll loop within " << limit.count() << " ms";
        return ::testing::AssertionSuccess();
    }
    // The same from the end of rest `n`, which has returned.
    ::testing::AssertionResult polls_after_rest(int n)
    {
        std::chrono::nanoseconds from;
        {
            std::lock_guard<std::mutex> hold(rests.lock);
            if (int(rests.processor_at_return.size()) < n)
                return ::testing::AssertionFailure() << "rest " << n << " has not returned";
            from = rests.processor_at_return[n - 1];
        }
        return polls_from(from, n);
    }
    // The same from now, for keys the test has just set.
    ::testing::AssertionResult polls_from_now(int resting)
    {
        std::chrono::nanoseconds now{0};
        processor_time(processor_, now);
        return polls_from(now, resting);
    }

  private:
    std::atomic<bool> done_{false};
    std::atomic<bool> clock_known_{false};
    clockid_t processor_{}; // the briefing's thread's processor clock
    std::thread thread_;
};

struct briefing_screen : ::testing::Test {
    void SetUp() override
    {
        release_inputs();
        clear_rests();
        clear_to_color(screen, makecol(before.r, before.g, before.b));
        write_briefing(folder);
    }
    void TearDown() override
    {
        release_inputs();
        clear_rests();
    }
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
    struct turn {
        const char* name;
        int key;
    };
    const turn turns[] = {{"Space", KEY_SPACE}, {"Enter", KEY_ENTER}, {"Down", KEY_DOWN}};
    // Inside each page's rest the key that turned the page before is let go,
    // and the page is looked at as it stands, drawn whole.
    step_inside_rests([&turns](int n) {
        for (const turn& t : turns)
            key[t.key] = 0;
        expect_page_layout(n);
    });
    briefing_run run;
    for (int n = 1; n <= 17; n++) {
        ASSERT_TRUE(rest_returns(n)) << "page " << n << " did not end its rest with no key held: "
                                     << "a page rests before it reads the keys";
        const turn& t = turns[(n - 1) % 3];
        key[t.key] = 1;
        if (n < 17)
            ASSERT_TRUE(rest_begins(n + 1)) << t.name << " did not turn page " << n;
        else
            ASSERT_TRUE(wait_until([&run] { return run.done(); }))
                << t.name << " did not turn the last page";
    }
    // Nothing is drawn after the last page.
    EXPECT_EQ(page_on_screen(), 17);
    EXPECT_EQ(rests_begun(), 17);
}

TEST_F(briefing_screen, a_key_held_throughout_shows_every_page_in_order_for_300_ms_at_least)
{
    clear_keybuf();
    simulate_keypress(KEY_ENTER << 8 | '\r');
    key[KEY_DOWN] = 1; // already held when the first page is drawn
    // The page on the screen as each rest begins. Nothing draws while the
    // briefing rests, so that page stands for the whole rest.
    std::vector<int> shown_in_rest;
    step_inside_rests([&shown_in_rest](int) { shown_in_rest.push_back(page_on_screen()); });
    const auto start = clock_type::now();
    briefing_run run;
    ASSERT_TRUE(wait_until([&run] { return run.done(); })) << "Down held did not end the briefing";
    const auto end = clock_type::now();
    run.finish();

    std::vector<int> all(17);
    for (int n = 1; n <= 17; n++)
        all[n - 1] = n;
    EXPECT_EQ(shown_in_rest, all) << "each page rests once, on the screen, before the next";
    EXPECT_EQ(rests.asked, std::vector<unsigned>(17, 300)) << "every page rests 300 ms";
    EXPECT_GE(std::chrono::duration_cast<milliseconds>(end - start).count(), 17 * 300)
        << "seventeen pages of 300 ms at least";
    EXPECT_EQ(page_on_screen(), 17);
    // The key buffer was neither read nor emptied.
    EXPECT_NE(keypressed(), 0);
    clear_keybuf();
}

TEST_F(briefing_screen, other_keys_and_buttons_leave_the_page)
{
    briefing_run run;
    ASSERT_TRUE(rest_returns(1))
        << "page 1 did not end its rest with no key held: a page rests before it reads the keys";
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
        // Page 1 is past its rest: it polls with the input held.
        ASSERT_TRUE(run.polls_from_now(1)) << r.what;
        EXPECT_EQ(rests_begun(), 1) << r.what << " turned page 1";
        EXPECT_EQ(page_on_screen(), 1) << r.what;
        release_inputs();
    }
    EXPECT_FALSE(run.done());
}

TEST_F(briefing_screen, keys_tapped_inside_a_page_s_rest_leave_the_page)
{
    // Space turns a page and is let go inside the next page's rest, where a
    // turning key is also tapped, held then let go. Both happen on the
    // briefing's own thread as the rest begins, so they are inside it
    // whatever the machine's speed. The page reads the keys as they stand
    // once its rest is over: neither turns it, and Space still turns it after.
    struct row {
        const char* tap;
        int key;
    };
    const row rows[] = {{"Enter", KEY_ENTER}, {"Space", KEY_SPACE}, {"Down", KEY_DOWN}};
    briefing_run run;
    ASSERT_TRUE(rest_returns(1))
        << "page 1 did not end its rest with no key held: a page rests before it reads the keys";
    int page = 1;
    for (const row& r : rows) {
        const int turned = page + 1;
        step_inside_rests([&r, turned](int n) {
            if (n != turned)
                return;
            key[KEY_SPACE] = 0;
            key[r.key] = 1;
            key[r.key] = 0;
        });
        key[KEY_SPACE] = 1;
        ASSERT_TRUE(rest_returns(turned)) << "Space did not turn page " << page;
        page = turned;
        ASSERT_TRUE(run.polls_after_rest(page)) << r.tap << " tapped in page " << page << "'s rest";
        ASSERT_EQ(rests_begun(), page) << "Space let go and " << r.tap << " tapped inside page "
                                       << page << "'s rest turned it";
        EXPECT_EQ(page_on_screen(), page) << r.tap;
        EXPECT_FALSE(run.done()) << r.tap;
    }
    step_inside_rests(nullptr);
    key[KEY_SPACE] = 1;
    ASSERT_TRUE(rest_begins(page + 1)) << "Space held after the taps did not turn page " << page;
    EXPECT_EQ(page_on_screen(), page + 1);
}

TEST_F(briefing_screen, level_1_places_its_trees_before_the_first_page)
{
    test_world world(600, 400); // its folder becomes the working folder
    write_briefing(world.folder);
    world.type[1] = create_bitmap(2, 2);
    std::atomic<int> trees_at_first_page{-1};
    briefing_run run([&world] { init_level(1, world.environment); });
    ASSERT_TRUE(wait_until([] { return page_on_screen() == 1; }));
    trees_at_first_page = world.environment->current_number.tree;
    run.finish();
    EXPECT_GT(trees_at_first_page.load(), 0);
    EXPECT_EQ(world.environment->current_number.tree, trees_at_first_page.load());
    EXPECT_EQ(page_on_screen(), 17);
}

} // namespace
