// The briefing that opens level 1: seventeen speech pages, the chief beside the first eight and
// the sergeant beside the rest, each turned by a held Space, Enter or Down after a short rest.
#include <X11/keysym.h>

#include <chrono>
#include <thread>

#include "screens.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int pages = 17;
constexpr int chief_pages = 8;
constexpr int screen_h = 600;

// The seventeen pages as the game composes them from its pictures: the background, the
// portrait at the lower left, the speech picture to its right.
class Briefing {
public:
    // Reads the pictures from the folder picture/game/intro/ at intro.
    explicit Briefing(const std::string& intro)
        : background_(load_picture(intro + "background.bmp")),
          chief_(load_picture(intro + "chef.bmp")),
          sergeant_(load_picture(intro + "sergent.bmp"))
    {
        for (int page = 1; page <= pages; ++page)
            speech_.push_back(load_picture(intro + std::to_string(page) + ".bmp"));
    }

    bool loaded() const
    {
        bool all = !background_.empty() && !chief_.empty() && !sergeant_.empty();
        for (const Image& s : speech_)
            all = all && !s.empty();
        return all;
    }

    const Image& portrait(int page) const { return page <= chief_pages ? chief_ : sergeant_; }
    const Image& other_portrait(int page) const
    {
        return page <= chief_pages ? sergeant_ : chief_;
    }
    const Image& speech(int page) const { return speech_[page - 1]; }
    // The chief's size places every page's portrait and speech picture.
    int portrait_y() const { return screen_h - chief_.height(); }
    int speech_x() const { return chief_.width() + 30; }
    int speech_y(int page) const { return screen_h - speech(page).height() - 15; }

    // The page the shot shows, 1 to 17, or 0: its speech picture in its place matches, no other
    // speech picture matches better on the pixels where the two differ, and the portrait is
    // the page's own.
    int page_of(const Image& shot) const
    {
        if (shot.width() != 800 || shot.height() != 600)
            return 0;
        Compare strict;
        strict.min_fraction = 0.98;
        int found = 0;
        for (int page = 1; page <= pages && found == 0; ++page)
            if (shows_picture(shot, speech(page), speech_x(), speech_y(page), strict) &&
                telling_apart(shot, page))
                found = page;
        if (found == 0 || !shows_picture(shot, portrait(found), 0, portrait_y(), strict))
            return 0;
        return found;
    }

    // The page's speech picture and portrait as the shot shows them.
    bool shows_speech(const Image& shot, int page) const
    {
        Compare strict;
        return shows_picture(shot, speech(page), speech_x(), speech_y(page), strict);
    }
    bool shows_portrait(const Image& shot, const Image& portrait) const
    {
        Compare strict;
        return shows_picture(shot, portrait, 0, portrait_y(), strict);
    }

private:
    // On the pixels where page's speech picture differs from each other one, the shot shows
    // page's.
    bool telling_apart(const Image& shot, int page) const
    {
        const Image& mine = speech(page);
        for (int other = 1; other <= pages; ++other) {
            if (other == page)
                continue;
            const Image& theirs = speech(other);
            long differ = 0, matched = 0;
            for (int y = 0; y < mine.height() && y < theirs.height(); ++y)
                for (int x = 0; x < mine.width() && x < theirs.width(); ++x) {
                    const Rgb a = mine.rgb(x, y);
                    if (near(a, theirs.rgb(x, y), 8) || is_magenta(a))
                        continue;
                    ++differ;
                    const int sx = speech_x() + x, sy = speech_y(page) + y;
                    matched += sx < shot.width() && sy < shot.height() &&
                                       near(shot.rgb(sx, sy), a, 8)
                                   ? 1
                                   : 0;
                }
            if (differ < 50 || double(matched) < 0.95 * double(differ))
                return false;
        }
        return true;
    }

    Image background_;
    Image chief_;
    Image sergeant_;
    std::vector<Image> speech_;
};

class BriefingTest : public ScreenTest {
protected:
    // Chooses play on the title menu with the button, so that no key is held when the first
    // page comes, and waits for page 1.
    void play_to_first_page(bool wait = true)
    {
        briefing_ = std::make_unique<Briefing>(picture_path("game/intro/"));
        ASSERT_TRUE(briefing_->loaded()) << "cannot read the briefing pictures";
        ASSERT_NO_FATAL_FAILURE(start_at_menu());
        ASSERT_TRUE(point_and_wait(425, 357, MenuLook::play));
        ASSERT_TRUE(tap_button(1));
        ASSERT_TRUE(move_pointer(790, 10)); // clear of the portrait and the speech pictures
        if (!wait)
            return;
        ASSERT_TRUE(wait_for_page(1, Millis(10000)))
            << "page 1 did not show; the window showed page " << page_of(last_screenshot());
    }

