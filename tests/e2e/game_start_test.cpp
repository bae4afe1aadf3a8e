// Choosing play on the title menu: the game reads its pictures and opens on the debug view.
#include <X11/keysym.h>

#include "screens.h"

namespace e2e {
namespace {

// Each value runs the whole parameterised test once, so both ways of choosing play must reach the
// same debug view.
enum class Choice { enter_key, button_on_play };

struct StartCase {
    const char* name;
    Choice choice;
};

// Lets googletest print a failing case by its name rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const StartCase& c)
{
    return out << c.name;
}

class GameStartTest : public ScreenTest, public ::testing::WithParamInterface<StartCase> {
protected:
    // Chooses play the way the case says.
    void choose_play(Choice choice)
    {
        // An ASSERT in this void helper only returns from the helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        if (choice == Choice::enter_key) {
            ASSERT_TRUE(screen_tap(XK_Return)) << "the game's key table never showed Enter";
        } else {
            ASSERT_TRUE(point_and_wait(425, 357, MenuLook::play));
            // The click is sent only after point_and_wait succeeds, because a failed ASSERT_TRUE
            // on the line above returns first.
            ASSERT_TRUE(screen_tap_button(1)) << "the game never saw the button";
        }
    }
};

TEST_P(GameStartTest, TheFirstFrameShowsTheObjectMapWithTheDebugLine)
{
    hold_for_play();
    ASSERT_NO_FATAL_FAILURE(start_at_menu());
    ASSERT_NO_FATAL_FAILURE(choose_play(GetParam().choice));

    // An empty image means no debug line appeared. The message then adds the gate report and
    // whether the process is still alive, which separates a hang from an exit.
    const Image shot = wait_for_debug_view();
    ASSERT_FALSE(shot.empty()) << "no debug line showed; " << gate_report() << "; the game "
                               << (game_running() ? "still runs" : "ended");
    const DebugLine line = find_debug_line(shot);
    EXPECT_TRUE(line.found);
    // Printed at the camera window's top-left corner, which the window shows at (0, 0).
    EXPECT_EQ(line.x, 0) << "the debug line starts at x " << line.x
                         << " of the window; it is printed at its top-left corner, x 0";
    EXPECT_EQ(line.y, 0) << "the debug line starts at y " << line.y
                         << " of the window; it is printed at its top-left corner, y 0";
    std::string why;
    EXPECT_TRUE(shows_object_map(shot, picture("game/level/1/collision.bmp"), &why)) << why;
    // HasFailure also counts the earlier EXPECT failures, so the shot is saved whenever any check
    // so far has failed.
    if (HasFailure())
        save_for_diagnosis(shot, "debug-view");
    EXPECT_TRUE(game_running());
    // A missing picture is reported with a "cant find" line, so no such text means every picture
    // was read.
    EXPECT_EQ(game_output().find("cant find"), std::string::npos) << game_output();
}

INSTANTIATE_TEST_SUITE_P(Choices, GameStartTest,
                         ::testing::Values(StartCase{"EnterKey", Choice::enter_key},
                                           StartCase{"ButtonOnPlay", Choice::button_on_play}),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                             // Case names become test name suffixes, such as
                             // Choices/GameStartTest.TheFirstFrameShowsTheObjectMapWithTheDebugLine/EnterKey,
                             // so they must stay unique.
                             return info.param.name;
                         });

struct MissingGameCase {
    const char* name;
    std::vector<std::string> kept; // under picture/
    // This is the exact first "cant find" line expected. Each case keeps one more file than the
    // one before, so each case fails on the next file in the reading order.
    const char* report;
};

std::ostream& operator<<(std::ostream& out, const MissingGameCase& c)
{
    return out << c.name;
}

class MissingGamePictureTest : public ScreenTest,
                               public ::testing::WithParamInterface<MissingGameCase> {};

TEST_P(MissingGamePictureTest, ReportsTheFirstMissingFileAndExitsWithOne)
{
    const MissingGameCase& c = GetParam();
    keep_only_pictures(c.kept);
    ASSERT_NO_FATAL_FAILURE(start_at_menu());
    // This shows that the missing file is only looked for after play is chosen, not at menu start.
    EXPECT_EQ(game_output().find("cant find"), std::string::npos)
        << "reported before play was chosen: " << game_output();
    ASSERT_TRUE(screen_tap(XK_Return)) << "the game's key table never showed Enter";

    // The test waits up to 15000 ms. A timeout or a non-zero code other than 1 fails the next
    // check, which prints describe().
    const ExitStatus status = wait_exit(Millis(15000));
    EXPECT_TRUE(status.exited && status.code == 1) << status.describe();
    const std::string output = game_output();
    const std::size_t at = output.find("cant find");
    ASSERT_NE(at, std::string::npos) << output;
    // Only the first report is checked, cut at its newline. For example, "cant find
    // picture/game/player/perso2.bmp\n" gives the path line without "\n". If there is no newline,
    // find returns npos, and substr takes the rest of the output.
    EXPECT_EQ(output.substr(at, output.find('\n', at) - at), c.report) << output;
}

// Choosing play reads the player's two walking sheets, then the level's background and
// collision pictures, in that order.
INSTANTIATE_TEST_SUITE_P(
    GamePictures, MissingGamePictureTest,
    ::testing::Values(
        MissingGameCase{"OnlyMenuPictures", {"menu/"}, "cant find picture/game/player/perso1.bmp"},
        MissingGameCase{"NoSecondWalkingSheet",
                        {"menu/", "game/player/perso1.bmp"},
                        "cant find picture/game/player/perso2.bmp"},
        MissingGameCase{"NoLevelBackground",
                        {"menu/", "game/player/perso1.bmp", "game/player/perso2.bmp"},
                        "cant find picture/game/level/1/background.bmp"},
        MissingGameCase{"NoLevelCollision",
                        {"menu/", "game/player/perso1.bmp", "game/player/perso2.bmp",
                         "game/level/1/background.bmp"},
                        "cant find picture/game/level/1/collision.bmp"}),
    [](const ::testing::TestParamInfo<MissingGameCase>& info) { return info.param.name; });

} // namespace
} // namespace e2e
