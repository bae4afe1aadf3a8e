// The level set-up: forest rings, ring trees, the random row, and the set-up
// of any other level.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "allegro_fixture.h"
#include "game.h"
#include "graphics.h"
#include "level.h"
#include "monster.h"
#include "tree.h"

namespace {

const rgb black = {0, 0, 0};
const rgb wall = {254, 254, 254};
const rgb grey = {125, 125, 125};
const rgb red = {255, 0, 0};

struct point {
    int x, y;
    bool operator==(const point& other) const { return x == other.x && y == other.y; }
};

std::ostream& operator<<(std::ostream& out, const point& p)
{
    return out << "(" << p.x << ", " << p.y << ")";
}

// A rectangle of one colour painted into the object map before the set-up.
struct patch {
    int x, y, w, h;
    rgb colour;
};

// A world whose object map holds a crafted collision picture; the image
// table has eight tree pictures so that a tree's picture names its type number.
struct level_world : test_world {
    level_world(int w, int h, rgb ground = black) : test_world(w, h)
    {
        clear_to_color(environment->map, makecol(ground.r, ground.g, ground.b));
        for (int n = 1; n <= 8; n++)
            type[n] = create_bitmap(2, 2);
    }
    void paint(const patch& p)
    {
        rectfill(environment->map, p.x, p.y, p.x + p.w - 1, p.y + p.h - 1,
                 makecol(p.colour.r, p.colour.g, p.colour.b));
    }
    void place(unsigned seed, int level_number = 1)
    {
        srand(seed);
        place_level_trees(level_number, environment);
    }
    int count() const { return environment->current_number.tree; }
    point at(int slot) const { return {(int)tree[slot]->pos_x, (int)tree[slot]->pos_y}; }
    // Ring trees are painted into the map at once (a later disc may cover one),
    // while a row tree stands unpainted on black.
    int ring_trees() const
    {
        int n = 0;
        while (n < ACTOR_SLOTS && tree[n] != nullptr &&
               !(pixel_rgb(environment->map, at(n).x, at(n).y) == black))
            n++;
        return n;
    }
    int monsters() const
    {
        int n = 0;
        for (const t_monster* m : monster)
            n += m != nullptr;
        return n;
    }
    // The live count equals the occupied slots, and they run from 0 without a gap.
    ::testing::AssertionResult table_is_true() const
    {
        for (int slot = 0; slot < ACTOR_SLOTS; slot++)
            if ((tree[slot] != nullptr) != (slot < count()))
                return ::testing::AssertionFailure()
                       << "slot " << slot << " against a count of " << count();
        return ::testing::AssertionSuccess();
    }
};

// The random row's draws as the set-up makes them, on the map as the rings
// left it: a column with no black in rows 116 to height - 17 gets only its step.
std::vector<point> replay_row(BITMAP* map, int width, int height)
{
    const int ground = makecol(0, 0, 0);
    std::vector<point> row;
    for (int x = 0; x < width - 116; x += rand() % 5 + 34) {
        bool open = false;
        for (int y = 116; y <= height - 17; y++)
            open = open || getpixel(map, x, y) == ground;
        if (height < 133 || !open)
            continue;
        int y;
        do
            y = rand() % (height - 132) + 116;
        while (getpixel(map, x, y) != ground);
        row.push_back({x, y});
    }
    return row;
}

TEST(forest_rings, each_marker_not_covered_by_an_earlier_ring_gives_its_ring_trees)
{
    struct row {
        const char* what;
        std::vector<patch> patches;
        int ring_trees;
        point first, last;
    };
    const row rows[] = {
        {"no marker", {}, 0, {}, {}},
        {"one marker pixel", {{450, 450, 1, 1, grey}}, 47, {250, 445}, {650, 450}},
        {"a blob ringed from its first pixel",
         {{450, 450, 5, 5, grey}},
         47,
         {250, 445},
         {650, 450}},
        {"a second marker inside the ring",
         {{450, 450, 1, 1, grey}, {500, 480, 3, 3, grey}},
         47,
         {250, 445},
         {650, 450}},
        // First in column order, though not in row order.
        {"a second marker inside the ring, up and to the right",
         {{450, 450, 1, 1, grey}, {550, 350, 1, 1, grey}},
         47,
         {250, 445},
         {650, 450}},
        {"a second marker on the ring's outline",
         {{450, 450, 1, 1, grey}, {650, 450, 1, 1, grey}},
         47,
         {250, 445},
         {650, 450}},
        {"two rings apart",
         {{250, 450, 1, 1, grey}, {1000, 450, 1, 1, grey}},
         94,
         {50, 445},
         {1200, 450}},
        // Every tenth red pixel of the line; each disc hides the next 16 pixels.
        {"a red line in the collision picture", {{100, 50, 300, 1, red}}, 12, {109, 50}, {395, 50}},
    };
    for (const row& r : rows) {
        level_world world(1400, 900);
        for (const patch& p : r.patches)
            world.paint(p);
        world.place(1);
        ASSERT_EQ(world.ring_trees(), r.ring_trees) << r.what;
        EXPECT_TRUE(world.table_is_true()) << r.what;
        if (r.ring_trees == 0)
            continue;
        EXPECT_EQ(world.at(0), r.first) << r.what;
        EXPECT_EQ(world.at(r.ring_trees - 1), r.last) << r.what;
    }
}

TEST(forest_rings, ring_trees_come_first_in_scan_order_then_the_row_in_order_of_x)
{
    level_world world(1400, 900);
    world.paint({450, 450, 1, 1, grey});
    world.place(99);
    const int ring = world.ring_trees();
    ASSERT_EQ(ring, 47);
    ASSERT_GT(world.count(), ring + 20);
    EXPECT_TRUE(world.table_is_true());
    for (int slot = 1; slot < ring; slot++) {
        point a = world.at(slot - 1), b = world.at(slot);
        EXPECT_TRUE(a.x < b.x || (a.x == b.x && a.y < b.y)) << a << " then " << b;
    }
    // The filling meets the outline: no black is left inside the ring for the row.
    for (int dy = -199; dy <= 199; dy++)
        for (int dx = -199; dx <= 199; dx++)
            if (dx * dx + dy * dy <= 199 * 199) {
                ASSERT_FALSE(pixel_rgb(world.environment->map, 450 + dx, 450 + dy) == black)
                    << "(" << 450 + dx << ", " << 450 + dy << ")";
            }
    // Each ring tree's disc is painted at once in its own slot's colour.
    for (int slot = 0; slot < ring; slot++) {
        const int pixel = getpixel(world.environment->map, world.at(slot).x, world.at(slot).y);
        EXPECT_EQ(pixel, tree_color(slot)) << world.at(slot);
    }
    EXPECT_EQ(world.at(ring).x, 0);
    for (int slot = ring; slot < world.count(); slot++) {
        point p = world.at(slot);
        EXPECT_EQ(pixel_rgb(world.environment->map, p.x, p.y), black) << p;
        EXPECT_GE(p.y, 116) << p;
        EXPECT_LE(p.y, 900 - 17) << p;
        EXPECT_EQ(world.tree[slot]->picture, world.type[1]);
        if (slot > ring) {
            int step = p.x - world.at(slot - 1).x;
            EXPECT_GE(step, 34) << p;
            EXPECT_LE(step, 38 * 12) << p; // the ring's columns skip trees, not steps
        }
    }
    EXPECT_EQ(world.tree[0]->picture, world.type[1]);
}

TEST(forest_rings, a_ring_cut_by_the_map_edge_counts_only_its_red_pixels_inside_the_map)
{
    // A full ring's first tree is the tenth pixel of the 29-pixel run in its
    // leftmost column (centre's row - 14 to + 14); cut, the count starts at
    // the first red pixel inside the map.
    struct row {
        const char* what;
        point marker;
        point first;
    };
    const row rows[] = {
        // Columns 0 to 4 hold one pixel at the top and one at the bottom.
        {"on the left edge", {0, 350}, {4, 550}},
        {"on the right edge", {699, 350}, {499, 345}},
        {"on the top edge", {350, 0}, {150, 9}},
        {"on the bottom edge", {350, 699}, {150, 694}},
        {"in the bottom right corner", {699, 699}, {499, 694}},
    };
    for (const row& r : rows) {
        level_world world(700, 700);
        world.paint({r.marker.x, r.marker.y, 1, 1, grey});
        world.place(1);
        const int ring = world.ring_trees();
        EXPECT_GT(ring, 0) << r.what;
        EXPECT_LT(ring, 47) << r.what;
        if (ring > 0) {
            EXPECT_EQ(world.at(0), r.first) << r.what;
        }
        EXPECT_TRUE(world.table_is_true()) << r.what;
    }
}

TEST(forest_rings, red_pixels_on_every_edge_of_the_map_count)
{
    struct row {
        const char* what;
        patch line; // ten red pixels
        point tree;
    };
    const row rows[] = {
        {"the first column", {0, 100, 1, 10, red}, {0, 109}},
        {"the last column", {299, 100, 1, 10, red}, {299, 109}},
        {"the first row", {100, 0, 10, 1, red}, {109, 0}},
        {"the last row", {100, 199, 10, 1, red}, {109, 199}},
    };
    for (const row& r : rows) {
        level_world world(300, 200);
        world.paint(r.line);
        world.place(1);
        ASSERT_EQ(world.ring_trees(), 1) << r.what;
        EXPECT_EQ(world.at(0), r.tree) << r.what;
    }
}

TEST(random_row, follows_the_draws_of_the_seed_in_their_order)
{
    struct row {
        const char* what;
        int w, h;
        std::vector<patch> patches;
    };
    const row rows[] = {
        {"open ground", 600, 400, {}},
        {"walls over most of the band", 600, 400, {{0, 116, 600, 235, wall}}},
        {"a walled-in left half", 600, 400, {{0, 0, 300, 400, wall}}},
        {"a forest ring", 900, 900, {{450, 450, 1, 1, grey}}},
    };
    for (const row& r : rows)
        for (unsigned seed : {1u, 7u, 12345u}) {
            level_world world(r.w, r.h);
            for (const patch& p : r.patches)
                world.paint(p);
            world.place(seed);
            // Row trees are not painted, so the map is still the one the row read.
            srand(seed);
            std::vector<point> expected = replay_row(world.environment->map, r.w, r.h);
            const int ring = world.ring_trees();
            ASSERT_EQ(world.count() - ring, (int)expected.size()) << r.what << ", seed " << seed;
            for (size_t k = 0; k < expected.size(); k++)
                EXPECT_EQ(world.at(ring + (int)k), expected[k]) << r.what << ", seed " << seed;
            EXPECT_TRUE(world.table_is_true()) << r.what;
        }
}

TEST(random_row, ends_on_every_picture_and_stands_only_on_black_in_its_band)
{
    struct row {
        const char* what;
        int w, h;
        rgb ground;
        std::vector<patch> patches;
        int min_trees, max_trees;
        std::vector<int> rows_allowed; // empty: any row of the band
    };
    const row rows[] = {
        {"a map 132 px high", 600, 132, black, {}, 0, 0, {}},
        {"a map 133 px high", 600, 133, black, {}, 1, 15, {116}},
        {"walls everywhere", 600, 400, wall, {}, 0, 0, {}},
        {"ground a probe crosses, yet not black", 600, 400, {0, 0, 1}, {}, 0, 0, {}},
        {"black only just outside the band",
         600,
         400,
         wall,
         {{0, 115, 600, 1, black}, {0, 384, 600, 1, black}},
         0,
         0,
         {}},
        {"black only on the band's top row",
         600,
         400,
         wall,
         {{0, 116, 600, 1, black}},
         1,
         15,
         {116}},
        {"black only on the band's bottom row",
         600,
         400,
         wall,
         {{0, 383, 600, 1, black}},
         1,
         15,
         {383}},
        {"a map 116 px wide", 116, 400, black, {}, 0, 0, {}},
        {"a map 117 px wide", 117, 400, black, {}, 1, 1, {}},
        {"a map 100 px wide", 100, 400, black, {}, 0, 0, {}},
    };
    for (const row& r : rows) {
        level_world world(r.w, r.h, r.ground);
        for (const patch& p : r.patches)
            world.paint(p);
        world.place(3);
        EXPECT_GE(world.count(), r.min_trees) << r.what;
        EXPECT_LE(world.count(), r.max_trees) << r.what;
        EXPECT_TRUE(world.table_is_true()) << r.what;
        if (world.count() > 0) {
            EXPECT_EQ(world.at(0).x, 0) << r.what;
        }
        for (int slot = 0; slot < world.count(); slot++) {
            int y = world.at(slot).y;
            bool allowed = r.rows_allowed.empty();
            for (int a : r.rows_allowed)
                allowed = allowed || y == a;
            EXPECT_TRUE(allowed) << r.what << ": row " << y;
        }
    }
}

TEST(level_set_up, a_full_tree_table_stops_the_ring_trees_and_the_row)
{
    struct row {
        const char* what;
        int rings;
        bool all_ring_trees;
    };
    const row rows[] = {
        {"23 rings call for more ring trees than the table holds", 23, true},
        {"20 rings leave the rest of the table to the row", 20, false},
    };
    for (const row& r : rows) {
        // Two rows of twelve rings, with open ground below them for the row.
        level_world world(440 * 12, 440 * 2 + 300);
        for (int k = 0; k < r.rings; k++)
            world.paint({220 + 440 * (k % 12), 220 + 440 * (k / 12), 1, 1, grey});
        world.place(5);
        ASSERT_EQ(world.count(), ACTOR_SLOTS) << r.what;
        EXPECT_TRUE(world.table_is_true()) << r.what;
        const int ring = world.ring_trees();
        if (r.all_ring_trees) {
            EXPECT_EQ(ring, ACTOR_SLOTS) << r.what;
        } else {
            EXPECT_GT(ring, 900) << r.what;
            EXPECT_LT(ring, ACTOR_SLOTS) << r.what;
            EXPECT_EQ(world.at(ring).x, 0) << r.what;
        }
        // No tree past the table was painted either.
        BITMAP* map = world.environment->map;
        int beyond = 0;
        for (int y = 0; y < map->h; y++)
            for (int x = 0; x < map->w; x++) {
                rgb c = pixel_rgb(map, x, y);
                if (c.r == 0 && c.g != 0 && tree_number(c.r, c.g, c.b) >= ACTOR_SLOTS)
                    beyond++;
            }
        EXPECT_EQ(beyond, 0) << r.what;
    }
}

TEST(other_level, places_tree_and_monster_pairs_by_the_draws_and_paints_nothing)
{
    level_world world(600, 300);
    world.paint({200, 150, 1, 1, grey});
    srand(11);
    init_level(2, world.environment); // no briefing: it would stop here without its pictures

    srand(11);
    int slot = 0;
    for (int x = 50; x < 600 - 16; x += rand() % 5 + 34)
        for (int twice = 0; twice < 2; twice++, slot++) {
            const int type_number = rand() % 8 + 1;
            const int tree_y = rand() % (300 - 32) + 16;
            const int monster_y = rand() % (300 - 20) + 10;
            delete new_monster(0, 0, 1, world.type); // whatever the monster draws for itself
            ASSERT_NE(world.tree[slot], nullptr) << slot;
            EXPECT_EQ(world.at(slot), (point{x, tree_y})) << slot;
            EXPECT_EQ(world.tree[slot]->picture, world.type[type_number]) << slot;
            ASSERT_NE(world.monster[slot], nullptr) << slot;
            EXPECT_EQ(world.monster[slot]->pos_x, (float)x) << slot;
            EXPECT_EQ(world.monster[slot]->pos_y, (float)monster_y) << slot;
        }
    EXPECT_EQ(world.count(), slot);
    EXPECT_EQ(world.environment->current_number.monster, slot);
    EXPECT_EQ(world.monsters(), slot);
    EXPECT_TRUE(world.table_is_true());
    // No ring and no disc: the marker is still grey and nothing else changed.
    EXPECT_EQ(pixel_rgb(world.environment->map, 200, 150), grey);
    EXPECT_EQ(pixel_rgb(world.environment->map, 0, 150), black);
    EXPECT_EQ(pixel_rgb(world.environment->map, 50, world.at(0).y), black);
}

TEST(other_level, sizes_without_room_get_nothing_and_a_long_map_fills_the_tables)
{
    struct row {
        int w, h;
        int trees;
    };
    const row rows[] = {
        {600, 32, 0}, {66, 300, 0}, {67, 300, 2}, {67, 33, 2}, {20000, 40, ACTOR_SLOTS},
    };
    for (const row& r : rows) {
        level_world world(r.w, r.h);
        world.place(2, 2);
        EXPECT_EQ(world.count(), r.trees) << r.w << "x" << r.h;
        EXPECT_EQ(world.environment->current_number.monster, r.trees) << r.w << "x" << r.h;
        EXPECT_EQ(world.monsters(), r.trees) << r.w << "x" << r.h;
        EXPECT_TRUE(world.table_is_true()) << r.w << "x" << r.h;
    }
}

// What the level set-up found in the image table when it ran.
int set_up_level_number = 0;
rgb set_up_tree_pictures[5];

void record_set_up(int level_number, t_environment* environment)
{
    set_up_level_number = level_number;
    for (int n = 1; n <= 4; n++)
        set_up_tree_pictures[n] =
            environment->type[n] == nullptr ? black : pixel_rgb(environment->type[n], 0, 0);
}

TEST(level_set_up, the_game_s_set_up_gives_the_level_its_own_tree_pictures)
{
    // Levels 1 and 3 both have tree pictures on disk, each in its own shade;
    // the set-up of level 3 fills the image table with level 3's before it
    // places the level.
    for (int level_number : {1, 3}) {
        test_world world(64, 64);
        for (int level = 1; level <= 3; level += 2)
            for (int n = 1; n <= 4; n++)
                world.folder.write_picture("picture/game/level/" + std::to_string(level) +
                                               "/tree/" + std::to_string(n) + ".bmp",
                                           8, 8, {50 * level, 10 * n, 0});
        world.folder.write_picture("picture/game/monster/1.bmp", 96, 672, {0, 0, 11});
        world.folder.write_picture("picture/game/shot/missile.bmp", 8, 8, {0, 0, 21});
        world.folder.write_picture("picture/game/shot/bullet.bmp", 8, 8, {0, 0, 22});
        set_up_level_number = 0;
        set_up_game_level(world.environment, level_number, record_set_up);
        EXPECT_EQ(set_up_level_number, level_number);
        for (int n = 1; n <= 4; n++)
            EXPECT_EQ(set_up_tree_pictures[n], (rgb{50 * level_number, 10 * n, 0}))
                << "level " << level_number << ", tree picture " << n;
    }
}

} // namespace
