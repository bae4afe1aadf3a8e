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

#include "screens.h"

namespace e2e {
namespace {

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

// The pixels of a disc as the object map paints it, as offsets from its centre: those of a
// whole disc of radius r (its box 2r + 1 across) that the shot shows.
using Shape = std::vector<std::pair<int, int>>;
Shape shape_of(const Image& shot, const Disc& whole, int r)
{
    Shape shape;
    for (int y = 0; y < whole.box.h; ++y)
        for (int x = 0; x < whole.box.w; ++x)
            if (shot.rgb(whole.box.x + x, whole.box.y + y) == whole.colour)
                shape.push_back({x - r, y - r});
    return shape;
}

// The centre, in the window, of a disc of that shape which the shot shows partly covered: the
// one centre near its pixels at which the shape holds every pixel of its colour and each of
// its other pixels shows what `over` accepts (a kind painted after it), or lies off the window
// or under the debug line. Empty when no centre or more than one fits.
std::optional<std::pair<int, int>> disc_centre(const Image& shot, const Disc& disc,
                                               const Shape& shape, bool (*over)(Rgb))
{
    std::optional<std::pair<int, int>> found;
    const int x0 = int(std::lround(disc.x)), y0 = int(std::lround(disc.y));
    for (int cy = y0 - 10; cy <= y0 + 10; ++cy)
        for (int cx = x0 - 10; cx <= x0 + 10; ++cx) {
            int held = 0;
            bool fits = true;
            for (const auto& [ox, oy] : shape) {
                const int x = cx + ox, y = cy + oy;
                if (x < 0 || y < 8 || x >= shot.width() || y >= shot.height())
                    continue;
                const Rgb c = shot.rgb(x, y);
                if (c == disc.colour)
                    ++held;
                else if (!over(c)) {
                    fits = false;
                    break;
                }
            }
            if (!fits || held != disc.pixels)
                continue;
            if (found)
                return std::nullopt;
            found = std::pair{cx, cy};
        }
    return found;
}

bool painted_over_a_tree(Rgb c)
{
    return is_shot_colour(c) || is_monster_colour(c) || is_player_colour(c);
}

bool painted_over_a_monster(Rgb c)
{
    return is_monster_colour(c) || is_player_colour(c);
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

    // Keypad 5, taken in while a frame is held, switches the view in the next frame.
    ASSERT_TRUE(press_key(view_key));
    ASSERT_TRUE(run_frames(1)) << gate_report();
    ASSERT_TRUE(release_key(view_key));
    ASSERT_TRUE(run_frames(1)) << gate_report();
    const Image game_view = screenshot();
    // The game picture: the ground colour fills most of the window.
    long ground_seen = 0;
    for (int y = 100; y < 500; y += 10)
        for (int x = 0; x < 800; x += 10)
            ground_seen += game_view.rgb(x, y) == ground ? 1 : 0;
    ASSERT_GT(ground_seen, 2000) << "keypad 5 did not switch the view in the next frame";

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
    // Every sprite and the bar stand where their records put them: a sprite one pixel off, or
    // the bar one pixel longer or shorter, differs along a whole edge.
    EXPECT_EQ(matched, compared) << compared - matched << " of " << compared
                                 << " pixels differ from the frame the records draw; first "
                                 << first_miss;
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

    // Keypad 5 again: the debug view is back in the next frame.
    ASSERT_TRUE(press_key(view_key));
    ASSERT_TRUE(run_frames(1)) << gate_report();
    ASSERT_TRUE(release_key(view_key));
    ASSERT_TRUE(run_frames(1)) << gate_report();
    EXPECT_TRUE(find_player_disc(screenshot()).has_value())
        << "keypad 5 did not switch back to the debug view";
}

// With NumLock off the keypad's 5 sends KP_Begin, with NumLock on KP_5: both name that key.
INSTANTIATE_TEST_SUITE_P(KeypadFive, GamePictureTest,
                         ::testing::Values(ViewKeyCase{"KpBegin", XK_KP_Begin},
                                           ViewKeyCase{"Kp5", XK_KP_5}),
                         [](const ::testing::TestParamInfo<ViewKeyCase>& info) {
                             return info.param.name;
                         });

// Trees only along the foot of the map, and no tree on a monster's way to the player, whatever
// the random row draws. The row finds open ground only in row 852 from x 1020 to 1218, so a
// tree stands in that row every 34 to 38 px, its disc (radius 16) down to row 868. Their spawn
// points, 32 px right of and below them, lie in row 884, black from x 1052 to 1250 but below
// the rows the random row draws from (116 to 883), so no tree stands there. From his first
// frame the player walks down from his start to row 880 and then left to x 1340, and stands:
// on his way down every spawn point is 300 px or more from him and its monsters sleep; on the
// row they wake and come at him along rows 881 to 884, under the trees' discs.
//
// What the spawns draw still decides whether a monster gets to him: one that comes out within
// 20 px of another (on a spawn point where monsters slept, or behind a slow one that left it)
// and that one block each other for good, each meeting the other's disc on the object map or
// the scratch map. So these tests choose their draws.
constexpr int tree_row = 852;
constexpr int spawn_row = 884;
constexpr int stand_x = 1340;
constexpr int stand_y = 880;
// The draws of the two tests: GROVEFIRE_E2E_SEED replaces them.
constexpr std::uint32_t chase_seed = 1;
constexpr std::uint32_t shots_seed = 1;

Image level_with_trees_along_its_foot()
{
    Image collision = open_collision();
    for (int x = 1020; x <= 1218; ++x)
        collision.set(x, tree_row, {0, 0, 0});
    for (int x = 1052; x <= 1250; ++x)
        collision.set(x, spawn_row, {0, 0, 0});
    return collision;
}

std::uint32_t key_of(Rgb c)
{
    return (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | std::uint32_t(c.b);
}

// A point of the map or the window.
struct Spot {
    double x;
    double y;
};

double distance(Spot a, Spot b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

class MonsterTest : public ScreenTest {
protected:
    // From the first frame, walks the player down and left to stand at (1340, 880) while the
    // camera comes from the map's corner. The game is held at the frame of his last step.
    void walk_to_the_trees()
    {
        write_level(level_with_trees_along_its_foot(),
                    Image(level_width, level_height, open_background));
        lose_ = picture("game/quit/lose.bmp");
        ASSERT_FALSE(lose_.empty());
        ASSERT_NO_FATAL_FAILURE(play_to_debug_view());
        ASSERT_TRUE(park_pointer(400, 500));
        ASSERT_NO_FATAL_FAILURE(
            walk(XK_Down, [](const DebugReadout& line) { return line.player_y == stand_y; }));
        ASSERT_NO_FATAL_FAILURE(
            walk(XK_Left, [](const DebugReadout& line) { return line.player_x == stand_x; }));
    }

    // Holds the key until the held frame's debug line says he is there, at a step of 10 px a
    // frame, then lets it go: he takes no step further.
    void walk(KeySymbol key, const std::function<bool(const DebugReadout&)>& there)
    {
        ASSERT_TRUE(press_key(key));
        bool arrived = false;
        for (int frame = 0; frame < 40 && !arrived; ++frame) {
            ASSERT_TRUE(run_frames(1)) << "the walk stopped; " << gate_report();
            arrived = there(held_readout());
        }
        ASSERT_TRUE(release_key(key));
        ASSERT_TRUE(arrived) << "40 frames of the walk did not bring him to (" << stand_x << ", "
                             << stand_y << "); " << held_line();
    }

    bool shows_lose(const Image& shot) const
    {
        Compare compare;
        compare.ignore = {around(400, 500)};
        return shows_picture(shot, lose_, 0, 0, compare);
    }

    Image lose_;
};

// Each look is one frame on: the game shows a frame, and the frame gate tells its whole debug
// line (the monster count and the health included), so that every monster is seen in the frame
// it comes out, and the frame that ends the game is known. A monster within reach steps toward
// him by its speed, 1 or 2 px, on each axis where he is further than that, or stands on an axis
// where a tree or another monster blocks it.
TEST_F(MonsterTest, MonstersComeOutBesideTreesChaseTheStandingPlayerAndHurtHimUntilHeLoses)
{
    choose_seed(chase_seed);
    ASSERT_NO_FATAL_FAILURE(walk_to_the_trees());

    struct Track {
        double first = -1; // distances to the player, first and last seen whole
        double last = -1;
        std::string seen;
        long frame = -1; // the last frame it was seen whole, and where on the map
        int x = 0;
        int y = 0;
        int speed = 0; // the length of its steps, once it has taken one
    };
    std::map<std::uint32_t, Track> tracks;
    int beside_a_tree = 0, steps = 0;
    std::string elsewhere, wrong_step, wrong_count, wrong_health;
    DebugReadout held = held_readout(); // the frame the next look shows
    int monsters_before = held.monsters;
    int lowest_health = held.health;
    constexpr int most_frames = 1000;
    int frames = 0;
    for (; frames < most_frames && held.health > 0; ++frames) {
        const DebugReadout line = held;
        ASSERT_TRUE(run_frames(1)) << "the chase stopped; " << gate_report();
        held = held_readout();
        lowest_health = std::min(lowest_health, held.health);
        // One monster comes out in every frame whose clock is a multiple of 10, and none goes.
        if (held.monsters != held.frame / 10 && wrong_count.empty())
            wrong_count = "frame " + std::to_string(held.frame) + " counts " +
                          std::to_string(held.monsters) + " monsters instead of " +
                          std::to_string(held.frame / 10) +
                          ", one for every frame whose clock is a multiple of 10";
        // Below 100 he gets 1 back in every frame; a monster against him takes 3.
        const int unhurt = line.health < 100 ? line.health + 1 : line.health;
        if (held.health != unhurt && held.health != unhurt - 3 && wrong_health.empty())
            wrong_health = "in frame " + std::to_string(held.frame) + " his health went from " +
                           std::to_string(line.health) + " to " + std::to_string(held.health) +
                           " instead of " + std::to_string(unhurt) + " (untouched) or " +
                           std::to_string(unhurt - 3) + " (3 taken by a monster)";

        const Image shot = screenshot();
        const std::vector<TreeSpot> trees = whole_tree_discs(shot);
        const std::vector<Disc> monsters = find_discs(shot, is_monster_colour);
        const auto player = find_player_disc(shot);
        for (const Disc& disc : monsters) {
            if (disc.pixels < 150)
                continue; // mostly hidden: its centre cannot be told
            const bool whole = disc.box.w == 21 && disc.box.h == 21;
            const int cx = disc.box.x + 10, cy = disc.box.y + 10; // of a whole disc
            // No monster goes, so the monsters of this frame hold the slots 0 upward, and one
            // in a slot past those of the frame before came out in this frame.
            if (actor_number(disc.colour) >= monsters_before) {
                const auto from_spawn = [&disc](const TreeSpot& tree) {
                    return distance({disc.x, disc.y}, {tree.x + 32.0, tree.y + 32.0});
                };
                const TreeSpot* nearest = nullptr;
                for (const TreeSpot& tree : trees)
                    if (!nearest || from_spawn(tree) < from_spawn(*nearest))
                        nearest = &tree;
                // Nothing can block its first step when no other monster stands within reach
                // of its probes: it took that step, toward him, from the spawn point 32 px
                // right of and below the tree.
                bool alone = true;
                for (const Disc& other : monsters)
                    alone = alone && (other.colour == disc.colour ||
                                      distance({disc.x, disc.y}, {other.x, other.y}) > 30);
                std::ostringstream o;
                if (!nearest) {
                    o << "frame " << line.frame << ": a new " << disc << " but no whole tree";
                    elsewhere = o.str();
                } else if (whole && alone && player) {
                    const int off_x = cx - nearest->x - 32, off_y = cy - nearest->y - 32;
                    const int speed = std::abs(off_x);
                    const auto toward = [speed](double from, double to) {
                        return to > from + speed ? speed : to < from - speed ? -speed : 0;
                    };
                    if ((speed == 1 || speed == 2) && off_x == toward(nearest->x + 32, player->x) &&
                        off_y == toward(nearest->y + 32, player->y)) {
                        ++beside_a_tree;
                    } else {
                        o << "frame " << line.frame << ": a new " << disc << " stands (" << off_x
                          << ", " << off_y << ") px from the spawn point 32 px right of and "
                          << "below the tree at window (" << nearest->x << ", " << nearest->y
                          << "): its first step of 1 or 2 px on each axis toward him, from "
                             "there";
                        elsewhere = o.str();
                    }
                } else if (from_spawn(*nearest) > 8) {
                    // Partly hidden, or next to a monster that may block it: near the spawn
                    // point at least.
                    o << "frame " << line.frame << ": a new " << disc << " stands "
                      << from_spawn(*nearest) << " px from the nearest spawn point";
                    elsewhere = o.str();
                }
            }
            if (!player || !whole)
                continue;
            Track& t = tracks[key_of(disc.colour)];
            const double d = distance({disc.x, disc.y}, {player->x, player->y});
            if (t.first < 0) {
                std::ostringstream o;
                o << disc << " in frame " << line.frame;
                t.first = d;
                t.seen = o.str();
            }
            t.last = d;
            // Its map position: the camera is his feet point on the line less his disc's place.
            const int x = cx + line.player_x - int(player->x);
            const int y = cy + line.player_y - int(player->y);
            if (t.frame == line.frame - 1) {
                ++steps;
                const int step_x = x - t.x, step_y = y - t.y;
                if (t.speed == 0)
                    t.speed = std::max(std::abs(step_x), std::abs(step_y));
                const auto toward = [&t](int from, int to) {
                    return to > from + t.speed ? t.speed : to < from - t.speed ? -t.speed : 0;
                };
                // An axis without a step is one he is near on, or one a tree or a monster
                // blocks.
                const bool toward_him = t.speed <= 2 &&
                                        (step_x == 0 || step_x == toward(t.x, line.player_x)) &&
                                        (step_y == 0 || step_y == toward(t.y, line.player_y));
                if (!toward_him && wrong_step.empty()) {
                    std::ostringstream o;
                    o << "in frame " << line.frame << " the monster " << disc << " stepped ("
                      << step_x << ", " << step_y << ") from map (" << t.x << ", " << t.y
                      << ") toward him at (" << line.player_x << ", " << line.player_y
                      << "); a monster steps its speed of 1 or 2 px toward him on each axis, "
                      << "here " << t.speed << " px, or not at all";
                    wrong_step = o.str();
                }
            }
            t.frame = line.frame;
            t.x = x;
            t.y = y;
        }
        monsters_before = line.monsters;
    }

    EXPECT_TRUE(wrong_count.empty()) << wrong_count;
    EXPECT_TRUE(wrong_health.empty()) << wrong_health;
    // The chosen draws show three of them.
    EXPECT_GE(beside_a_tree, 2)
        << "too few monsters were seen whole and alone in the frame they came out";
    EXPECT_TRUE(elsewhere.empty()) << elsewhere;
    EXPECT_GE(steps, 100) << "too few steps of monsters were seen whole in two frames in a row";
    EXPECT_TRUE(wrong_step.empty()) << wrong_step;
    int closer = 0;
    for (const auto& [key, t] : tracks)
        closer += t.last < t.first - 20 ? 1 : 0;
    EXPECT_GE(closer, 1) << "no monster came 20 px closer to the player";

    ASSERT_LE(held.health, 0) << "the player did not lose within " << most_frames
                              << " frames of standing; his health fell to " << lowest_health;
    // His health ran out in the held frame: its end shows the lose picture over it, and its
    // debug line shows the health that ended the game.
    ASSERT_TRUE(run_into_screen([&](const Image& shot) { return shows_lose(shot); }))
        << "no lose picture at health " << held.health << "; " << gate_report();
    const DebugReadout line = read_debug_line(last_screenshot());
    EXPECT_TRUE(line.found) << "the last frame does not show through the lose picture";
    EXPECT_EQ(line.health, held.health) << line;
    EXPECT_GE(line.health, -2) << "contact costs a net 2 or 3 health a frame: " << line;

    const std::int64_t printed = last_printed();
    ASSERT_TRUE(let_screen_poll(screen_stay))
        << (game_running() ? "the lose picture had no time to poll the keys"
                           : "the game ended under the lose picture before Enter");
    ASSERT_TRUE(game_running()) << "the lose picture must wait for Enter";
    EXPECT_LT(held_frame(), 0) << "the frame loop went on under the lose picture";
    EXPECT_EQ(last_printed(), printed) << "the frame loop went on under the lose picture";
    ASSERT_TRUE(screen_tap(XK_Return)) << "the game's key table never showed Enter";
    const ExitStatus status = wait_exit(Millis(5000));
    EXPECT_TRUE(status.exited && status.code == 0) << status.describe();
    if (HasFailure())
        save_for_diagnosis(last_screenshot(), "chase");
}

// Standing, the player fires straight down from beside his feet: the monsters that come at him
// from the left meet the stream of shots there.
TEST_F(MonsterTest, ShotsTurnMonstersIntoTreesWhereTheyStand)
{
    choose_seed(shots_seed);
    ASSERT_NO_FATAL_FAILURE(walk_to_the_trees());
    // Once the camera rests (its window from x 780), the pointer below his feet: he fires down
    // from 10 px right of and 50 px above them.
    ASSERT_TRUE(run_until(
        [](const Image& shot) {
            const auto disc = find_player_disc(shot);
            return disc && std::abs(disc->x - 560) < 1;
        },
        60))
        << "the camera did not come to rest on him; " << gate_report();
    ASSERT_TRUE(park_pointer(560, 595));

    // Map positions: the camera of a frame is the player's position on its debug line less
    // his disc's place in the window. A monster turned into a tree is gone from the frame in
    // which the tree count rises; its tree, in a slot past those of the trees before, shows
    // from the next frame on, when the trees are painted again (no tree burns or goes here, so
    // the trees hold the slots 0 upward). The tree stands where the monster stood at the start
    // of that frame, which is where the frame before showed it: to the pixel, where both discs
    // show enough of themselves to be placed (disc_centre).
    struct Seen {
        Spot at;
        bool placed; // to the pixel
    };
    Shape monster_shape, tree_shape;               // from the first whole discs seen
    std::map<std::uint32_t, Seen> monsters_before; // the monsters of the frame before
    std::map<std::uint32_t, Seen> gone;            // those gone when the tree count rose
    DebugReadout held = held_readout();
    const int first_trees = held.trees;
    int trees_before = held.trees;
    int trees_known = held.trees; // the tree slots whose trees have shown
    // A monster that turns into a tree leaves the count of both together as it was; a monster
    // that comes out, in every frame whose clock is a multiple of 10, raises it by one.
    const int actors_at_start = held.trees + held.monsters - int(held.frame / 10);
    std::string wrong_count;
    bool converted = false;
    std::string where, misplaced;
    double closest = 1e9; // of a new tree to a monster gone in the frame before it showed
    int new_trees = 0;
    const auto new_trees_seen = [&] {
        std::ostringstream o;
        o << "of " << new_trees << " new trees seen, the closest stood " << closest
          << " px from where a monster stood in the frame before";
        return o.str();
    };
    constexpr int most_frames = 1000;
    for (int frame = 0; frame < most_frames && !converted && misplaced.empty(); ++frame) {
        // A shot every other frame: a held button fires one every frame, and of two shots
        // 15 px apart one ends, so that none of them would reach his feet.
        ASSERT_TRUE(frame % 2 == 0 ? press_button() : release_button());
        const DebugReadout line = held;
        ASSERT_GT(line.health, 0) << "the monsters caught him in frame " << line.frame
                                  << " before a shot turned one of them into a tree: "
                                  << new_trees_seen();
        ASSERT_TRUE(run_frames(1))
            << "the game stopped; " << gate_report() << "; " << new_trees_seen();
        held = held_readout();
        if (held.trees + held.monsters - held.frame / 10 != actors_at_start && wrong_count.empty())
            wrong_count =
                "frame " + std::to_string(held.frame) + " counts " + std::to_string(held.trees) +
                " trees and " + std::to_string(held.monsters) + " monsters, " +
                std::to_string(held.trees + held.monsters) + " in all instead of " +
                std::to_string(actors_at_start + held.frame / 10) +
                ": a monster turned into a tree is one tree more and one monster less, and "
                "one monster comes out in every frame whose clock is a multiple of 10";
        const Image shot = screenshot();
        const auto player = find_player_disc(shot);
        ASSERT_TRUE(player) << "frame " << line.frame << " shows no player";
        const Spot camera = {line.player_x - player->x, line.player_y - player->y};
        const std::vector<Disc> monster_discs = find_discs(shot, is_monster_colour);
        const std::vector<Disc> tree_discs = find_discs(shot, is_tree_colour);
        for (const Disc& d : monster_discs)
            if (monster_shape.empty() && d.box.w == 21 && d.box.h == 21)
                monster_shape = shape_of(shot, d, 10);
        for (const Disc& d : tree_discs)
            if (tree_shape.empty() && d.box.w == 33 && d.box.h == 33)
                tree_shape = shape_of(shot, d, 16);
        std::map<std::uint32_t, Seen> monsters;
        for (const Disc& d : monster_discs) {
            const auto centre = monster_shape.empty()
                                    ? std::nullopt
                                    : disc_centre(shot, d, monster_shape, painted_over_a_monster);
            if (centre)
                monsters[key_of(d.colour)] = {{centre->first + camera.x, centre->second + camera.y},
                                              true};
            else if (d.pixels >= 50)
                monsters[key_of(d.colour)] = {{d.x + camera.x, d.y + camera.y}, false};
        }
        for (const Disc& d : tree_discs) {
            if (actor_number(d.colour) < trees_known || d.pixels < 300)
                continue;
            ++new_trees;
            const auto centre = tree_shape.empty()
                                    ? std::nullopt
                                    : disc_centre(shot, d, tree_shape, painted_over_a_tree);
            const Spot tree = {(centre ? centre->first : d.x) + camera.x,
                               (centre ? centre->second : d.y) + camera.y};
            for (const auto& [key, before] : gone) {
                const double off = distance(tree, before.at);
                closest = std::min(closest, off);
                if (off > 12 || !centre || !before.placed)
                    continue; // another monster's tree, or one of them too hidden to place
                const std::string seen = "a monster at (" + std::to_string(before.at.x) + ", " +
                                         std::to_string(before.at.y) + ") became a tree at (" +
                                         std::to_string(tree.x) + ", " + std::to_string(tree.y) +
                                         ") in frame " + std::to_string(line.frame - 1);
                if (off < 0.5) {
                    converted = true;
                    where = seen;
                } else if (misplaced.empty()) {
                    misplaced = seen + ", " + std::to_string(off) +
                                " px from where it stood; it must stand where the monster stood";
                }
            }
        }
        trees_known = trees_before;
        gone.clear();
        if (line.trees > trees_before)
            for (const auto& [key, before] : monsters_before)
                if (!monsters.count(key))
                    gone[key] = before;
        monsters_before.swap(monsters);
        trees_before = line.trees;
    }
    release_button();
    EXPECT_TRUE(misplaced.empty()) << misplaced;
    EXPECT_TRUE(converted) << "no monster turned into a tree where it stood: " << new_trees_seen();
    EXPECT_TRUE(wrong_count.empty()) << wrong_count;
    EXPECT_GT(trees_before, first_trees) << "the tree count did not rise: " << held_line();
    if (HasFailure())
        save_for_diagnosis(last_screenshot(), "shooting");
}

} // namespace
} // namespace e2e
