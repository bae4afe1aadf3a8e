// The debug line and the image table.
#include <cstdint>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "allegro_fixture.h"
#include "graphics.h"
#include "shot.h"

namespace {

// Wraps format_debug_line in a 256-byte buffer and returns it as a string. The widest line tested
// is at least 129 characters, so it fits in the buffer.
std::string debug_line(const t_environment* environment, int mouse_x_now, int mouse_y_now)
{
    char text[256];
    // The buffer size goes in as the writer's limit. The returned string is read up to the first
    // NUL.
    format_debug_line(environment, mouse_x_now, mouse_y_now, text, sizeof text);
    return text;
}

TEST(debug_line, prints_the_ten_values_in_their_fields)
{
    test_world world(300, 200);
    world.player->pos_x = 1550.0f;
    world.player->pos_y = 600.75f;
    world.environment->current_number.tree = 47;
    world.environment->current_number.monster = 3;
    world.environment->clock = 2;
    // Speed 10, lives 5 and health 100 are not set here, so they are the player's values as
    // test_world leaves them. The y position 600.75 prints as 600, and each number is
    // right-aligned in its own field width.
    EXPECT_EQ(debug_line(world.environment, 12, 345),
              "mouse :   12  345 || player : 1550  600 || vitesse : 10 || vie :  5 || "
              "sante : 100 || arbres :  47 || monstres :   3 || frame : 2");
}

TEST(debug_line, truncates_floats_toward_zero_and_shows_the_clock_low_32_bits)
{
    struct row {
        float health;
        float speed;
        uint64_t clock;
        const char* health_text;
        const char* speed_text;
        const char* clock_text;
    };
    // Health -2.5 prints -2, so the value is truncated toward zero, not floored to -3. A clock of
    // 2^32 + 7 keeps its low 32 bits, 7. A clock of 2^32 + 2^31 keeps 0x80000000, which reads as
    // the signed -2147483648.
    const row rows[] = {
        {0.5f, 10.0f, 7, "sante :   0", "vitesse : 10", "frame : 7"},
        {-2.5f, -3.0f, (1ull << 32) + 7, "sante :  -2", "vitesse : -3", "frame : 7"},
        {99.9f, 123.0f, (1ull << 32) + (1ull << 31), "sante :  99", "vitesse : 123",
         "frame : -2147483648"},
    };
    test_world world(300, 200);
    // One world serves every row, because each row overwrites all three fields it checks.
    for (const row& r : rows) {
        world.player->health = r.health;
        world.player->speed = r.speed;
        world.environment->clock = r.clock;
        std::string line = debug_line(world.environment, 0, 0);
        EXPECT_NE(line.find(r.health_text), std::string::npos) << line;
        EXPECT_NE(line.find(r.speed_text), std::string::npos) << line;
        // The frame field comes last, so the text from the last "frame" to the end must equal the
        // expected field exactly, with nothing after it.
        EXPECT_EQ(line.substr(line.rfind("frame")), r.clock_text) << line;
    }
}

TEST(debug_line, wide_numbers_are_printed_whole_and_push_the_line_right)
{
    test_world world(300, 200);
    world.environment->current_number.tree = 12345;
    // Mouse -5 fills its four-character field as "  -5". Mouse 10000 overflows the field, is
    // printed whole and takes up the separating space, giving 18 characters. A tree count of 12345
    // overflows the same way.
    std::string line = debug_line(world.environment, -5, 10000);
    EXPECT_EQ(line.substr(0, 18), "mouse :   -5 10000");
    EXPECT_NE(line.find("arbres : 12345 ||"), std::string::npos);
    EXPECT_GE(line.size(), 129u);
}

TEST(import_bitmap, fills_the_tree_monster_and_shot_slots_and_no_other)
{
    // Every level's tree pictures are on disk, each level's in its own shade,
    // as in the game's own picture folder: a table reads only its own level's.
    scratch_folder folder;
    // The red channel is 50 per level and the green channel is 10 per picture number, so one pixel
    // tells which level and which picture a slot holds.
    for (int level = 1; level <= 3; level++)
        for (int n = 1; n <= 4; n++)
            folder.write_picture("picture/game/level/" + std::to_string(level) + "/tree/" +
                                     std::to_string(n) + ".bmp",
                                 64, 80, {50 * level, 10 * n, 0});
    folder.write_picture("picture/game/monster/1.bmp", 96, 672, {0, 0, 11});
    folder.write_picture("picture/game/shot/missile.bmp", 12, 28, {0, 0, 21});
    folder.write_picture("picture/game/shot/bullet.bmp", 6, 12, {0, 0, 22});
    for (int level = 1; level <= 3; level++) {
        BITMAP* type[IMAGE_SLOTS];
        // Every slot starts null, so the check below can tell loaded slots from untouched ones.
        init_tab((void**)type, IMAGE_SLOTS);

        import_bitmap(type, level);
        for (int slot = 0; slot < IMAGE_SLOTS; slot++) {
            // Slots 1 to 4 take the trees, slot 11 takes the monster sheet, plus the two shot
            // slots. Every other slot must stay null.
            bool filled =
                (slot >= 1 && slot <= 4) || slot == 11 || slot == MISSILE || slot == BULLET;
            ASSERT_EQ(type[slot] != nullptr, filled) << "level " << level << ", slot " << slot;
        }
        for (int n = 1; n <= 4; n++)
            EXPECT_EQ(pixel_rgb(type[n], 1, 1), (rgb{50 * level, 10 * n, 0}))
                << "level " << level << ", tree picture " << n;
        EXPECT_EQ(pixel_rgb(type[11], 1, 1), (rgb{0, 0, 11})) << "level " << level;
        EXPECT_EQ(pixel_rgb(type[MISSILE], 1, 1), (rgb{0, 0, 21})) << "level " << level;
        EXPECT_EQ(pixel_rgb(type[BULLET], 1, 1), (rgb{0, 0, 22})) << "level " << level;
        // The table owns what import_bitmap loaded, so each level's pictures are freed before the
        // next level's table is built.
        for (BITMAP* picture : type)
            if (picture != nullptr)
                destroy_bitmap(picture);
    }
}

TEST(import_bitmap, stops_the_program_at_the_first_missing_picture_in_the_order_of_loading)
{
    // The seven files in their order of loading, for level 3. Each case keeps
    // the first `present` of them and names the next; with a gap, the files
    // after it are there too.
    const char* const order[] = {
        "picture/game/level/3/tree/1.bmp", "picture/game/level/3/tree/2.bmp",
        "picture/game/level/3/tree/3.bmp", "picture/game/level/3/tree/4.bmp",
        "picture/game/monster/1.bmp",      "picture/game/shot/missile.bmp",
        "picture/game/shot/bullet.bmp",
    };
    struct row {
        int missing;
        bool later_present;
    };
    // Each row names the missing file's position in the order. With later_present set, the files
    // after the gap exist too, so the load must stop at the first file it lacks, for example at
    // tree 1 for row {0, true}.
    const row rows[] = {{0, false}, {1, false}, {2, false}, {3, false}, {4, false},
                        {5, false}, {6, false}, {0, true},  {4, true},  {5, true}};
    for (const row& r : rows) {
        scratch_folder folder;
        for (int n = 0; n < 7; n++)
            if (n < r.missing || (r.later_present && n > r.missing))
                folder.write_picture(order[n], 8, 8, {0, 10, 0});
        BITMAP* type[IMAGE_SLOTS];
        init_tab((void**)type, IMAGE_SLOTS);
        // The message is anchored at both ends, so the captured output may hold nothing else. The
        // dots of the path are regex wildcards, which also match the literal dots.
        std::string message = "^cant find " + std::string(order[r.missing]) + "$";
        // allegro_message prints on standard output without a display; the
        // death test reads standard error.
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);
                import_bitmap(type, 3);
            },
            ::testing::ExitedWithCode(1), ::testing::ContainsRegex(message))
            << order[r.missing];
    }
}

} // namespace
