// The circle probe: which outline points it reads, in which order, around
// which whole-pixel centre, and what it hands back to the caller; on 32-bit
// maps, read by rows, and on 24-bit maps and past the prepared outlines,
// walked by do_circle. The expected outline and its order are Allegro's own:
// do_circle's visits as its callback records them.
#include <algorithm>
#include <set>
#include <string>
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
    bool operator<(const point& other) const
    {
        return x < other.x || (x == other.x && y < other.y);
    }
};

// Every visit of Allegro's own do_circle, in order, as its callback sees them.
std::vector<point> visits;

void record_visit(BITMAP*, int x, int y, int)
{
    visits.push_back({x, y});
}

// The outline of the circle of `radius` around (x, y) as Allegro's do_circle
// walks it: each point once, in the order of its latest visit, so that a
// point further on is one the walk reaches later.
std::vector<point> do_circle_outline(int x, int y, int radius)
{
    visits.clear();
    unique_bitmap any(create_bitmap(1, 1));
    do_circle(any.get(), x, y, radius, 0, record_visit);
    std::vector<point> outline;
    for (size_t i = 0; i < visits.size(); i++)
        if (std::find(visits.begin() + i + 1, visits.end(), visits[i]) == visits.end())
            outline.push_back(visits[i]);
    return outline;
}

// The colour depth of the map and the probe's radius: 32 bits up to radius
// 64 read the rows of a prepared outline (2 is the fire rings' narrowest, 10
// the actors' probe, 64 the widest prepared outline), 24 bits and radii from
// 65 go through do_circle and getpixel.
struct probe_setting {
    int depth;
    int radius;
};

std::string setting_name(const ::testing::TestParamInfo<probe_setting>& info)
{
    return std::to_string(info.param.depth) + "_bits_radius_" + std::to_string(info.param.radius);
}

// A black object map of the setting's depth with the probed circle well
// inside it; colours are made at that depth too.
class circle_probe : public ::testing::TestWithParam<probe_setting> {
  protected:
    void SetUp() override
    {
        set_color_depth(GetParam().depth);
        map = filled_bitmap(300, 300, {0, 0, 0});
        ASSERT_EQ(bitmap_color_depth(map.get()), GetParam().depth);
    }
    void TearDown() override { set_color_depth(32); }

    int radius() const { return GetParam().radius; }
    void paint(point p, int colour) { putpixel(map.get(), p.x, p.y, colour); }
    void clear() { clear_to_color(map.get(), makecol(0, 0, 0)); }
    t_test probe(float x, float y, t_test preset = {NOT_SET, 0})
    {
        t_test result = preset;
        extend_do_circle(map.get(), x, y, radius(), &result);
        return result;
    }

    unique_bitmap map;
};

INSTANTIATE_TEST_SUITE_P(depths, circle_probe,
                         ::testing::Values(probe_setting{32, 2}, probe_setting{32, 10},
                                           probe_setting{32, 33}, probe_setting{32, 64},
                                           probe_setting{24, 10}, probe_setting{32, 65},
                                           probe_setting{32, 100}),
                         setting_name);

TEST_P(circle_probe, reads_the_outline_points_around_the_truncated_centre_and_no_other)
{
    const std::vector<point> walk = do_circle_outline(150, 150, radius());
    const std::set<point> outline(walk.begin(), walk.end());

    // One tree pixel at a time over the whole neighbourhood: the probe at
    // (150.9, 150.2) meets exactly the outline of (150, 150).
    const int reach = radius() + 5;
    for (int y = 150 - reach; y <= 150 + reach; y++)
        for (int x = 150 - reach; x <= 150 + reach; x++) {
            paint({x, y}, tree_color(3));
            const t_test found = probe(150.9f, 150.2f);
            paint({x, y}, makecol(0, 0, 0));
            const bool on_outline = outline.count({x, y}) != 0;
            ASSERT_EQ(found.type, on_outline ? (int64_t)TREE : (int64_t)NOT_SET) << x << ", " << y;
        }
}

TEST_P(circle_probe, a_point_visited_later_wins_over_every_point_visited_before)
{
    // Slot k of the outline's visiting order carries tree k: with the first
    // k + 1 points painted, tree k is reported.
    const std::vector<point> outline = do_circle_outline(150, 150, radius());
    for (size_t k = 0; k < outline.size(); k++) {
        paint(outline[k], tree_color((int)k));
        const t_test found = probe(150.0f, 150.0f);
        ASSERT_EQ(found.type, TREE) << k;
        ASSERT_EQ(found.nb, (int64_t)k) << "point " << outline[k].x << ", " << outline[k].y;
    }
}

