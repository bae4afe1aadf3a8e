// The object-map colour code: the three encoders, and the two readings of a
// colour, by a circle probe (test_circle_pixel, or the probe's direct row
// reading) and by the drawing scan (get_object_type). The probe's readings
// run at both colour depths the code survives and on both paths: 32-bit maps
// are read by rows, 24-bit maps and circles past the prepared outlines go
// through do_circle and getpixel. The per-pixel readings run at both depths.
#include <string>

#include <gtest/gtest.h>

#include "allegro_fixture.h"
#include "common.h"
#include "graphics.h"
#include "monster.h"
#include "shot.h"
#include "tree.h"

// Found by argument lookup beside the fixture's colour record.
static std::ostream& operator<<(std::ostream& out, const rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

namespace {

// A kind and a number as a reader reports them.
struct reading {
    int64_t type;
    int64_t nb;
    bool operator==(const reading& other) const { return type == other.type && nb == other.nb; }
};

std::ostream& operator<<(std::ostream& out, const reading& r)
{
    return out << "(" << r.type << ", " << r.nb << ")";
}

// A preset no reader ever writes, so that "left alone" shows.
const reading untouched = {NOT_SET, 777};

// What the drawing scan reads from a pixel value.
reading scan_reading(int pixel)
{
    int type = -12345;
    int number = -12345;
    get_object_type(pixel, &type, &number);
    return {type, number};
}

int colour(rgb c)
{
    return makecol(c.r, c.g, c.b);
}

// The colour depth of the maps and the probe's radius: 32 bits up to radius
// 64 take the row reading, 24 bits and radius 65 the do_circle walk.
struct map_setting {
    int depth;
    int radius;
};

std::string setting_name(const ::testing::TestParamInfo<map_setting>& info)
{
    return std::to_string(info.param.depth) + "_bits_radius_" + std::to_string(info.param.radius);
}

// Every reading on maps of the setting's colour depth; the colour
// encoders and makecol then work at that depth too.
class colour_code_on_map : public ::testing::TestWithParam<map_setting> {
  protected:
    void SetUp() override
    {
        set_color_depth(GetParam().depth);
        const int size = 2 * (GetParam().radius + 5) + 1;
        map.reset(create_bitmap(size, size));
        ASSERT_EQ(bitmap_color_depth(map.get()), GetParam().depth);
    }
    void TearDown() override { set_color_depth(32); }

    // What a probe of the setting's radius reports on a black map when the
    // one colour met lies at the bottom point of its outline; the preset
    // when it meets nothing.
    reading probe_reading(int pixel) const
    {
        const int radius = GetParam().radius;
        const int centre = radius + 5;
        clear_to_color(map.get(), makecol(0, 0, 0));
        putpixel(map.get(), centre, centre + radius, pixel);
        t_test result = {untouched.type, untouched.nb};
        extend_do_circle(map.get(), (float)centre, (float)centre, radius, &result);
        return {result.type, result.nb};
    }

    // The components the colour survives as in a bitmap of the setting's depth.
    static rgb stored(int pixel)
    {
        unique_bitmap bitmap(create_bitmap(1, 1));
        putpixel(bitmap.get(), 0, 0, pixel);
        return pixel_rgb(bitmap.get(), 0, 0);
    }

    unique_bitmap map;
};

INSTANTIATE_TEST_SUITE_P(depths, colour_code_on_map,
                         ::testing::Values(map_setting{32, 10}, map_setting{24, 10},
                                           map_setting{32, 65}),
                         setting_name);

TEST_P(colour_code_on_map, each_kind_encodes_its_slot_and_both_readers_give_it_back)
{
    struct row {
        int n;
        rgb tree, monster, shot;
    };
    const row rows[] = {
        {0, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}},
        {254, {0, 255, 0}, {255, 0, 0}, {1, 255, 0}},
        {255, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}},
        {509, {0, 255, 1}, {255, 0, 1}, {1, 255, 1}},
        {510, {0, 1, 2}, {1, 0, 2}, {1, 1, 2}},
        {999, {0, 235, 3}, {235, 0, 3}, {1, 235, 3}},
    };
    for (const row& r : rows) {
        EXPECT_EQ(stored(tree_color(r.n)), r.tree) << "tree " << r.n;
        EXPECT_EQ(stored(monster_color(r.n)), r.monster) << "monster " << r.n;
        EXPECT_EQ(stored(shot_color(r.n)), r.shot) << "shot " << r.n;

        EXPECT_EQ(tree_number(r.tree.r, r.tree.g, r.tree.b), r.n);
        EXPECT_EQ(monster_number(r.monster.r, r.monster.g, r.monster.b), r.n);
        EXPECT_EQ(shot_number(r.shot.r, r.shot.g, r.shot.b), r.n);

        const reading tree = {TREE, r.n};
        const reading monster = {MONSTER, r.n};
        const reading shot = {SHOT, r.n};
        EXPECT_EQ(probe_reading(tree_color(r.n)), tree) << r.n;
        EXPECT_EQ(probe_reading(monster_color(r.n)), monster) << r.n;
        EXPECT_EQ(probe_reading(shot_color(r.n)), shot) << r.n;
        EXPECT_EQ(scan_reading(tree_color(r.n)), tree) << r.n;
        EXPECT_EQ(scan_reading(monster_color(r.n)), monster) << r.n;
        EXPECT_EQ(scan_reading(shot_color(r.n)), shot) << r.n;
    }
}