    int page_of(const Image& shot) const { return briefing_->page_of(shot); }

    bool wait_for_page(int page, Millis timeout)
    {
        return wait_until([&](const Image& shot) { return page_of(shot) == page; }, timeout,
                          Millis(5));
    }

    // Holds the key until the window no longer shows `shown`, but never longer than 150 ms:
    // released well within the next page's rest, even when screenshots come slowly on a busy
    // machine. False when the page did not turn.
    bool turn_page(KeySymbol key, Image shown, Millis* took = nullptr)
    {
        if (!key_down(key))
            return false;
        const auto held = Clock::now();
        bool turned = wait_for_change(shown, Millis(150));
        key_up(key);
        if (!turned)
            turned = wait_for_change(shown, Millis(3000));
        if (took)
            *took = std::chrono::duration_cast<Millis>(Clock::now() - held);
        return turned;
    }

    // Polls as fast as it can until the window differs from shown; false on timeout.
    bool wait_for_change(Image shown, Millis timeout)
    {
        return wait_until([&](const Image& shot) { return changed(shown, shot); }, timeout,
                          Millis(2));
    }

    std::unique_ptr<Briefing> briefing_;
};

struct TurnCase {
    const char* name;
    KeySymbol key;
};

std::ostream& operator<<(std::ostream& out, const TurnCase& c)
{
    return out << c.name;
}

class PageTurnTest : public BriefingTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(PageTurnTest, EachOfTheSeventeenPagesShowsItsPortraitAndSpeechUntilTheKeyTurnsIt)
{
    const KeySymbol key = GetParam().key;
    ASSERT_NO_FATAL_FAILURE(play_to_first_page());

    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const Image shown = last_screenshot();
        EXPECT_TRUE(briefing_->shows_speech(shown, page));
        EXPECT_TRUE(briefing_->shows_portrait(shown, briefing_->portrait(page)))
            << (page <= chief_pages ? "the chief" : "the sergeant") << " is not shown";
        EXPECT_FALSE(briefing_->shows_portrait(shown, briefing_->other_portrait(page)))
            << (page <= chief_pages ? "the sergeant" : "the chief") << " is shown";

        // Untouched, the page stays.
        EXPECT_FALSE(wait_for_change(shown, Millis(400)))
            << "the page changed to " << page_of(last_screenshot()) << " with no key held";
        if (HasFailure()) {
            save_for_diagnosis(shown, "page" + std::to_string(page));
            return;
        }

        Millis took{0};
        ASSERT_TRUE(turn_page(key, shown, &took)) << "the held key did not turn the page";
        // The page had rested long before the key went down: it turns at once.
        EXPECT_LT(took, Millis(1000));
        if (page < pages)
            ASSERT_TRUE(wait_for_page(page + 1, Millis(3000)))
                << "the key did not bring page " << page + 1 << "; the window shows page "
                << page_of(last_screenshot());
        else
            ASSERT_TRUE(wait_until([](const Image& shot) { return find_debug_line(shot).found; },
                                   Millis(5000)))
                << "the last page did not give way to the game";
    }
    EXPECT_TRUE(game_running());
}

INSTANTIATE_TEST_SUITE_P(PageKeys, PageTurnTest,
                         ::testing::Values(TurnCase{"Space", XK_space},
                                           TurnCase{"Enter", XK_Return},
                                           TurnCase{"Down", XK_Down}),
                         [](const ::testing::TestParamInfo<TurnCase>& info) {
                             return info.param.name;
                         });