TEST_P(circle_probe, a_wall_at_the_bottom_loses_to_a_tree_on_the_upper_left_diagonal)
{
    // The bottom point (x, y + radius) is visited first, the upper-left
    // diagonal point last: (x - 7, y - 7) at radius 10.
    const std::vector<point> outline = do_circle_outline(150, 160, radius());
    const point bottom = outline.front();
    const point diagonal = outline.back();
    ASSERT_EQ(bottom, (point{150, 160 + radius()}));
    ASSERT_LT(diagonal.x, 150);
    ASSERT_LT(diagonal.y, 160);
    const int wall = makecol(254, 254, 254);
    struct row {
        const char* what;
        int bottom;
        int diagonal;
        t_test expected;
    };
    const row rows[] = {
        {"tree last", wall, tree_color(8), {TREE, 8}},
        {"wall last", tree_color(8), wall, {UNCROSSABLE, 0}},
        {"monster last", shot_color(4), monster_color(6), {MONSTER, 6}},
        {"shot last", monster_color(6), shot_color(4), {SHOT, 4}},
    };
    for (const row& r : rows) {
        clear();
        paint(bottom, r.bottom);
        paint(diagonal, r.diagonal);
        const t_test found = probe(150.5f, 160.99f);
        EXPECT_EQ(found.type, r.expected.type) << r.what;
        EXPECT_EQ(found.nb, r.expected.nb) << r.what;
    }
}

TEST_P(circle_probe, slot_0_and_the_wall_are_handed_back_although_their_number_is_0)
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
        clear();
        paint({150 + radius(), 150}, r.colour);
        // Whatever the preset held, kind and number are both overwritten.
        const t_test found = probe(150.0f, 150.0f, {NOT_SET, 42});
        EXPECT_EQ(found.type, r.type) << r.what;
        EXPECT_EQ(found.nb, 0) << r.what;
    }
}

TEST_P(circle_probe, a_probe_meeting_nothing_leaves_the_preset_as_it_was)
{
    // Nothing on the ring itself; the inside of the circle is never read,
    // so a tree disc one pixel smaller goes unseen.
    circlefill(map.get(), 150, 150, radius() - 1, tree_color(5));
    for (const point& p : do_circle_outline(150, 150, radius()))
        paint(p, (p.x + p.y) % 2 ? makecol(255, 255, 255) : makecol(125, 125, 125));
    const t_test presets[] = {{NOT_SET, 0}, {NONE, 0}, {NONE, 9}, {MONSTER, 3}};
    for (const t_test& preset : presets) {
        const t_test found = probe(150.0f, 150.0f, preset);
        EXPECT_EQ(found.type, preset.type);
        EXPECT_EQ(found.nb, preset.nb);
    }
}

TEST_P(circle_probe, the_centre_is_truncated_toward_zero_and_points_off_the_map_read_as_nothing)
{
    const int r = radius();
    struct row {
        const char* what;
        float x, y;
        point tree; // the one tree pixel
        int64_t type;
    };
    const row rows[] = {
        // -0.7 truncates to 0, not down to -1: (r, 5) is on the outline of (0, 5).
        {"-0.7 gives centre x 0", -0.7f, 5.0f, {r, 5}, TREE},
        {"-0.7 is not floored to -1", -0.7f, 5.0f, {r - 1, 5}, NOT_SET},
        {"100.9 is not rounded to 101", 100.9f, 200.2f, {100 + r, 200}, TREE},
        // From (0, 5) half the ring lies off the map: the tree on the
        // bottom point is met first and nothing after it overwrites it.
        {"off-map points after the tree", -0.7f, 5.0f, {0, 5 + r}, TREE},
    };
    for (const row& c : rows) {
        clear();
        paint(c.tree, tree_color(2));
        EXPECT_EQ(probe(c.x, c.y).type, c.type) << c.what;
    }

    // On a map that is wall everywhere, a centre at x -r - 0.5 truncates to
    // -r, whose outline touches the map only in column 0; from -r - 1 the
    // whole outline lies off the map and nothing is met.
    clear_to_color(map.get(), makecol(254, 254, 254));
    EXPECT_EQ(probe(-r - 0.5f, 5.0f).type, UNCROSSABLE);
    EXPECT_EQ(probe(-r - 1.0f, 5.0f).type, NOT_SET);
    EXPECT_EQ(probe(5.0f, 300.0f + r).type, NOT_SET);
}

} // namespace