TEST_P(colour_code_on_map, every_slot_of_every_table_reads_back_as_its_own_kind_and_number)
{
    struct kind {
        int (*encode)(int);
        int64_t type;
    };
    const kind kinds[] = {{tree_color, TREE}, {monster_color, MONSTER}, {shot_color, SHOT}};
    for (const kind& k : kinds)
        for (int n = 0; n < ACTOR_SLOTS; n++) {
            const reading expected = {k.type, n};
            ASSERT_EQ(probe_reading(k.encode(n)), expected) << "slot " << n;
            ASSERT_EQ(scan_reading(k.encode(n)), expected) << "slot " << n;
        }
}

TEST(colour_code, the_decoders_read_only_their_two_components)
{
    // A tree and a shot of one number share green and blue; a monster's
    // number sits in red and blue.
    EXPECT_EQ(tree_number(200, 10, 2), 519);
    EXPECT_EQ(shot_number(200, 10, 2), 519);
    EXPECT_EQ(monster_number(10, 200, 2), 519);
    // Nothing is bounded: the largest colour gives 65279.
    EXPECT_EQ(tree_number(0, 255, 255), 65279);
}

TEST_P(colour_code_on_map, scenery_and_stray_colours_read_by_the_probe_and_by_the_scan)
{
    const reading nothing = {NONE, 0};
    struct row {
        const char* what;
        rgb colour;
        reading probe; // `untouched`: the probe met nothing
        reading scan;
    };
    const row rows[] = {
        {"shot 0, never a tree", {1, 1, 0}, {SHOT, 0}, {SHOT, 0}},
        {"monster 0", {1, 0, 0}, {MONSTER, 0}, {MONSTER, 0}},
        {"the wall", {254, 254, 254}, {UNCROSSABLE, 0}, nothing},
        {"the player's white", {255, 255, 255}, untouched, {PLAYER, 0}},
        {"open ground", {0, 0, 0}, untouched, nothing},
        {"blue alone", {0, 0, 200}, untouched, nothing},
        {"the forest marker", {125, 125, 125}, untouched, nothing},
        {"yellow", {255, 255, 0}, untouched, nothing},
        {"a near-wall grey, blue off", {254, 254, 253}, untouched, nothing},
        {"a near-wall grey, green off", {254, 253, 254}, untouched, nothing},
        {"a near-wall grey, red off", {253, 254, 254}, untouched, nothing},
        {"pure red is monster 254", {255, 0, 0}, {MONSTER, 254}, {MONSTER, 254}},
        {"a stray green is tree 51009", {0, 10, 200}, {TREE, 51009}, {TREE, 51009}},
        {"the mask colour is monster 65279", {255, 0, 255}, {MONSTER, 65279}, {MONSTER, 65279}},
        {"a stray shot colour", {1, 255, 255}, {SHOT, 65279}, {SHOT, 65279}},
    };
    for (const row& r : rows) {
        EXPECT_EQ(probe_reading(colour(r.colour)), r.probe) << r.what << " " << r.colour;
        EXPECT_EQ(scan_reading(colour(r.colour)), r.scan) << r.what << " " << r.colour;
    }
}

