// Bad pictures: the real game with one picture file damaged at a time, and with level and
// sprite pictures that load but make no sense. A picture the game cannot read, or one that
// Allegro's loader could not read safely (a size whose byte count wraps, a compressed run past
// the bitmap), ends it with "cant find <path>" and status 1 once it is needed; a picture that
// loads, however damaged, is played with: the game goes through its menu, its briefing and
// 1,000 frames of play, then pauses and quits with status 0. Nothing may crash or hang.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <X11/keysym.h>

#include "bmp_files.h"
#include "screens.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// How long a readable picture is played with, in frames of the game's own clock.
constexpr int thousand_passes = 1000;

// When the game first reads a picture, which is how far a test has to play to reach it.
enum class Needed {
    at_start,   // the title menu, read before the window shows anything
    on_play,    // the game's set-up and the briefing, read once play is chosen
    on_pause,   // the pause screen, read each time Escape pauses
    on_losing,  // the lose picture, read when the ranger is caught
    on_winning, // the win picture, read when he reaches the goal
};

struct PictureFile {
    std::string path; // under picture/
    Needed needed;
};

std::vector<PictureFile> every_picture()
{
    std::vector<PictureFile> files = {
        {"menu/menu.bmp", Needed::at_start},
        {"menu/play.bmp", Needed::at_start},
        {"menu/quit.bmp", Needed::at_start},
        {"game/level/1/background.bmp", Needed::on_play},
        {"game/level/1/collision.bmp", Needed::on_play},
        {"game/player/perso1.bmp", Needed::on_play},
        {"game/player/perso2.bmp", Needed::on_play},
        {"game/level/1/tree/1.bmp", Needed::on_play},
        {"game/level/1/tree/2.bmp", Needed::on_play},
        {"game/level/1/tree/3.bmp", Needed::on_play},
        {"game/level/1/tree/4.bmp", Needed::on_play},
        {"game/monster/1.bmp", Needed::on_play},
        {"game/shot/missile.bmp", Needed::on_play},
        {"game/shot/bullet.bmp", Needed::on_play},
        {"game/intro/chef.bmp", Needed::on_play},
        {"game/intro/sergent.bmp", Needed::on_play},
        {"game/intro/background.bmp", Needed::on_play},
        {"pause/pause.bmp", Needed::on_pause},
        {"pause/play.bmp", Needed::on_pause},
        {"pause/quit.bmp", Needed::on_pause},
        {"game/quit/lose.bmp", Needed::on_losing},
        {"game/quit/win.bmp", Needed::on_winning},
    };
    for (int page = 1; page <= 17; ++page)
        files.push_back({"game/intro/" + std::to_string(page) + ".bmp", Needed::on_play});
    return files;
}

enum class Damage {
    missing,   // the file is not there
    empty,     // zero bytes
    truncated, // cut in the middle of its pixels: Allegro still reads it, the rest white
    not_bmp,   // a text file under the picture's name
    wrapping,  // a header claiming 65536 x 65536 pixels, whose byte count wraps in Allegro
    overrun,   // an RLE8 picture whose first run writes past the end of its bitmap
};

const char* to_string(Damage damage)
{
    switch (damage) {
    case Damage::missing:
        return "Missing";
    case Damage::empty:
        return "Empty";
    case Damage::truncated:
        return "Truncated";
    case Damage::not_bmp:
        return "NotBmp";
    case Damage::wrapping:
        return "WrappingSize";
    case Damage::overrun:
        return "RleOverrun";
    }
    return "?";
}

struct DamageCase {
    PictureFile file;
    Damage damage;
    // Whether the game can still read the file; if not, it must report it.
    bool readable() const { return damage == Damage::truncated; }
};

std::ostream& operator<<(std::ostream& out, const DamageCase& c)
{
    return out << c.file.path << " " << to_string(c.damage);
}

std::vector<DamageCase> every_damage()
{
    std::vector<DamageCase> cases;
    for (const PictureFile& file : every_picture())
        for (Damage damage : {Damage::missing, Damage::empty, Damage::truncated, Damage::not_bmp,
                              Damage::wrapping, Damage::overrun})
            cases.push_back({file, damage});
    return cases;
}

