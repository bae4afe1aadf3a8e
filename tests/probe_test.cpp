// The circle probe: which outline points it reads, in which order, around
// which whole-pixel centre, and what it hands back to the caller.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "allegro_fixture.h"
#include "common.h"
#include "monster.h"
#include "shot.h"
#include "tree.h"

namespace {

struct point {
    int x, y;
    bool operator==(const point& other) const { return x == other.x && y == other.y; }
};

// The outline of a circle in the order a midpoint walk visits it: from the
// bottom, top, right and left points toward the diagonals, eight points a
// step, as Allegro 4 walks it.
std::vector<point> midpoint_outline(int x, int y, int radius)
{
    std::vector<point> points;
    int u = 0;
    int v = radius;
    int e = 1 - radius;
    int s = 3;
    int t = 5 - 2 * radius;
    do {
        points.push_back({x + u, y + v});
        if (u != 0)
            points.push_back({x - u, y + v});
        if (v != 0)
            points.push_back({x + u, y - v});
        if (u != 0 && v != 0)
            points.push_back({x - u, y - v});
        if (u != v) {
            points.push_back({x + v, y + u});
            if (u != 0)
                points.push_back({x + v, y - u});
            if (v != 0)
                points.push_back({x - v, y + u});
            if (u != 0 && v != 0)
                points.push_back({x - v, y - u});
        }
        if (e < 0) {
            e += s;
            s += 2;
            t += 2;
        } else {
            e += t;
            s += 2;
            t += 4;
            v--;
        }
        u++;
    } while (u <= v);
    return points;
}

// A black object map with the probed circle well inside it.
struct probe_field {
    unique_bitmap map = filled_bitmap(300, 300, {0, 0, 0});
    void paint(point p, int colour) { putpixel(map.get(), p.x, p.y, colour); }
    t_test probe(float x, float y, t_test preset = {NOT_SET, 0})
    {
        t_test result = preset;
        extend_do_circle(map.get(), x, y, 10, &result);
        return result;
    }
};

TEST(circle_probe, reads_the_56_outline_points_around_the_truncated_centre_and_no_other)
{
    const std::vector<point> outline = midpoint_outline(100, 200, 10);
    ASSERT_EQ(outline.size(), 56u);
    EXPECT_EQ(outline.front(), (point{100, 210}));
    EXPECT_EQ(outline.back(), (point{93, 193}));

    // One tree pixel at a time over the whole neighbourhood: the probe at
    // (100.9, 200.2) meets exactly the outline of (100, 200).
    for (int y = 185; y <= 215; y++)
        for (int x = 85; x <= 115; x++) {
            probe_field field;
            field.paint({x, y}, tree_color(3));
            const t_test found = field.probe(100.9f, 200.2f);
            const bool on_outline =
                std::find(outline.begin(), outline.end(), point{x, y}) != outline.end();
            ASSERT_EQ(found.type, on_outline ? (int64_t)TREE : (int64_t)NOT_SET) << x << ", " << y;
        }
}

TEST(circle_probe, a_point_visited_later_wins_over_every_point_visited_before)
{
    // Slot k of the outline's visiting order carries tree k: with the first
    // k + 1 points painted, tree k is reported.
    const std::vector<point> outline = midpoint_outline(150, 150, 10);
    probe_field field;
    for (size_t k = 0; k < outline.size(); k++) {
        field.paint(outline[k], tree_color((int)k));
        const t_test found = field.probe(150.0f, 150.0f);
        ASSERT_EQ(found.type, TREE) << k;
        ASSERT_EQ(found.nb, (int64_t)k) << "point " << outline[k].x << ", " << outline[k].y;
    }
}

TEST(circle_probe, a_wall_at_the_bottom_loses_to_a_tree_on_the_upper_left_diagonal)
{
    const int wall = makecol(254, 254, 254);
    struct row {
        const char* what;
        int bottom;   // colour at (x, y + 10), visited first
        int diagonal; // colour at (x - 7, y - 7), visited last
        t_test expected;
    };
    const row rows[] = {
        {"tree last", wall, tree_color(8), {TREE, 8}},
        {"wall last", tree_color(8), wall, {UNCROSSABLE, 0}},
        {"monster last", shot_color(4), monster_color(6), {MONSTER, 6}},
    };
    for (const row& r : rows) {
        probe_field field;
        field.paint({50, 70}, r.bottom);
        field.paint({43, 53}, r.diagonal);
        const t_test found = field.probe(50.5f, 60.99f);
        EXPECT_EQ(found.type, r.expected.type) << r.what;
        EXPECT_EQ(found.nb, r.expected.nb) << r.what;
    }
}

TEST(circle_probe, slot_0_and_the_wall_are_handed_back_although_their_number_is_0)
{
    struct row {
        const char* what;
        int colour;
        int64_t type;
    };
    const row rows[] = {
        {"tree 0", tree_color(0), TREE},
        {"monster 0", monster_color(0), MONSTER},
        {"shot 0", shot_color(0), SHOT},
        {"a wall", makecol(254, 254, 254), UNCROSSABLE},
    };
    for (const row& r : rows) {
        probe_field field;
        field.paint({160, 150}, r.colour);
        // Whatever the preset held, kind and number are both overwritten.
        const t_test found = field.probe(150.0f, 150.0f, {NOT_SET, 42});
        EXPECT_EQ(found.type, r.type) << r.what;
        EXPECT_EQ(found.nb, 0) << r.what;
    }
}

TEST(circle_probe, a_probe_meeting_nothing_leaves_the_preset_as_it_was)
{
    probe_field field;
    // Nothing on the ring itself; the inside of the circle is never read,
    // so a tree disc of radius 9 within it goes unseen.
    circlefill(field.map.get(), 150, 150, 9, tree_color(5));
    for (const point& p : midpoint_outline(150, 150, 10))
        field.paint(p, (p.x + p.y) % 2 ? makecol(255, 255, 255) : makecol(125, 125, 125));
    const t_test presets[] = {{NOT_SET, 0}, {NONE, 0}, {NONE, 9}, {MONSTER, 3}};
    for (const t_test& preset : presets) {
        const t_test found = field.probe(150.0f, 150.0f, preset);
        EXPECT_EQ(found.type, preset.type);
        EXPECT_EQ(found.nb, preset.nb);
    }
}

TEST(circle_probe, the_centre_is_truncated_toward_zero_and_points_off_the_map_read_as_nothing)
{
    struct row {
        const char* what;
        float x, y;
        point tree; // the one tree pixel
        int64_t type;
    };
    const row rows[] = {
        // -0.7 truncates to 0, not down to -1: (10, 5) is on the outline of (0, 5).
        {"-0.7 gives centre x 0", -0.7f, 5.0f, {10, 5}, TREE},
        {"-0.7 is not floored to -1", -0.7f, 5.0f, {9, 5}, NOT_SET},
        {"100.9 is not rounded to 101", 100.9f, 200.2f, {110, 200}, TREE},
        // From (0, 5) half the ring lies off the map: the tree on the
        // bottom point is met first and nothing after it overwrites it.
        {"off-map points after the tree", -0.7f, 5.0f, {0, 15}, TREE},
    };
    for (const row& r : rows) {
        probe_field field;
        field.paint(r.tree, tree_color(2));
        EXPECT_EQ(field.probe(r.x, r.y).type, r.type) << r.what;
    }

    // On a map that is wall everywhere, a centre at x -10.5 truncates to
    // -10, whose outline touches the map at (0, 5) alone; from -11 the whole
    // outline lies off the map and nothing is met.
    probe_field walled;
    clear_to_color(walled.map.get(), makecol(254, 254, 254));
    EXPECT_EQ(walled.probe(-10.5f, 5.0f).type, UNCROSSABLE);
    EXPECT_EQ(walled.probe(-11.0f, 5.0f).type, NOT_SET);
    EXPECT_EQ(walled.probe(5.0f, 310.0f).type, NOT_SET);
}

} // namespace