TEST_P(colour_code_on_map, an_object_met_first_stands_when_the_rest_of_the_ring_is_nothing)
{
    // Every point after the bottom one, off the map included from the
    // map's left edge, holds a colour that is nothing to the probe: the
    // object on the bottom point, visited first, is still the finding.
    const int radius = GetParam().radius;
    const int centre = radius + 5;
    const rgb nothings[] = {{255, 255, 255}, {0, 0, 0},       {125, 125, 125}, {0, 0, 200},
                            {255, 255, 0},   {254, 254, 253}, {253, 254, 254}};
    const float centres_x[] = {(float)centre, 0.0f};
    for (const rgb& nothing : nothings)
        for (const float x : centres_x) {
            clear_to_color(map.get(), colour(nothing));
            putpixel(map.get(), (int)x, centre + radius, tree_color(417));
            t_test result = {untouched.type, untouched.nb};
            extend_do_circle(map.get(), x, (float)centre, radius, &result);
            EXPECT_EQ((reading{result.type, result.nb}), (reading{TREE, 417}))
                << nothing << " centre x " << x;
        }

    // With nothing on the map's part of the ring either, the points off the
    // map add nothing: the preset stands.
    clear_to_color(map.get(), makecol(0, 0, 0));
    t_test result = {untouched.type, untouched.nb};
    extend_do_circle(map.get(), 0.0f, (float)centre, radius, &result);
    EXPECT_EQ((reading{result.type, result.nb}), untouched);
}

// The per-point reading of the do_circle walk and the drawing scan's reading,
// on single pixels of a map of each colour depth; no radius enters.
class colour_code_per_pixel : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override { set_color_depth(GetParam()); }
    void TearDown() override { set_color_depth(32); }
};

INSTANTIATE_TEST_SUITE_P(depths, colour_code_per_pixel, ::testing::Values(32, 24),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "_bits";
                         });

TEST_P(colour_code_per_pixel,
       a_point_outside_the_map_is_nothing_to_the_probe_and_the_player_to_the_scan)
{
    unique_bitmap map = filled_bitmap(4, 4, {0, 0, 0});
    const int outside = getpixel(map.get(), -1, 2);
    EXPECT_EQ(scan_reading(outside), (reading{PLAYER, 0}));

    temp_test = {untouched.type, untouched.nb};
    test_circle_pixel(map.get(), 4, 0, 0);
    test_circle_pixel(map.get(), -1, -1, 0);
    EXPECT_EQ((reading{temp_test.type, temp_test.nb}), untouched);
}

TEST_P(colour_code_per_pixel, a_pixel_of_nothing_leaves_the_finding_of_an_earlier_point)
{
    // The per-point reading only ever writes: the probe's latest finding
    // stands until another object is met.
    unique_bitmap map = filled_bitmap(4, 1, {0, 0, 0});
    put_rgb(map.get(), 0, 0, {0, 3, 0});
    put_rgb(map.get(), 1, 0, {255, 255, 255});
    put_rgb(map.get(), 2, 0, {125, 125, 125});
    init_test(&temp_test);
    for (int x = 0; x < 4; x++)
        test_circle_pixel(map.get(), x, 0, 0);
    EXPECT_EQ(temp_test.type, TREE);
    EXPECT_EQ(temp_test.nb, 2);
}

} // namespace
