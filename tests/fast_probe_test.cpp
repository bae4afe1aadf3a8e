// The circle probe's direct row reading must find exactly what a plain
// reading finds: Allegro's do_circle visiting the outline and getpixel
// reading each point, the last matching point deciding. Checked on
// randomized maps painted with the colours the probe reads (trees, monsters
// and shots of low and of stray high numbers, walls) and with colours it
// does not (ground, white, forest markers, greys next to the wall colour,
// others), for every radius from 2 to 64 and centres on, near and off the
// map's edges.
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "allegro_fixture.h"
#include "common.h"
#include "monster.h"
#include "shot.h"
#include "tree.h"

namespace {

// The plain reading, written from the probe's rules: each outline point read
// with getpixel, each match overwriting the one before.
t_test plain_found;

void plain_pixel(BITMAP* bmp, int x, int y, int)
{
    const int pixel = getpixel(bmp, x, y);
    const int r = getr(pixel), g = getg(pixel), b = getb(pixel);
    if (r == 1 && g != 0)
        plain_found = {SHOT, g + 255 * b - 1};
    else if (r == 0 && g != 0)
        plain_found = {TREE, g + 255 * b - 1};
    else if (r != 0 && g == 0)
        plain_found = {MONSTER, r + 255 * b - 1};
    else if (r == 254 && g == 254 && b == 254)
        plain_found = {UNCROSSABLE, 0};
}

// What the probe leaves in a result preset to `preset`.
t_test plain_probe(BITMAP* bmp, float x, float y, int radius, t_test preset)
{
    plain_found = {0, 0};
    do_circle(bmp, (int)x, (int)y, radius, 0, plain_pixel);
    if (plain_found.type != 0 || plain_found.nb != 0)
        return plain_found;
    return preset;
}

// A colour the probe or the drawing step may meet on a map.
int random_colour(std::mt19937& random)
{
    std::uniform_int_distribution<int> kind(0, 12);
    std::uniform_int_distribution<int> low(0, 999);
    std::uniform_int_distribution<int> any(0, 65000); // stray numbers of 1000 and more too
    std::uniform_int_distribution<int> byte(0, 255);
    switch (kind(random)) {
    case 0: return tree_color(low(random));
    case 1: return monster_color(low(random));
    case 2: return shot_color(low(random));
    case 3: return tree_color(any(random));
    case 4: return monster_color(any(random));
    case 5: return shot_color(any(random));
    case 6: return makecol(254, 254, 254);
    case 7: return makecol(255, 255, 255);
    case 8: return makecol(125, 125, 125);
    case 9: return makecol(255, 0, 255);
    case 10: return makecol(byte(random), byte(random), byte(random));
    case 11: { // a grey one component off the wall colour
        int c[3] = {254, 254, 254};
        c[byte(random) % 3] = byte(random) % 2 ? 253 : 255;
        return makecol(c[0], c[1], c[2]);
    }
    default: return makecol(0, 0, 0);
    }
}

// A map of discs, rings and single pixels in random colours on black.
unique_bitmap random_map(std::mt19937& random, int w, int h)
{
    unique_bitmap map(create_bitmap(w, h));
    clear_to_color(map.get(), makecol(0, 0, 0));
    std::uniform_int_distribution<int> shapes(0, 60);
    std::uniform_int_distribution<int> xs(-20, w + 20), ys(-20, h + 20), rs(1, 20);
    const int count = shapes(random);
    for (int i = 0; i < count; i++) {
        const int colour = random_colour(random);
        const int x = xs(random), y = ys(random), r = rs(random);
        switch (i % 3) {
        case 0: circlefill(map.get(), x, y, r, colour); break;
        case 1: circle(map.get(), x, y, r, colour); break;
        default: putpixel(map.get(), x, y, colour); break;
        }
    }
    return map;
}

// Compares both readings for every radius 2 to 64 around `probes` random
// centres of each of `maps` random maps.
void compare_on_random_maps(unsigned seed, int maps, int probes)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> sizes(1, 160);
    for (int m = 0; m < maps; m++) {
        const int w = sizes(random), h = sizes(random);
        unique_bitmap map = random_map(random, w, h);
        std::uniform_real_distribution<float> xs(-80.0f, w + 80.0f), ys(-80.0f, h + 80.0f);
        std::uniform_int_distribution<int> edge(0, 3), near(-3, 3);
        for (int p = 0; p < probes; p++) {
            float x = xs(random), y = ys(random);
            if (p % 4 == 1) { // near an edge
                x = edge(random) < 2 ? (float)near(random) : (float)(w - 1 + near(random));
                y = edge(random) < 2 ? (float)near(random) : (float)(h - 1 + near(random));
            }
            for (int radius = 2; radius <= 64; radius++) {
                const t_test preset = {NOT_SET, 77};
                t_test fast = preset;
                extend_do_circle(map.get(), x, y, radius, &fast);
                const t_test plain = plain_probe(map.get(), x, y, radius, preset);
                ASSERT_EQ(fast.type, plain.type) << "map " << m << " (" << w << "x" << h
                                                 << ") centre " << x << "," << y << " radius "
                                                 << radius;
                ASSERT_EQ(fast.nb, plain.nb) << "map " << m << " centre " << x << "," << y
                                             << " radius " << radius;
            }
        }
    }
}

