// The game picture behind the debug view, and the monsters: keypad 5 shows the level with the
// sprites of the trees and the player and the health bar; monsters come out beside trees, chase
// the player, hurt him until he loses, and turn into trees when a shot touches them.
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "screens.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The camera while it rests on the player standing at his start.
constexpr int camera_x = 990;
constexpr int camera_y = 240;

// Draws the picture over the image with its top-left corner at (x, y), leaving out magenta.
void draw_masked(Image& image, const Image& picture, int x, int y, Rect source = {})
{
    if (source.w == 0)
        source = {0, 0, picture.width(), picture.height()};
    for (int py = 0; py < source.h; ++py)
        for (int px = 0; px < source.w; ++px) {
            const int ix = x + px, iy = y + py;
            if (ix < 0 || iy < 0 || ix >= image.width() || iy >= image.height())
                continue;
            const Rgb c = picture.rgb(source.x + px, source.y + py);
            if (!is_magenta(c))
                image.set(ix, iy, c);
        }
}

// A tree's centre in the window, from a whole disc of radius 16 in the debug view.
struct TreeSpot {
    int x;
    int y;
};

std::vector<TreeSpot> whole_tree_discs(const Image& shot)
{
    std::vector<TreeSpot> spots;
    for (const Disc& d : find_discs(shot, is_tree_colour))
        if (d.box.w == 33 && d.box.h == 33)
            spots.push_back({d.box.x + 16, d.box.y + 16});
    return spots;
}

// Black open ground only on short rows: the level's random row sets a tree on each of them
// (one or two, at least 34 px apart), and no spawn point, 32 px right of and below a tree, is
// black: no monster ever comes out.
Image level_with_tree_rows()
{
    Image collision = open_collision();
    for (const auto& [x0, y] : {std::pair{1100, 420}, {1250, 520}, {1400, 640}})
        for (int x = x0; x < x0 + 38; ++x)
            collision.set(x, y, {0, 0, 0});
    return collision;
}

struct ViewKeyCase {
    const char* name;
    KeySymbol key;
};

std::ostream& operator<<(std::ostream& out, const ViewKeyCase& c)
{
    return out << c.name;
}

class GamePictureTest : public ScreenTest, public ::testing::WithParamInterface<ViewKeyCase> {};