std::string case_name(const DamageCase& c)
{
    std::string name;
    bool upper = true;
    const std::string path = c.file.path.substr(0, c.file.path.size() - 4); // without ".bmp"
    for (char p : path) {
        if (std::isalnum(static_cast<unsigned char>(p))) {
            name += upper ? char(std::toupper(static_cast<unsigned char>(p))) : p;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name + "_" + to_string(c.damage);
}

class BadPictureTest : public ScreenTest {
protected:
    // An open level but for black ground at his feet, from 20 px left of them to 19 px right:
    // the level's random row sets one or two trees there (34 to 38 px apart), each within 20
    // px of him, and none gives a spawn point. Pressed against a tree from his first frame,
    // he loses in about a hundred frames, whatever the draws.
    void write_level_against_a_tree()
    {
        Image collision = open_collision();
        for (int x = start_x - 20; x < start_x + 20; ++x)
            collision.set(x, start_y, {0, 0, 0});
        write_level(collision, Image(level_width, level_height, open_background));
    }

    // Damages one file of the scratch picture copy.
    void damage(const std::string& relative, Damage how)
    {
        const std::string path = picture_path(relative);
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        switch (how) {
        case Damage::missing:
            remove_picture(relative);
            break;
        case Damage::empty:
            std::ofstream(path, std::ios::binary | std::ios::trunc);
            break;
        case Damage::truncated: {
            const auto size = std::filesystem::file_size(path);
            // Past the 54-byte header and any palette, short of the last rows of pixels.
            std::filesystem::resize_file(path, std::max<std::uintmax_t>(size / 2, 120));
            break;
        }
        case Damage::not_bmp:
            std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a picture\n";
            break;
        case Damage::wrapping:
            bmp_files::write(path, bmp_files::size_that_wraps());
            break;
        case Damage::overrun:
            bmp_files::write(path, bmp_files::rle8_run_past_the_bitmap());
            break;
        }
    }

    // Starts the game and plays as far as it goes: play is chosen on the title menu, the
    // briefing is turned with a held Space, the game is played for `frames` frames with the
    // fire button held for 30 of every 100 while the pointer moves, then Escape pauses and
    // the pause screen's quit item quits. With `until` the ranger plays on to that end of the
    // game instead, and Enter leaves the end picture. Returns how the game ended; a game that
    // does not end in time is killed and fails the test.
    ExitStatus play_through(Needed until = Needed::on_pause, int frames = thousand_passes)
    {
        hold_at(0);
        hold_in_rest(1);
        start_game();
        if (HasFatalFailure() || wait_window() == 0)
            return wait_exit();
        // The title menu, whatever its pictures look like: anything but a black window.
        const auto drawn = [](const Image& shot) {
            for (int y = 0; y < shot.height(); y += 10)
                for (int x = 0; x < shot.width(); x += 10)
                    if (shot.row(y)[x] != 0)
                        return true;
            return false;
        };
        if (!wait_until(drawn, Millis(10000))) {
            if (game_running())
                ADD_FAILURE() << "the title menu never showed";
            return wait_exit();
        }
        const Image menu = last_screenshot();
        move_pointer(790, 590);
        // Enter chooses play; the menu is gone once the window shows something else.
        for (int n = 0; n < 5 && game_running(); ++n) {
            screen_tap(XK_Return);
            if (wait_until([&](const Image& shot) { return changed(menu, shot); }, Millis(2000)))
                break;
        }
        // Seventeen pages turn at one every 300 ms while Space is held, from inside the first
        // page's rest (the game's window set up) until the game's first frame, where it is held.
        if (!wait_in_rest(1) || !screen_press(XK_space))
            return wait_exit();
        hold_in_rest(rest_nowhere);
        const bool began = wait_held(Millis(30000));
        screen_release(XK_space);
        if (!began)
            return wait_exit();

        if (until == Needed::on_losing || until == Needed::on_winning) {
            // The level decides: pressed against a tree until he loses, or the goal reached on
            // the open level by walking left. The game leaves its frame loop for the end
            // picture, which Enter leaves.
            if (until == Needed::on_winning)
                press_key(XK_Left);
            for (int frame = 0; frame < 1000 && run_frames(10); frame += 10) {
            }
            EXPECT_LT(held_frame(), 0) << "no end picture within 1000 frames; " << gate_report();
            run_free();
            key_up(XK_Left);
            const auto deadline = Clock::now() + Millis(20000);
            while (game_running() && Clock::now() < deadline) {
                screen_tap(XK_Return);
                std::this_thread::sleep_for(Millis(400));
            }
            return wait_exit(Millis(10000));
        }

        // Play, shooting now and then.
        for (int n = 0; n * 100 < frames; ++n) {
            const int shooting = std::min(30, frames - n * 100);
            const int resting = std::min(70, frames - n * 100 - shooting);
            if (!point_at(100 + 150 * (n % 5), 100 + 100 * (n % 4)) || !press_button() ||
                !run_frames(shooting) || !release_button() || (resting > 0 && !run_frames(resting)))
                break;
        }
        run_free();
        move_pointer(790, 590);
        // Escape pauses and a click on the pause screen's quit item quits.
        const auto ending = Clock::now() + Millis(20000);
        for (int n = 0; game_running() && Clock::now() < ending; ++n) {
            if (n % 3 == 0) {
                screen_tap(XK_Escape);
            } else if (n % 3 == 1) {
                screen_point(pause_quit_item.x + 60, pause_quit_item.y + 15);
                screen_tap_button(1);
            } else {
                screen_tap(XK_Return);
            }
            sleep_while_running(Millis(1000));
        }
        return wait_exit(Millis(5000));
    }

    void sleep_while_running(Millis how_long)
    {
        const auto until = Clock::now() + how_long;
        while (game_running() && Clock::now() < until)
            std::this_thread::sleep_for(Millis(50));
    }

    // The game ended through its own quit, with nothing reported missing or broken.
    void expect_played_and_quit(const ExitStatus& status)
    {
        EXPECT_TRUE(status.exited && status.code == 0) << status.describe();
        EXPECT_EQ(game_output().find("cant find"), std::string::npos) << game_output();
        EXPECT_EQ(game_output().find("Sanitizer"), std::string::npos) << game_output();
        EXPECT_EQ(game_output().find("runtime error"), std::string::npos) << game_output();
    }
};

class DamagedPictureTest : public BadPictureTest,
                           public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedPictureTest, AnUnreadablePictureIsReportedWithStatusOneAReadableOneIsPlayedWith)
{
    const DamageCase& c = GetParam();
    // The open level keeps him safe until he pauses or reaches the goal; for the loss he
    // stands pressed against a tree.
    if (c.file.needed == Needed::on_losing) {
        ASSERT_NO_FATAL_FAILURE(write_level_against_a_tree());
    } else {
        ASSERT_NO_FATAL_FAILURE(write_open_level());
    }
    ASSERT_NO_FATAL_FAILURE(damage(c.file.path, c.damage));

    const Needed until = c.file.needed == Needed::on_losing || c.file.needed == Needed::on_winning
                             ? c.file.needed
                             : Needed::on_pause;
    // An unreadable pause picture is first read when Escape pauses, which ten frames of play
    // reach as surely as a thousand.
    const int frames = !c.readable() && c.file.needed == Needed::on_pause ? 10 : thousand_passes;
    const ExitStatus status = play_through(until, frames);
    ASSERT_TRUE(status.finished) << "the game hung";
    EXPECT_EQ(status.signal, 0) << status.describe() << "\n" << game_output();
    if (c.readable()) {
        expect_played_and_quit(status);
    } else {
        EXPECT_TRUE(status.exited && status.code == 1) << status.describe();
        const std::string output = game_output();
        const std::string report = "cant find picture/" + c.file.path;
        const std::size_t at = output.find("cant find");
        ASSERT_NE(at, std::string::npos) << output;
        EXPECT_EQ(output.substr(at, output.find('\n', at) - at), report) << output;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPicture, DamagedPictureTest, ::testing::ValuesIn(every_damage()),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                             return case_name(info.param);
                         });

// Level and sprite pictures that load but are not what the game expects.
using Pictures = std::vector<std::pair<std::string, Image>>;

struct OddPicturesCase {
    const char* name;
    Pictures (*pictures)(); // written over the scratch copy (paths under picture/)
};

std::ostream& operator<<(std::ostream& out, const OddPicturesCase& c)
{
    return out << c.name;
}

const Rgb ground{60, 110, 60};

Pictures level(const Image& collision, const Image& background)
{
    return {{"game/level/1/collision.bmp", collision}, {"game/level/1/background.bmp", background}};
}

// The object map's colour codes for actor numbers 1000 to 1299, which name no slot.
Rgb actor_colour_past_the_tables(std::mt19937& random)
{
    const int n = std::uniform_int_distribution<int>(1000, 1299)(random);
    switch (std::uniform_int_distribution<int>(0, 2)(random)) {
    case 0:
        return {0, n % 255 + 1, n / 255}; // a tree
    case 1:
        return {1, n % 255 + 1, n / 255}; // a shot
    default:
        return {n % 255 + 1, 0, n / 255}; // a monster
    }
}

Pictures collision_full_of_actors_past_the_tables()
{
    std::mt19937 random(20261215);
    Image collision(level_width, level_height);
    for (int y = 0; y < level_height; ++y)
        for (int x = 0; x < level_width; ++x)
            collision.set(x, y, actor_colour_past_the_tables(random));
    return level(collision, Image(level_width, level_height, ground));
}

// Every sheet and sprite a few pixels wide, on an open level with a patch of black ground in
// the camera's view but out of the thornlings' reach: trees grow on it and thornlings come out
// beside them, so every kind of sprite is drawn.
Pictures sprites_smaller_than_their_cells()
{
    Image collision = open_collision();
    for (int y = 250; y < 350; ++y)
        for (int x = 1000; x < 1100; ++x)
            collision.set(x, y, Rgb{0, 0, 0});
    Pictures pictures = level(collision, Image(level_width, level_height, ground));
    for (const char* sheet : {"game/player/perso1.bmp", "game/player/perso2.bmp",
                              "game/monster/1.bmp"})
        pictures.push_back({sheet, Image(7, 5, Rgb{200, 40, 40})});
    for (const char* sprite :
         {"game/level/1/tree/1.bmp", "game/level/1/tree/2.bmp", "game/level/1/tree/3.bmp",
          "game/level/1/tree/4.bmp", "game/shot/missile.bmp", "game/shot/bullet.bmp"})
        pictures.push_back({sprite, Image(1, 1, Rgb{40, 200, 40})});
    return pictures;
}

class OddPicturesTest : public BadPictureTest,
                        public ::testing::WithParamInterface<OddPicturesCase> {};

TEST_P(OddPicturesTest, TheGameIsPlayedWithThemAndQuitsWithoutACrash)
{
    for (const auto& [path, image] : GetParam().pictures())
        ASSERT_NO_FATAL_FAILURE(write_picture(path, image));
    const ExitStatus status = play_through();
    ASSERT_TRUE(status.finished) << "the game hung";
    expect_played_and_quit(status);
}

INSTANTIATE_TEST_SUITE_P(
    LevelsAndSprites, OddPicturesTest,
    ::testing::Values(
        OddPicturesCase{"CollisionSmallerThanBackground",
                        [] {
                            return level(Image(900, 450, open_ground),
                                         Image(level_width, level_height, ground));
                        }},
        OddPicturesCase{"BackgroundSmallerThanCollision",
                        [] {
                            return level(Image(level_width, level_height, open_ground),
                                         Image(640, 320, ground));
                        }},
        OddPicturesCase{"OnePixelMap",
                        [] { return level(Image(1, 1, open_ground), Image(1, 1, ground)); }},
        OddPicturesCase{"CollisionFullOfActorsPastTheTables",
                        collision_full_of_actors_past_the_tables},
        OddPicturesCase{"SpritesSmallerThanTheirCells", sprites_smaller_than_their_cells}),
    [](const ::testing::TestParamInfo<OddPicturesCase>& info) { return info.param.name; });

} // namespace
} // namespace e2e