// Held from before the first page, a key turns a page at the end of each page's rest: no page
// passes in less than 300 ms, and all seventeen pass in a little over five seconds.
TEST_F(BriefingTest, EveryPageRestsThreeHundredMillisecondsBeforeAHeldKeyTurnsIt)
{
    ASSERT_NO_FATAL_FAILURE(play_to_first_page(false));
    ASSERT_TRUE(key_down(XK_space));
    // Every change of the window, caught as fast as possible and told apart afterwards.
    std::vector<std::pair<Clock::time_point, Image>> changes{{Clock::now(), screenshot()}};
    const auto give_up = Clock::now() + Millis(20000);
    while (Clock::now() < give_up && game_running()) {
        Image shot = screenshot();
        if (shot.empty() || !changed(changes.back().second, shot)) {
            std::this_thread::sleep_for(Millis(2));
            continue;
        }
        changes.emplace_back(Clock::now(), std::move(shot));
        if (find_debug_line(changes.back().second).found)
            break;
    }
    key_up(XK_space);

    std::vector<std::optional<Clock::time_point>> first_seen(pages + 2);
    for (const auto& [when, shot] : changes) {
        const int page = find_debug_line(shot).found ? pages + 1 : page_of(shot);
        if (page > 0 && !first_seen[page])
            first_seen[page] = when;
    }
    for (int page = 1; page <= pages + 1; ++page)
        ASSERT_TRUE(first_seen[page].has_value())
            << (page <= pages ? "page " + std::to_string(page) + " was never seen"
                              : std::string("the game never started"));
    for (int page = 2; page <= pages + 1; ++page) {
        const auto gap =
            std::chrono::duration_cast<Millis>(*first_seen[page] - *first_seen[page - 1]);
        // A screenshot comes some milliseconds after the page it shows was drawn, up to a
        // good part of a rest on a busy machine: the whole run below tells the rests sharply.
        EXPECT_GE(gap, Millis(100)) << "page " << page - 1 << " passed in " << gap.count()
                                    << " ms";
        EXPECT_LT(gap, Millis(1500)) << "page " << page - 1 << " took " << gap.count() << " ms";
    }
    const auto total = std::chrono::duration_cast<Millis>(*first_seen[pages + 1] -
                                                          *first_seen[1]);
    EXPECT_GE(total, Millis(pages * 300 - 100)) << "seventeen rests took " << total.count()
                                                 << " ms";
}

enum class Action { hold_key, hold_button, tap_key_during_rest };

struct IgnoredCase {
    const char* name;
    Action action;
    KeySymbol key;
    int button;
};

std::ostream& operator<<(std::ostream& out, const IgnoredCase& c)
{
    return out << c.name;
}

class IgnoredInputTest : public BriefingTest, public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(IgnoredInputTest, LeavesThePageOnTheScreen)
{
    const IgnoredCase& c = GetParam();
#if defined(__SANITIZE_ADDRESS__)
    // The sanitized harness sees a new page too late to tap within its 300 ms rest for sure:
    // there a tap may rightly turn the page.
    if (c.action == Action::tap_key_during_rest)
        GTEST_SKIP() << "needs a harness quick enough to tap within the page's rest";
#endif
    ASSERT_NO_FATAL_FAILURE(play_to_first_page());
    switch (c.action) {
    case Action::hold_key:
        ASSERT_TRUE(tap_key(c.key, Millis(700)));
        break;
    case Action::hold_button:
        ASSERT_TRUE(tap_button(c.button, Millis(700)));
        break;
    case Action::tap_key_during_rest:
        // Down and up again while page 1 still rests: the wait after the rest never sees it.
        ASSERT_TRUE(tap_key(c.key, Millis(40)));
        break;
    }
    EXPECT_FALSE(
        wait_until([&](const Image& shot) { return page_of(shot) != 1; }, Millis(800)))
        << "the window showed page " << page_of(last_screenshot());
    ASSERT_TRUE(game_running());

    // The briefing still answers its own keys.
    EXPECT_TRUE(turn_page(XK_space, last_screenshot()) && wait_for_page(2, Millis(3000)))
        << "Space no longer turns the page; the window shows page "
        << page_of(last_screenshot());
}

INSTANTIATE_TEST_SUITE_P(
    OtherInput, IgnoredInputTest,
    ::testing::Values(IgnoredCase{"KeyA", Action::hold_key, XK_a, 0},
                      IgnoredCase{"KeyUp", Action::hold_key, XK_Up, 0},
                      IgnoredCase{"KeyEscape", Action::hold_key, XK_Escape, 0},
                      IgnoredCase{"LeftButton", Action::hold_button, 0, 1},
                      IgnoredCase{"RightButton", Action::hold_button, 0, 3},
                      IgnoredCase{"SpaceTappedDuringTheRest", Action::tap_key_during_rest,
                                  XK_space, 0}),
    [](const ::testing::TestParamInfo<IgnoredCase>& info) { return info.param.name; });

} // namespace
} // namespace e2e
