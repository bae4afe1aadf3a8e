// The briefing that opens level 1: seventeen speech pages, the chief beside the first eight and
// the sergeant beside the rest, each turned by a held Space, Enter or Down after a short rest.
//
// A page runs no frame: it rests, then polls the held keys in a loop of its own. The tests hold
// the game inside a page's rest (the frame gate's hold on Allegro's rest()) to look at the page
// and to press or let go of keys there, and confirm through the key table the game reads that
// each key went down or up before they let the rest run; a page is judged only once its rest
// has ended and the game has spent processor time polling the keys. A tap then turns exactly
// one page, however slowly a loaded machine runs the harness, its X server and the game.
#include <X11/keysym.h>

#include "screens.h"

namespace e2e {
namespace {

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
    // page comes, and holds the game inside page 1's rest, the button let go. The game is held
    // at its first frame too, for the tests that pass the last page.
    void play_to_first_page()
    {
        ASSERT_NO_FATAL_FAILURE(open_briefing());
        ASSERT_TRUE(screen_press_button(1)) << "the game never saw the button down";
        ASSERT_NO_FATAL_FAILURE(expect_rest(1));
        ASSERT_TRUE(screen_release_button(1)) << "the game never saw the button up";
        ASSERT_EQ(page_of(screenshot()), 1)
            << "inside its rest, the window shows page " << page_of(last_screenshot());
    }

    // The game at its title menu with the pointer on play, to be held inside the first
    // page's rest and at its first frame.
    void open_briefing()
    {
        briefing_ = std::make_unique<Briefing>(picture_path("game/intro/"));
        ASSERT_TRUE(briefing_->loaded()) << "cannot read the briefing pictures";
        hold_in_rest(1);
        hold_at(0);
        ASSERT_NO_FATAL_FAILURE(start_at_menu());
        ASSERT_TRUE(point_and_wait(425, 357, MenuLook::play));
    }

    // The game is held inside rest `number`, the page before it drawn, having begun no other
    // rest; then the pointer is parked clear of the portrait and the speech pictures.
    void expect_rest(int number)
    {
        ASSERT_TRUE(wait_in_rest(number))
            << "the game did not rest on page " << number << "; the window shows page "
            << page_of(screenshot()) << "; " << gate_report();
        ASSERT_EQ(rests_begun(), number) << gate_report();
        if (number == 1) {
            ASSERT_TRUE(screen_point(790, 10));
        }
    }

    int page_of(const Image& shot) const { return briefing_->page_of(shot); }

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
        // Held inside the page's rest: the page is drawn.
        const Image shown = screenshot();
        EXPECT_EQ(page_of(shown), page) << "inside page " << page << "'s rest";
        EXPECT_TRUE(briefing_->shows_speech(shown, page));
        EXPECT_TRUE(briefing_->shows_portrait(shown, briefing_->portrait(page)))
            << (page <= chief_pages ? "the chief" : "the sergeant") << " is not shown";
        EXPECT_FALSE(briefing_->shows_portrait(shown, briefing_->other_portrait(page)))
            << (page <= chief_pages ? "the sergeant" : "the chief") << " is shown";

        // Untouched, the page stays: its rest over, it polls the keys with none held.
        ASSERT_TRUE(finish_rest(page)) << "page " << page << "'s rest did not end; "
                                       << gate_report();
        EXPECT_EQ(rests_begun(), page) << "the page turned with no key held; " << gate_report();
        EXPECT_EQ(page_of(screenshot()), page)
            << "the page changed to " << page_of(last_screenshot()) << " with no key held";
        if (HasFailure()) {
            save_for_diagnosis(shown, "page" + std::to_string(page));
            return;
        }

        // The key turns it: the next page comes and rests, held there while the key is let go.
        ASSERT_TRUE(screen_press(key)) << "the game's key table never showed the key down";
        if (page < pages) {
            ASSERT_NO_FATAL_FAILURE(expect_rest(page + 1))
                << "the key did not bring page " << page + 1;
        } else {
            ASSERT_TRUE(wait_held()) << "the last page did not give way to the game; "
                                     << gate_report();
            EXPECT_EQ(rests_begun(), pages) << gate_report();
        }
        ASSERT_TRUE(screen_release(key)) << "the game's key table never showed the key up";
    }
    ASSERT_TRUE(run_frames(1)) << gate_report();
    EXPECT_TRUE(find_debug_line(screenshot()).found) << "the first frame shows no debug line";
    EXPECT_TRUE(game_running());
}