TEST(fast_probe, finds_what_do_circle_and_getpixel_find_on_random_maps)
{
    compare_on_random_maps(1, 60, 40);
    compare_on_random_maps(20240508, 60, 40);
}

// A probe whose whole outline lies on one colour reads each colour the way
// the plain reading does, low and stray numbers alike.
TEST(fast_probe, reads_every_colour_like_getpixel)
{
    std::mt19937 random(7);
    for (int i = 0; i < 400; i++) {
        const int colour = random_colour(random);
        unique_bitmap map(create_bitmap(40, 40));
        clear_to_color(map.get(), colour);
        for (int radius : {2, 10, 19}) {
            t_test fast = {SET, 5};
            extend_do_circle(map.get(), 20.5f, 19.9f, radius, &fast);
            const t_test plain = plain_probe(map.get(), 20.5f, 19.9f, radius, {SET, 5});
            EXPECT_EQ(fast.type, plain.type) << std::hex << colour;
            EXPECT_EQ(fast.nb, plain.nb) << std::hex << colour;
        }
    }
}

// The centre is truncated toward zero, also just left of and above the map.
TEST(fast_probe, truncates_the_centre_toward_zero)
{
    std::mt19937 random(11);
    unique_bitmap map = random_map(random, 50, 50);
    circlefill(map.get(), 0, 0, 12, tree_color(3));
    circlefill(map.get(), 30, 30, 6, monster_color(4));
    const float centres[][2] = {{-0.5f, -0.9f}, {-1.0f, 0.0f}, {10.99f, 10.01f},
                                {-10.5f, 20.2f}, {49.9f, 49.9f}, {30.999f, 19.5f}};
    for (const auto& c : centres)
        for (int radius = 2; radius <= 64; radius++) {
            t_test fast = {NOT_SET, 0};
            extend_do_circle(map.get(), c[0], c[1], radius, &fast);
            const t_test plain = plain_probe(map.get(), c[0], c[1], radius, {NOT_SET, 0});
            EXPECT_EQ(fast.type, plain.type) << c[0] << "," << c[1] << " r " << radius;
            EXPECT_EQ(fast.nb, plain.nb) << c[0] << "," << c[1] << " r " << radius;
        }
}

// The rows of a memory bitmap lie end to end: the pixel past a row's right
// end is the next row's first, the one before its left end the previous
// row's last. An outline point just off the left or right edge is nothing,
// whatever that neighbouring pixel holds.
TEST(fast_probe, a_point_just_off_the_left_or_right_edge_does_not_read_the_neighbouring_row)
{
    const int w = 200, h = 200, y = 100;
    unique_bitmap map(create_bitmap(w, h));
    ASSERT_EQ((const uint32_t*)map->line[y] + w, (const uint32_t*)map->line[y + 1]);
    for (int radius : {2, 10, 64}) {
        struct row {
            const char* what;
            int centre_x;       // the outline's rightmost or leftmost point is just off the map
            int tree_x, tree_y; // the pixel beside that point in memory, far off the outline
        };
        const row rows[] = {
            {"right point at x w", w - radius, 0, y + 1},
            {"left point at x -1", radius - 1, w - 1, y - 1},
        };
        for (const row& r : rows) {
            clear_to_color(map.get(), makecol(0, 0, 0));
            putpixel(map.get(), r.tree_x, r.tree_y, tree_color(6));
            t_test fast = {NOT_SET, 77};
            extend_do_circle(map.get(), (float)r.centre_x, (float)y, radius, &fast);
            EXPECT_EQ(fast.type, NOT_SET) << r.what << ", radius " << radius;
            EXPECT_EQ(fast.nb, 77) << r.what << ", radius " << radius;
        }
    }
}

// Bitmaps the rows are not read from (another colour depth) take the
// do_circle path and still read alike.
TEST(fast_probe, other_colour_depths_read_alike)
{
    set_color_depth(24);
    compare_on_random_maps(99, 10, 20);
    set_color_depth(32);
}

} // namespace
