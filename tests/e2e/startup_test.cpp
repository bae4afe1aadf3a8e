// Starting the game when something it needs is missing: a menu picture, or the X display; and
// a test run asked to replay draws that are no seed at all.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>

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


// A seed mistyped in GROVEFIRE_E2E_SEED fails the test in its set-up, before any X server or
// game starts, and says what it takes: the run never plays other draws than the ones asked for
// ("12x" is not seed 12, "-1" and 4294967296 do not wrap round). This program runs one of its
// own game tests again with the seed mistyped.
struct SeedCase {
    const char* name;
    const char* seed;
};

std::ostream& operator<<(std::ostream& out, const SeedCase& c)
{
    return out << c.name;
}

class MistypedSeedTest : public ::testing::TestWithParam<SeedCase> {};

TEST_P(MistypedSeedTest, FailsTheTestBeforeAGameStarts)
{
    const std::string seed = GetParam().seed;
    char pattern[] = "/tmp/grovefire-e2e-seed-XXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0) << "mkstemp: " << std::strerror(errno);
    close(fd);
    const std::string output_path = pattern;

    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::strncmp(*entry, seed_variable, std::strlen(seed_variable)) != 0 ||
            (*entry)[std::strlen(seed_variable)] != '=')
            environment.emplace_back(*entry);
    environment.push_back(std::string(seed_variable) + "=" + seed);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=Displays/NoDisplayTest.SaysWhyOnStderrAndExitsWithOne/"
                         "Unreachable";
    char program[] = "/proc/self/exe";
    char* argv[] = {program, filter.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_path.c_str(),
                                     O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0) << "cannot run the test program again: " << std::strerror(spawned);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string output = read_file(output_path);
    std::remove(output_path.c_str());

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1)
        << "the test with " << seed_variable << "=\"" << seed << "\" did not fail:\n" << output;
    const std::string said = std::string(seed_variable) + "=\"" + seed +
                             "\" is not a seed: give a whole number from 0 to 4294967295";
    EXPECT_NE(output.find(said), std::string::npos) << "it did not say \"" << said << "\":\n"
                                                    << output;
    EXPECT_EQ(output.find("the game's random draws are seeded with"), std::string::npos)
        << "a game started:\n" << output;
    EXPECT_NE(output.find("1 FAILED TEST"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Seeds, MistypedSeedTest,
                         ::testing::Values(SeedCase{"TrailingText", "12x"},
                                           SeedCase{"Negative", "-1"},
                                           SeedCase{"PastThirtyTwoBits", "4294967296"}),
                         [](const ::testing::TestParamInfo<SeedCase>& info) {
                             return info.param.name;
                         });

} // namespace
} // namespace e2e
