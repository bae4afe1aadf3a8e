// The title menu as a player meets it: its picture, the highlight under the pointer, and
// quitting from it.
#include <X11/keysym.h>

#include "screens.h"

namespace e2e {
namespace {

using TitleMenuTest = ScreenTest;

// A non-empty problem() from title_menu() stops the test before the game starts and prints that
// text, so a later failure to see the menu picture is not blamed on the game.
TEST_F(TitleMenuTest, ShowsTheMenuPictureAtStartUp)
{
    ASSERT_TRUE(title_menu().problem().empty()) << title_menu().problem();
    ASSERT_NO_FATAL_FAILURE(start_game());
    // wait_window() returning 0 means no window was found, and the test stops there because there
    // would be nothing to take screenshots of.
    ASSERT_NE(wait_window(), 0u) << "no 800x600 window appeared";
    // The pointer has not moved: it stays where Xvfb put it, off both items.
    EXPECT_TRUE(wait_until([&](const Image& shot) { return look_of(shot) == MenuLook::menu; },
                           Millis(5000)))
        << "the window showed " << look_of(last_screenshot());
    // The game must still be running after the menu picture has shown, because no item has been
    // chosen.
    EXPECT_TRUE(game_running()) << "the menu waits for a choice";
}

// A pixel position in the game window, in the form point_and_wait takes.
struct Point {
    int x;
    int y;
};

// One row of the highlight table; its name becomes the test's name through the instantiation's
// name function.
struct PointerCase {
    const char* name;
    std::optional<Point> from; // where the pointer rests first (its look shown) if anywhere
    // `at` is where the pointer ends, and `shows` is the look the window must then have.
    Point at;
    MenuLook shows;
};

// Lets gtest print a failing case by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const PointerCase& c)
{
    return out << c.name;
}

class MenuHighlightTest : public ScreenTest, public ::testing::WithParamInterface<PointerCase> {};

// A `from` makes the item's highlight appear first, so the move to `at` proves the highlight goes
// away, not that it never showed.
TEST_P(MenuHighlightTest, ShowsTheHighlightOnlyWhileThePointerIsOnItsItem)
{
    const PointerCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start_at_menu());
    if (c.from) {
        // A `from` inside play_item expects the play look and any other `from` expects quit, so
        // every `from` in the table must lie on one of the two items; each row uses an item
        // corner.
        const bool on_play = play_item.contains(c.from->x, c.from->y);
        const MenuLook first = on_play ? MenuLook::play : MenuLook::quit;
        ASSERT_TRUE(point_and_wait(c.from->x, c.from->y, first))
            << "at (" << c.from->x << ", " << c.from->y << ") the window showed "
            << look_of(last_screenshot()) << " instead of " << first;
    }
    // For example, PlayBottomRightCorner expects play at (509, 399), and RightOfPlay moves from
    // there to (510, 399) and expects the plain menu, so the play item's last column is 509.
    EXPECT_TRUE(point_and_wait(c.at.x, c.at.y, c.shows))
        << "at (" << c.at.x << ", " << c.at.y << ") the window showed "
        << look_of(last_screenshot()) << " instead of " << c.shows;
    EXPECT_TRUE(game_running()) << "pointing alone chooses nothing";
}

// The items' bounds belong to them; one pixel further the menu picture comes back.
INSTANTIATE_TEST_SUITE_P(
    PointerPositions, MenuHighlightTest,
    ::testing::Values(PointerCase{"PlayTopLeftCorner", {}, {341, 316}, MenuLook::play},
                      PointerCase{"PlayBottomRightCorner", {}, {509, 399}, MenuLook::play},
                      PointerCase{"RightOfPlay", Point{509, 399}, {510, 399}, MenuLook::menu},
                      PointerCase{"BelowPlay", Point{509, 399}, {509, 400}, MenuLook::menu},
                      PointerCase{"LeftOfPlay", Point{341, 316}, {340, 316}, MenuLook::menu},
                      PointerCase{"AbovePlay", Point{341, 316}, {341, 315}, MenuLook::menu},
                      PointerCase{"QuitTopLeftCorner", {}, {281, 451}, MenuLook::quit},
                      PointerCase{"QuitBottomRightCorner", {}, {449, 514}, MenuLook::quit},
                      PointerCase{"LeftOfQuit", Point{281, 451}, {280, 451}, MenuLook::menu},
                      PointerCase{"AboveQuit", Point{281, 451}, {281, 450}, MenuLook::menu},
                      PointerCase{"RightOfQuit", Point{449, 514}, {450, 514}, MenuLook::menu},
                      PointerCase{"BelowQuit", Point{449, 514}, {449, 515}, MenuLook::menu}),
    [](const ::testing::TestParamInfo<PointerCase>& info) { return info.param.name; });

TEST_F(TitleMenuTest, EscapeQuitsWithStatusZero)
{
    ASSERT_NO_FATAL_FAILURE(start_at_menu());
    // If the tap fails, the test stops here rather than waiting ten seconds for an exit that
    // cannot come.
    ASSERT_TRUE(screen_tap(XK_Escape)) << "the game's key table never showed Escape";
    // wait_exit gives the game up to 10000 ms; a status with exited false, or any nonzero code,
    // fails the next check and is printed by describe().
    const ExitStatus status = wait_exit(Millis(10000));
    EXPECT_TRUE(status.exited && status.code == 0) << status.describe();
    // Output containing "cant find" fails the test even when the exit code is 0.
    EXPECT_EQ(game_output().find("cant find"), std::string::npos) << game_output();
}

TEST_F(TitleMenuTest, QuittingNeedsOnlyTheThreeMenuPictures)
{
    // Every other picture is removed first, so the same Escape path must still end with status 0
    // and print no "cant find".
    keep_only_pictures({"menu/menu.bmp", "menu/play.bmp", "menu/quit.bmp"});
    ASSERT_NO_FATAL_FAILURE(start_at_menu());
    ASSERT_TRUE(screen_tap(XK_Escape)) << "the game's key table never showed Escape";
    const ExitStatus status = wait_exit(Millis(10000));
    EXPECT_TRUE(status.exited && status.code == 0) << status.describe();
    EXPECT_EQ(game_output().find("cant find"), std::string::npos) << game_output();
}

TEST_F(TitleMenuTest, HeldButtonOnQuitQuits)
{
    ASSERT_NO_FATAL_FAILURE(start_at_menu());
    // (365, 480) lies inside the quit item's corners (281, 451) and (449, 514). The quit look is
    // awaited first, so the button lands only once the game treats the pointer as being on quit.
    ASSERT_TRUE(point_and_wait(365, 480, MenuLook::quit));
    ASSERT_TRUE(screen_tap_button(1)) << "the game never saw the button";
    const ExitStatus status = wait_exit(Millis(10000));
    EXPECT_TRUE(status.exited && status.code == 0) << status.describe();
}

TEST_F(TitleMenuTest, HeldButtonOffTheItemsChoosesNothing)
{
    ASSERT_NO_FATAL_FAILURE(start_at_menu());
    // (600, 200) lies right of the play item (last column 509) and above the quit item (first row
    // 451), so it is off both.
    ASSERT_TRUE(point_and_wait(600, 200, MenuLook::menu));
    // The number of pictures loaded so far; any rise while the button is held means something was
    // chosen.
    const std::int32_t loaded = pictures_loaded();
    // Held while the menu polls it: the menu stays, loads nothing (the briefing would) and
    // the game goes on; let go, the menu still answers.
    ASSERT_TRUE(screen_press_button(1)) << "the game never saw the button down";
    // The checks below mean nothing unless the menu has polled the held button, so a failed poll
    // stops the test.
    ASSERT_TRUE(let_screen_poll(screen_stay)) << "the menu had no time to poll the held button";
    ASSERT_TRUE(game_running()) << "the game ended";
    EXPECT_EQ(look_of(screenshot()), MenuLook::menu)
        << "the window showed " << look_of(last_screenshot());
    // gate_report() is added only to the failure message.
    EXPECT_EQ(pictures_loaded(), loaded) << "the button off the items chose something; "
                                         << gate_report();
    ASSERT_TRUE(screen_release_button(1)) << "the game never saw the button up";
    // (425, 357) is inside the play item's corners (341, 316) and (509, 399), so the play look
    // after release shows the menu still reacts to the pointer.
    EXPECT_TRUE(point_and_wait(425, 357, MenuLook::play)) << "the menu stopped answering";
    // Escape ends the game so the test also checks the exit after the held button.
    ASSERT_TRUE(screen_tap(XK_Escape)) << "the game's key table never showed Escape";
    const ExitStatus status = wait_exit(Millis(10000));
    EXPECT_TRUE(status.exited && status.code == 0) << status.describe();
}

} // namespace
} // namespace e2e