INSTANTIATE_TEST_SUITE_P(PageKeys, PageTurnTest,
                         ::testing::Values(TurnCase{"Space", XK_space},
                                           TurnCase{"Enter", XK_Return},
                                           TurnCase{"Down", XK_Down}),
                         [](const ::testing::TestParamInfo<TurnCase>& info) {
                             return info.param.name;
                         });

// Held from the first page's rest on, a key turns each page at the end of its rest: every page
// shows inside its own rest, each of the seventeen rests asks 300 ms and lasts that long in the
// game, and the game begins after the seventeenth.
TEST_F(BriefingTest, EveryPageRestsThreeHundredMillisecondsBeforeAHeldKeyTurnsIt)
{
    ASSERT_NO_FATAL_FAILURE(play_to_first_page());
    // Pressed inside the first page's rest, once the game's window is set up (a new window
    // starts with no key held).
    ASSERT_TRUE(screen_press(XK_space)) << "the game's key table never showed Space down";
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        ASSERT_NO_FATAL_FAILURE(expect_rest(page));
        EXPECT_EQ(page_of(screenshot()), page)
            << "inside rest " << page << " the window shows page " << page_of(last_screenshot());
        EXPECT_TRUE(game_input().key[std::size_t(allegro_key(XK_space))])
            << "Space is no longer held";
        hold_in_rest(page + 1);
    }
    ASSERT_TRUE(wait_held()) << "the game did not begin after the last page; " << gate_report();
    ASSERT_TRUE(screen_release(XK_space));
    EXPECT_EQ(rests_begun(), pages) << gate_report();
    for (int page = 1; page <= pages; ++page) {
        EXPECT_EQ(rest_asked(page), 300) << "page " << page << " asked a rest of "
                                         << rest_asked(page) << " ms, not 300";
        EXPECT_GE(rest_lasted_us(page), 300000)
            << "page " << page << "'s rest lasted " << rest_lasted_us(page) << " us, under 300 ms";
    }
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

// Pressed inside page 1's rest, a key other than the three, or a button, is held while the page
// polls after its rest; Space pressed and let go inside the rest is up when the polling begins.
// Either way the page stays.
TEST_P(IgnoredInputTest, LeavesThePageOnTheScreen)
{
    const IgnoredCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(play_to_first_page());
    switch (c.action) {
    case Action::hold_key:
        ASSERT_TRUE(screen_press(c.key)) << "the game's key table never showed the key down";
        break;
    case Action::hold_button:
        ASSERT_TRUE(screen_press_button(c.button)) << "the game never saw the button down";
        break;
    case Action::tap_key_during_rest:
        ASSERT_TRUE(screen_press(c.key)) << "the game's key table never showed the key down";
        ASSERT_TRUE(screen_release(c.key)) << "the game's key table never showed the key up";
        break;
    }
    ASSERT_EQ(held_rest(), 1) << "the game left page 1's rest early; " << gate_report();
    ASSERT_TRUE(finish_rest(1)) << "page 1's rest did not end; " << gate_report();
    EXPECT_EQ(rests_begun(), 1) << "the page turned; " << gate_report();
    EXPECT_EQ(page_of(screenshot()), 1) << "the window shows page " << page_of(last_screenshot());
    ASSERT_TRUE(game_running());
    if (c.action == Action::hold_key) {
        ASSERT_TRUE(screen_release(c.key));
    }
    if (c.action == Action::hold_button) {
        ASSERT_TRUE(screen_release_button(c.button));
    }

    // The briefing still answers its own keys.
    ASSERT_TRUE(screen_press(XK_space));
    ASSERT_NO_FATAL_FAILURE(expect_rest(2)) << "Space no longer turns the page";
    ASSERT_TRUE(screen_release(XK_space));
    EXPECT_EQ(page_of(screenshot()), 2) << "the window shows page " << page_of(last_screenshot());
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
