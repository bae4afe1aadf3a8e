// Starting the game when something it needs is missing: a menu picture, or the X display.
#include <algorithm>
#include <cctype>
#include <chrono>

#include "screens.h"

namespace e2e {
namespace {

// The first line of the output that reports a missing file, or "" when none does.
std::string first_missing_report(const std::string& output)
{
    const std::size_t at = output.find("cant find");
    if (at == std::string::npos)
        return "";
    return output.substr(at, output.find('\n', at) - at);
}

struct MissingMenuCase {
    const char* name;
    std::vector<std::string> removed; // under picture/
    const char* report;
};

std::ostream& operator<<(std::ostream& out, const MissingMenuCase& c)
{
    return out << c.name;
}

class MissingMenuPictureTest : public ScreenTest,
                               public ::testing::WithParamInterface<MissingMenuCase> {};

TEST_P(MissingMenuPictureTest, ReportsTheFirstMissingFileAndExitsWithOneBeforeDrawingTheMenu)
{
    const MissingMenuCase& c = GetParam();
    ASSERT_TRUE(title_menu().problem().empty()) << title_menu().problem();
    for (const std::string& file : c.removed)
        remove_picture(file);
    ASSERT_NO_FATAL_FAILURE(start_game());

    // Watch the window while the game stops: no part of the menu may show.
    bool menu_drawn = false;
    const auto until = std::chrono::steady_clock::now() + Millis(5000);
    while (game_running() && std::chrono::steady_clock::now() < until) {
        const Image shot = screenshot();
        menu_drawn = menu_drawn || (!shot.empty() && look_of(shot) != MenuLook::other);
        if (menu_drawn)
            break;
    }
    const ExitStatus status = wait_exit(Millis(10000));
    EXPECT_TRUE(status.exited && status.code == 1) << status.describe();
    EXPECT_EQ(first_missing_report(game_output()), c.report) << game_output();
    EXPECT_FALSE(menu_drawn) << "the menu showed although one of its pictures is missing";
}

// The menu's pictures are read in the order menu.bmp, play.bmp, quit.bmp.
INSTANTIATE_TEST_SUITE_P(
    MenuPictures, MissingMenuPictureTest,
    ::testing::Values(MissingMenuCase{"Play", {"menu/play.bmp"}, "cant find picture/menu/play.bmp"},
                      MissingMenuCase{"Menu", {"menu/menu.bmp"}, "cant find picture/menu/menu.bmp"},
                      MissingMenuCase{"Quit", {"menu/quit.bmp"}, "cant find picture/menu/quit.bmp"},
                      MissingMenuCase{"PlayAndQuit",
                                      {"menu/play.bmp", "menu/quit.bmp"},
                                      "cant find picture/menu/play.bmp"},
                      MissingMenuCase{"All",
                                      {"menu/menu.bmp", "menu/play.bmp", "menu/quit.bmp"},
                                      "cant find picture/menu/menu.bmp"}),
    [](const ::testing::TestParamInfo<MissingMenuCase>& info) { return info.param.name; });

struct NoDisplayCase {
    const char* name;
    std::optional<std::string> display;
};

std::ostream& operator<<(std::ostream& out, const NoDisplayCase& c)
{
    return out << c.name;
}

class NoDisplayTest : public GameTest, public ::testing::WithParamInterface<NoDisplayCase> {};

TEST_P(NoDisplayTest, SaysWhyOnStderrAndExitsWithOne)
{
    ASSERT_NO_FATAL_FAILURE(start_game_with_display(GetParam().display));
    const ExitStatus status = wait_exit(Millis(10000));
    EXPECT_TRUE(status.exited && status.code == 1) << status.describe();
    std::string said = game_stderr();
    std::transform(said.begin(), said.end(), said.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    EXPECT_NE(said.find("display"), std::string::npos)
        << "stderr does not name the missing display: \"" << game_stderr() << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Displays, NoDisplayTest,
    ::testing::Values(NoDisplayCase{"Unset", std::nullopt},
                      // No server listens there: the private servers count up from 0.
                      NoDisplayCase{"Unreachable", std::string(":4093")}),
    [](const ::testing::TestParamInfo<NoDisplayCase>& info) { return info.param.name; });

} // namespace
} // namespace e2e