TEST_P(GamePictureTest, KeypadFiveShowsTheTreesAndThePlayerWhereTheirDiscsAreAndTheHealthBar)
{
    const KeySymbol view_key = GetParam().key;
    const Rgb ground = open_background;
    write_level(level_with_tree_rows(), Image(level_width, level_height, ground));
    const Image tree = picture("game/level/1/tree/1.bmp");
    const Image walking = picture("game/player/perso1.bmp");
    ASSERT_FALSE(tree.empty() || walking.empty());
    ASSERT_NO_FATAL_FAILURE(play_until_camera_rests());

    const Image map_view = last_screenshot();
    const std::vector<TreeSpot> trees = whole_tree_discs(map_view);
    const DebugReadout line = read_debug_line(map_view);
    ASSERT_GE(trees.size(), 3u) << "a tree for each black row";
    ASSERT_LE(trees.size(), 6u);
    EXPECT_EQ(line.trees, int(trees.size())) << line;
    EXPECT_TRUE(find_discs(map_view, is_monster_colour).empty()) << "a monster came out";

    ASSERT_TRUE(tap_key(view_key));
    // The game picture: the ground colour fills most of the window.
    const auto shows_ground = [&](const Image& shot) {
        long seen = 0;
        for (int y = 100; y < 500; y += 10)
            for (int x = 0; x < 800; x += 10)
                seen += shot.rgb(x, y) == ground ? 1 : 0;
        return seen > 2000;
    };
    ASSERT_TRUE(wait_until(shows_ground, Millis(3000))) << "keypad 5 did not switch the view";
    std::this_thread::sleep_for(Millis(100));
    const Image game_view = screenshot();

    // What the frame must be: the background at the camera; the sprites in the order in which
    // the scan meets the top rows of their discs (trees radius 16, the player 10); then the
    // bars. The player faces left with his walking sheet at rest: cell column 0, row 1.
    Image expected(800, 600, ground);
    struct Sprite {
        int top; // the first row of its disc
        int left;
        std::function<void()> draw;
    };
    std::vector<Sprite> sprites;
    for (const TreeSpot& t : trees)
        sprites.push_back({t.y - 16, t.x, [&, t] {
                               draw_masked(expected, tree, t.x - tree.width() / 2,
                                           t.y - tree.height() + 26);
                           }});
    const int px = start_x - camera_x, py = start_y - camera_y;
    sprites.push_back({py - 10, px, [&] {
                           draw_masked(expected, walking, px - 50, py - 127, {0, 137, 100, 137});
                       }});
    std::sort(sprites.begin(), sprites.end(), [](const Sprite& a, const Sprite& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    for (const Sprite& s : sprites)
        s.draw();
    for (int y = 580; y <= 589; ++y)
        for (int x = 50; x <= 710; ++x) // health 100: from x 50 to 7 * 100 + 10
            expected.set(x, y, {255, 0, 0});

    // Below the debug line, every pixel but those under the pointer.
    const Rect pointer = around(400, 500);
    long compared = 0, matched = 0;
    std::string first_miss;
    for (int y = 8; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            if (pointer.contains(x, y))
                continue;
            ++compared;
            if (near(game_view.rgb(x, y), expected.rgb(x, y), 8))
                ++matched;
            else if (first_miss.empty())
                first_miss = "at (" + std::to_string(x) + ", " + std::to_string(y) +
                             ") the window shows " +
                             [&] {
                                 std::ostringstream o;
                                 o << game_view.rgb(x, y) << " instead of " << expected.rgb(x, y);
                                 return o.str();
                             }();
        }
    EXPECT_GE(double(matched), 0.995 * double(compared))
        << compared - matched << " pixels differ from the expected frame; first " << first_miss;
    // No yellow surround bar: he touches no tree.
    EXPECT_NE(game_view.rgb(60, 565), (Rgb{255, 255, 0}));
    // The debug line stays on the game picture.
    const DebugReadout game_line = read_debug_line(game_view);
    EXPECT_TRUE(game_line.found) << game_line;
    EXPECT_EQ(game_line.player_x, start_x) << game_line;
    if (HasFailure()) {
        save_for_diagnosis(game_view, "game-view");
        save_for_diagnosis(expected, "expected");
    }

    // Keypad 5 again: the debug view is back.
    ASSERT_TRUE(tap_key(view_key));
    EXPECT_TRUE(wait_until(
        [](const Image& shot) { return find_player_disc(shot).has_value(); }, Millis(3000)))
        << "keypad 5 did not switch back to the debug view";
}

// With NumLock off the keypad's 5 sends KP_Begin, with NumLock on KP_5: both name that key.
INSTANTIATE_TEST_SUITE_P(KeypadFive, GamePictureTest,
                         ::testing::Values(ViewKeyCase{"KpBegin", XK_KP_Begin},
                                           ViewKeyCase{"Kp5", XK_KP_5}),
                         [](const ::testing::TestParamInfo<ViewKeyCase>& info) {
                             return info.param.name;
                         });

// Open ground in a block left of the player's start: trees of the random row stand in it, and
// most of their spawn points are black too. Monsters come out within 300 px of him.
Image level_with_a_grove()
{
    Image collision = open_collision();
    for (int y = 500; y < 760; ++y)
        for (int x = 1250; x < 1480; ++x)
            collision.set(x, y, {0, 0, 0});
    return collision;
}

std::uint32_t key_of(Rgb c)
{
    return (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | std::uint32_t(c.b);
}

class MonsterTest : public ScreenTest {
protected:
    // Plays the grove level; up to the debug view only, or until the camera rests.
    void play_in_the_grove(bool until_camera_rests = true)
    {
        write_level(level_with_a_grove(), Image(level_width, level_height, open_background));
        lose_ = picture("game/quit/lose.bmp");
        ASSERT_FALSE(lose_.empty());
        if (until_camera_rests) {
            ASSERT_NO_FATAL_FAILURE(play_until_camera_rests());
        } else {
            ASSERT_NO_FATAL_FAILURE(play_to_debug_view());
            ASSERT_TRUE(move_pointer(400, 500));
        }
    }

    bool shows_lose(const Image& shot) const
    {
        Compare compare;
        compare.ignore = {around(400, 500)};
        return shows_picture(shot, lose_, 0, 0, compare);
    }

    Image lose_;
};

TEST_F(MonsterTest, MonstersComeOutBesideTreesChaseTheStandingPlayerAndHurtHimUntilHeLoses)
{
    ASSERT_NO_FATAL_FAILURE(play_in_the_grove(false));

    // Follow each monster from its first sighting. The camera may still be moving: every
    // distance is taken within one frame. The game is frozen while a screenshot is read and
    // runs a slice between two, so that a monster (1 or 2 px a frame on each axis) moves a few
    // px from one look to the next however slow the looks are; the chase to the loss lasts a
    // few hundred frames.
    struct Track {
        double spawn_point = 1e9; // distance of the first sighting to a tree's spawn point
        double first = -1;        // distances to the player, first and last seen together
        double last = -1;
        std::string seen;
    };
    std::map<std::uint32_t, Track> tracks;
    std::map<std::uint32_t, Disc> previous; // the monsters of the last look
    Pace pace(Millis(5), Millis(160));
    int lowest_health = 100;
    bool lost = false;
    freeze_game();
    // A loaded machine with the sanitized game runs few frames a second: allow time.
    const auto until = Clock::now() + Millis(120000);
    while (Clock::now() < until && game_running() && !lost) {
        run_game_for(pace.slice());
        const Image shot = screenshot();
        if (shot.empty())
            continue;
        if (shows_lose(shot)) {
            lost = true;
            break;
        }
        const DebugReadout line = read_debug_line(shot);
        if (line.found)
            lowest_health = std::min(lowest_health, line.health);
        const std::vector<TreeSpot> trees = whole_tree_discs(shot);
        const auto player = find_player_disc(shot);
        std::map<std::uint32_t, Disc> now;
        double fastest = 0;
        for (const Disc& disc : find_discs(shot, is_monster_colour)) {
            if (disc.pixels < 150)
                continue; // mostly hidden: its centre cannot be told
            const std::uint32_t key = key_of(disc.colour);
            now[key] = disc;
            const auto before = previous.find(key);
            if (before != previous.end())
                fastest = std::max(
                    fastest, std::hypot(disc.x - before->second.x, disc.y - before->second.y));
            const bool first_sighting = !tracks.count(key);
            Track& t = tracks[key];
            if (first_sighting)
                for (const TreeSpot& tree : trees)
                    t.spawn_point = std::min(
                        t.spawn_point, std::hypot(disc.x - (tree.x + 32), disc.y - (tree.y + 32)));
            if (player && disc.box.w == 21 && disc.box.h == 21) {
                const double d = std::hypot(disc.x - player->x, disc.y - player->y);
                if (t.first < 0) {
                    t.first = d;
                    std::ostringstream o;
                    o << disc;
                    t.seen = o.str();
                }
                t.last = d;
            }
        }
        previous.swap(now);
        pace.moved(fastest, 8);
    }
    thaw_game();

    ASSERT_FALSE(tracks.empty()) << "no monster came out";
    int beside_a_tree = 0, closer = 0, away = 0;
    std::string stray;
    for (const auto& [key, t] : tracks) {
        // Awake from their first frame, they may have taken a few steps of 1 or 2 px before
        // the first sighting, or stood hidden behind others for a while.
        beside_a_tree += t.spawn_point <= 12 ? 1 : 0;
        if (t.first < 0)
            continue;
        closer += t.last < t.first - 20 ? 1 : 0;
        if (t.last > t.first + 3) {
            ++away;
            stray = t.seen + " went from " + std::to_string(t.first) + " to " +
                    std::to_string(t.last) + " px from the player";
        }
    }
    EXPECT_GE(beside_a_tree, 3) << "of " << tracks.size()
                                << " monsters too few came out 32 px right of and below a tree";
    EXPECT_GE(closer, 1) << "no monster came 20 px closer to the player";
    EXPECT_EQ(away, 0) << "a monster moved away from the player: " << stray;

    ASSERT_TRUE(lost) << "the player did not lose; his health fell to " << lowest_health;
    // The lose picture is drawn over the last frame: its debug line shows the health that ended
    // the game.
    const DebugReadout line = read_debug_line(last_screenshot());
    EXPECT_TRUE(line.found) << "the last frame does not show through the lose picture";
    EXPECT_LE(line.health, 0) << line;
    EXPECT_GE(line.health, -2) << "contact costs a net 2 or 3 health a frame: " << line;

    std::this_thread::sleep_for(Millis(500));
    ASSERT_TRUE(game_running()) << "the lose picture must wait for Enter";
    ASSERT_TRUE(tap_key(XK_Return, Millis(100)));
    const ExitStatus status = wait_exit(Millis(5000));
    EXPECT_TRUE(status.exited && status.code == 0) << status.describe();
}

TEST_F(MonsterTest, ShotsTurnMonstersIntoTreesWhereTheyStand)
{
    // Firing from the first frame on: the monsters come at the player from the grove on his
    // left, and they are quick to reach him.
    ASSERT_NO_FATAL_FAILURE(play_in_the_grove(false));
    ASSERT_TRUE(move_pointer(520, 420));
    DebugReadout before = read_debug_line(last_screenshot());
    ASSERT_TRUE(before.found) << before;
    ASSERT_TRUE(button_down(1));

    // Positions on the map: the camera of a frame is the player's position on the debug line
    // less his disc's place in the window.
    struct Spot {
        double x;
        double y;
    };
    std::map<std::uint32_t, Spot> monsters_seen; // where each monster was last seen
    std::map<std::uint32_t, bool> tree_known;    // tree colours seen before
    for (const Disc& d : find_discs(last_screenshot(), is_tree_colour))
        tree_known[key_of(d.colour)] = true;
    int most_trees = before.trees;
    int new_trees = 0;
    double closest = 1e9; // of a new tree to a monster gone from the frame
    bool converted = false;
    std::string where;
    // The game is frozen while a screenshot is read and runs a slice between two, as in the
    // chase, so a monster moves a few px from one look to the next however slow the looks are
    // and its last sighting stays near where a shot turns it.
    Pace pace(Millis(5), Millis(160));
    std::map<std::uint32_t, Spot> previous; // the monsters of the last look
    freeze_game();
    // A loaded machine with the sanitized game runs few frames a second: allow time.
    const auto until = Clock::now() + Millis(60000);
    while (Clock::now() < until && game_running() && !converted) {
        run_game_for(pace.slice());
        const Image shot = screenshot();
        if (shot.empty() || shows_lose(shot))
            continue;
        const DebugReadout line = read_debug_line(shot);
        const auto player = find_player_disc(shot);
        if (!line.found || !player)
            continue;
        most_trees = std::max(most_trees, line.trees);
        const double vx = line.player_x - player->x, vy = line.player_y - player->y;
        std::map<std::uint32_t, Spot> monsters;
        double fastest = 0;
        // Crowding monsters cover one another: a disc half seen still tells roughly where.
        for (const Disc& d : find_discs(shot, is_monster_colour))
            if (d.pixels >= 100) {
                const Spot spot = {d.x + vx, d.y + vy};
                monsters[key_of(d.colour)] = spot;
                const auto before = previous.find(key_of(d.colour));
                if (before != previous.end())
                    fastest = std::max(
                        fastest, std::hypot(spot.x - before->second.x, spot.y - before->second.y));
            }
        previous = monsters;
        pace.moved(fastest, 8);
        for (const Disc& d : find_discs(shot, is_tree_colour)) {
            const std::uint32_t key = key_of(d.colour);
            // The level's trees fill the first slots, and none burns here: a tree in a later
            // slot was made by a conversion.
            if (actor_number(d.colour) < before.trees)
                continue;
            if (tree_known[key] || d.pixels < 500)
                continue; // known, or mostly hidden: looked at again when it shows more
            tree_known[key] = true;
            ++new_trees;
            // A new tree: where a monster that has gone stood a moment ago? Its slot may
            // already hold a new monster, come out beside some tree.
            const bool whole = d.box.w == 33 && d.box.h == 33;
            const double cx = (whole ? d.box.x + 16 : d.x) + vx;
            const double cy = (whole ? d.box.y + 16 : d.y) + vy;
            for (const auto& [mkey, m] : monsters_seen) {
                const auto now = monsters.find(mkey);
                if (now != monsters.end() &&
                    std::hypot(now->second.x - m.x, now->second.y - m.y) <= 20)
                    continue; // still there
                const double off = std::hypot(m.x - cx, m.y - cy);
                closest = std::min(closest, off);
                // It may have taken a few steps of 1 or 2 px since it was last seen whole.
                if (off <= 20) {
                    converted = true;
                    where = "a monster at (" + std::to_string(m.x) + ", " + std::to_string(m.y) +
                            ") became a tree at (" + std::to_string(cx) + ", " +
                            std::to_string(cy) + ")";
                }
            }
        }
        for (const auto& [key, spot] : monsters)
            monsters_seen[key] = spot;
    }
    thaw_game();
    button_up(1);
    EXPECT_FALSE(monsters_seen.empty()) << "no monster came out";
    EXPECT_TRUE(converted) << "no monster turned into a tree where it stood: of " << new_trees
                           << " new trees seen, the closest stood " << closest
                           << " px from where a monster was last seen";
    EXPECT_GT(most_trees, before.trees) << "the tree count did not rise: " << before;
    if (HasFailure())
        save_for_diagnosis(last_screenshot(), "shooting");
}

} // namespace
} // namespace e2e
