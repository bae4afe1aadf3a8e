// Loading pictures: every well-formed BMP the loader reads comes out with its own pixels,
// and a damaged or hostile file is refused before the loader sees it, exactly like a missing
// one: "cant find <path>" and status 1. Allegro's loader is not built with the sanitizers, so
// CI also runs these tests under valgrind memcheck (the bmp_check_memcheck test), where every
// picture loaded is checked to have no pixel the loader left unset.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <valgrind/memcheck.h>

#include "allegro_fixture.h"
#include "bmp_check.h"
#include "bmp_files.h"
#include "common.h"

#ifndef GROVEFIRE_PICTURES
#error "bmp_check_test reads the generated pictures: GROVEFIRE_PICTURES names their folder"
#endif

namespace {

using namespace bmp_files;

// The eight colours of the test pictures; every component is 0 or 255, which each depth the
// loader reads (5, 6 and 8 bits a component) carries exactly.
const rgb colours[8] = {{0, 0, 0},     {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                        {255, 255, 0}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// The reference picture, 5 x 3 (an odd width, so every row is padded), as colour numbers,
// top row first.
constexpr int W = 5;
constexpr int H = 3;
const int reference[H][W] = {{1, 2, 3, 4, 5}, {6, 7, 0, 1, 2}, {3, 3, 3, 4, 4}};

using picture = std::vector<rgb>; // W x H colours, top row first

picture reference_colours()
{
    picture expected;
    for (const auto& row : reference)
        for (int n : row)
            expected.push_back(colours[n]);
    return expected;
}

// A palette of `entries` colours in which number n * `spread` is colour n (see
// append_indexed_rows) and every other entry k is colour k mod 8; four bytes an entry in a
// Windows file, three in an OS/2 one.
void append_palette(bytes& file, int entries, int spread = 1, bool windows = true)
{
    std::vector<rgb> palette;
    for (int k = 0; k < entries; k++)
        palette.push_back(colours[k % 8]);
    if (entries >= 8)
        for (int n = 0; n < 8; n++)
            palette[(n * spread) % entries] = colours[n];
    for (const rgb& c : palette) {
        file.push_back(uint8_t(c.b));
        file.push_back(uint8_t(c.g));
        file.push_back(uint8_t(c.r));
        if (windows)
            file.push_back(0);
    }
}

// The reference picture as palette numbers of `bit_count` bits, rows bottom first and padded
// to four bytes. Colour n becomes number n * `spread` mod 2^bits, which is colour n again in
// append_palette's palette of the same spread, so that high numbers are read too.
void append_indexed_rows(bytes& file, int bit_count, int spread)
{
    for (int y = H - 1; y >= 0; y--) {
        bytes row((W * bit_count + 31) / 32 * 4, 0);
        for (int x = 0; x < W; x++) {
            const int number = (reference[y][x] * spread) % (1 << bit_count);
            const int bit = x * bit_count;
            row[bit / 8] |= uint8_t(number << (8 - bit_count - bit % 8));
        }
        file.insert(file.end(), row.begin(), row.end());
    }
}

// The reference picture in direct colour, `pixel` giving each colour's bytes.
template <typename Encode> void append_colour_rows(bytes& file, int bytes_per_pixel, Encode pixel)
{
    for (int y = H - 1; y >= 0; y--) {
        bytes row((W * bytes_per_pixel + 3) / 4 * 4, 0);
        for (int x = 0; x < W; x++) {
            const uint32_t value = pixel(colours[reference[y][x]]);
            for (int i = 0; i < bytes_per_pixel; i++)
                row[x * bytes_per_pixel + i] = uint8_t(value >> (8 * i));
        }
        file.insert(file.end(), row.begin(), row.end());
    }
}

uint32_t bgr_24(rgb c)
{
    return uint32_t(c.b) | uint32_t(c.g) << 8 | uint32_t(c.r) << 16;
}
uint32_t packed_555(rgb c)
{
    return uint32_t(c.r >> 3) << 10 | uint32_t(c.g >> 3) << 5 | uint32_t(c.b >> 3);
}
uint32_t packed_565(rgb c)
{
    return uint32_t(c.r >> 3) << 11 | uint32_t(c.g >> 2) << 5 | uint32_t(c.b >> 3);
}

bytes indexed(int bit_count, int spread, int palette_entries)
{
    bytes file = win_headers(W, H, bit_count, 0, 4 * palette_entries);
    append_palette(file, palette_entries, spread);
    append_indexed_rows(file, bit_count, spread);
    return finished(file);
}

template <typename Encode> bytes direct(int bit_count, Encode pixel)
{
    bytes file = win_headers(W, H, bit_count, 0);
    append_colour_rows(file, bit_count / 8, pixel);
    return finished(file);
}

template <typename Encode>
bytes bitfields(int bit_count, uint32_t red, uint32_t green, uint32_t blue, Encode pixel)
{
    bytes file = win_headers(W, H, bit_count, 3, 12);
    append_32(file, red);
    append_32(file, green);
    append_32(file, blue);
    append_colour_rows(file, bit_count / 8, pixel);
    return finished(file);
}

bytes os2_direct()
{
    bytes file = os2_headers(W, H, 24);
    append_colour_rows(file, 3, bgr_24);
    return finished(file);
}

bytes os2_indexed()
{
    bytes file = os2_headers(W, H, 8, 3 * 256);
    append_palette(file, 256, 37, false);
    append_indexed_rows(file, 8, 37);
    return finished(file);
}

bytes with_codes(bytes file, std::initializer_list<int> codes)
{
    for (int code : codes)
        file.push_back(uint8_t(code));
    return finished(file);
}

// RLE8, bottom row first: a run of three, a move up one row, a run of two; an absolute run of
// five (padded to a word); end of picture.
const std::initializer_list<int> rle8_codes = {
    3, 3, 0, 2, 0, 1, 2, 6, 0, 0,  // bottom row: 3 3 3 . . then up to the middle: . . . 6 6
    0, 5, 1, 2, 3, 4, 5, 0, 0, 1}; // top row: 1 2 3 4 5, end of picture
const picture rle8_picture = {colours[1], colours[2], colours[3], colours[4], colours[5],
                              colours[0], colours[0], colours[0], colours[6], colours[6],
                              colours[3], colours[3], colours[3], colours[0], colours[0]};

bytes rle8(std::initializer_list<int> codes = rle8_codes, uint32_t width = W, uint32_t height = H,
           int bit_count = 8)
{
    bytes file = win_headers(width, height, bit_count, 1, 4 * 256);
    append_palette(file, 256);
    return with_codes(file, codes);
}

// RLE4, bottom row first: a run of five alternating 1 and 2; an absolute run of five (two
// words); a move two to the right and a run of three; end of picture.
const std::initializer_list<int> rle4_codes = {
    5, 0x12, 0,    0,                       // bottom row: 1 2 1 2 1
    0, 5,    0x67, 0x01, 0x20, 0,    0, 0,  // middle row: 6 7 0 1 2
    0, 2,    2,    0,    3,    0x34, 0, 1}; // top row: . . 3 4 3, end of picture
const picture rle4_picture = {colours[0], colours[0], colours[3], colours[4], colours[3],
                              colours[6], colours[7], colours[0], colours[1], colours[2],
                              colours[1], colours[2], colours[1], colours[2], colours[1]};

bytes rle4(std::initializer_list<int> codes = rle4_codes)
{
    bytes file = win_headers(W, H, 4, 2, 4 * 16);
    append_palette(file, 16);
    return with_codes(file, codes);
}

// The reference picture in 24 bits, cut after its bottom row: the loader reads the two
// missing rows as white.
bytes cut_after_the_bottom_row()
{
    bytes file = direct(24, bgr_24);
    file.resize(WIN_HEADERS_END + 16);
    return file;
}

picture bottom_row_then_white()
{
    picture expected = reference_colours();
    for (int i = 0; i < 2 * W; i++)
        expected[i] = colours[7];
    return expected;
}

bytes edited_32(bytes file, int at, uint32_t value)
{
    put_32(file, at, value);
    return file;
}

bytes edited_16(bytes file, int at, uint32_t value)
{
    put_16(file, at, value);
    return file;
}

struct well_formed_case {
    const char* name;
    bytes file;
    picture expected;
};

std::ostream& operator<<(std::ostream& out, const well_formed_case& c)
{
    return out << c.name;
}

std::vector<well_formed_case> well_formed_cases()
{
    const picture ref = reference_colours();
    return {
        {"uncompressed_1_bit", indexed(1, 1, 2),
         [] {
             picture p;
             for (const auto& row : reference)
                 for (int n : row)
                     p.push_back(colours[n % 2]);
             return p;
         }()},
        {"uncompressed_4_bit", indexed(4, 3, 16), ref},
        {"uncompressed_8_bit", indexed(8, 37, 256), ref},
        {"uncompressed_8_bit_with_a_palette_of_its_eight_colours", indexed(8, 1, 8), ref},
        {"uncompressed_16_bit", direct(16, packed_555), ref},
        {"uncompressed_24_bit", direct(24, bgr_24), ref},
        {"uncompressed_32_bit", direct(32, bgr_24), ref},
        {"bitfields_16_bit_565", bitfields(16, 0xf800, 0x07e0, 0x001f, packed_565), ref},
        {"bitfields_16_bit_555", bitfields(16, 0x7c00, 0x03e0, 0x001f, packed_555), ref},
        {"bitfields_32_bit", bitfields(32, 0xff0000, 0x00ff00, 0x0000ff, bgr_24), ref},
        {"rle8_with_runs_a_move_and_an_absolute_run", rle8(), rle8_picture},
        {"rle8_ending_on_its_last_end_of_line",
         rle8({3, 3, 0, 2, 0, 1, 2, 6, 0, 0, 0, 5, 1, 2, 3, 4, 5, 0, 0, 0}), rle8_picture},
        {"rle4_with_a_run_a_move_and_an_absolute_run", rle4(), rle4_picture},
        // A move past the row's end by two ends the row, and the stream goes on in the next.
        {"rle8_whose_move_past_the_row_end_ends_the_row",
         rle8({0, 2, 7, 0, 5, 1, 0, 0, 0, 5, 1, 2, 3, 4, 5, 0, 0, 1}),
         {colours[1], colours[2], colours[3], colours[4], colours[5], colours[1], colours[1],
          colours[1], colours[1], colours[1], colours[0], colours[0], colours[0], colours[0],
          colours[0]}},
        {"os2_header_24_bit", os2_direct(), ref},
        {"os2_header_8_bit", os2_indexed(), ref},
        {"uncompressed_24_bit_cut_short_in_its_pixels", cut_after_the_bottom_row(),
         bottom_row_then_white()},
        {"uncompressed_24_bit_whose_pixels_start_at_the_end_of_the_file",
         [] {
             bytes file = direct(24, bgr_24);
             file.resize(WIN_HEADERS_END);
             return file;
         }(),
         picture(W * H, colours[7])},
        {"pixel_offset_inside_the_headers_reads_right_after_them",
         edited_32(direct(24, bgr_24), PIXEL_OFFSET_AT, 0), ref},
    };
}

struct hostile_case {
    const char* name;
    bytes file;
    bmp_verdict verdict;
};

std::ostream& operator<<(std::ostream& out, const hostile_case& c)
{
    return out << c.name;
}

bytes header_only(uint32_t width, uint32_t height, int bit_count = 24, int compression = 0)
{
    bytes file = win_headers(width, height, bit_count, compression);
    for (int i = 0; i < 16; i++)
        file.push_back(uint8_t(i));
    return finished(file);
}

std::vector<hostile_case> hostile_cases()
{
    bytes short_header = direct(24, bgr_24);
    short_header.resize(30);
    bytes bitfields_without_pixels = bitfields(32, 0xff0000, 0x00ff00, 0x0000ff, bgr_24);
    bitfields_without_pixels.resize(WIN_HEADERS_END + 12 + 3);
    return {
        {"a_size_whose_byte_count_wraps_65536_x_65536", size_that_wraps(), BMP_BAD_SIZE},
        {"a_byte_count_that_goes_negative_32768_x_32769", header_only(32768, 32769), BMP_BAD_SIZE},
        {"a_height_of_2_to_the_31_minus_1", header_only(4, 0x7fffffff), BMP_BAD_SIZE},
        {"a_width_of_0", header_only(0, 4), BMP_BAD_SIZE},
        {"a_height_of_0", header_only(4, 0), BMP_BAD_SIZE},
        {"a_top_down_picture_whose_height_is_negative", header_only(4, uint32_t(-4)), BMP_BAD_SIZE},
        {"a_1_bit_picture_wider_than_the_bound", header_only(1 << 20, 2, 1), BMP_BAD_SIZE},
        {"bits_per_pixel_0", header_only(4, 4, 0), BMP_BAD_BIT_COUNT},
        {"bits_per_pixel_7", header_only(4, 4, 7), BMP_BAD_BIT_COUNT},
        {"rle8_claiming_24_bits_per_pixel", rle8(rle8_codes, W, H, 24), BMP_BAD_BIT_COUNT},
        {"rle4_claiming_8_bits_per_pixel", edited_16(rle4(), BIT_COUNT_AT, 8), BMP_BAD_BIT_COUNT},
        {"bitfields_claiming_8_bits_per_pixel",
         edited_16(bitfields(32, 0xff0000, 0x00ff00, 0x0000ff, bgr_24), BIT_COUNT_AT, 8),
         BMP_BAD_BIT_COUNT},
        {"a_compression_the_loader_does_not_read", header_only(4, 4, 24, 4), BMP_BAD_COMPRESSION},
        {"bitfields_with_masks_the_loader_does_not_read",
         bitfields(32, 0x0000ff, 0x00ff00, 0xff0000, bgr_24), BMP_BAD_COMPRESSION},
        {"a_pixel_offset_1_gib_past_the_end_of_the_file",
         edited_32(direct(24, bgr_24), PIXEL_OFFSET_AT, (1u << 30) + 200), BMP_PAST_END},
        {"a_palette_offset_one_byte_past_the_end_of_the_file",
         [] {
             bytes file = indexed(8, 37, 256);
             put_32(file, PIXEL_OFFSET_AT, uint32_t(file.size() + 1));
             return file;
         }(),
         BMP_PAST_END},
        {"bitfields_that_end_before_their_first_pixel", bitfields_without_pixels, BMP_PAST_END},
        {"an_rle8_run_past_the_end_of_the_bitmap", rle8_run_past_the_bitmap(), BMP_RUN_OUTSIDE},
        {"an_rle8_run_one_pixel_past_its_row", rle8({6, 1, 0, 0, 0, 1}), BMP_RUN_OUTSIDE},
        {"an_rle8_absolute_run_past_its_row", rle8({2, 1, 0, 4, 1, 2, 3, 4, 0, 1}),
         BMP_RUN_OUTSIDE},
        {"an_rle8_move_above_the_top_row_then_a_run", rle8({0, 2, 0, 3, 1, 1, 0, 1}),
         BMP_RUN_OUTSIDE},
        {"an_rle8_move_past_the_row_end_then_a_run", rle8({0, 2, 4, 0, 2, 1, 0, 1}),
         BMP_RUN_OUTSIDE},
        {"an_rle8_absolute_run_longer_than_the_data_left", rle8({0, 200, 1, 2, 3, 4, 5, 6}, 255),
         BMP_RUN_PAST_END},
        {"an_rle8_stream_that_stops_before_the_top_row", rle8({3, 3, 2, 4, 0, 0}),
         BMP_RUN_PAST_END},
        // Past an absolute run the stream goes on at a word boundary; read from the byte
        // before it, these two would end the picture instead.
        {"an_rle8_run_just_past_a_padded_absolute_run", rle8({0, 3, 1, 2, 3, 0, 1, 1, 0, 1}, 3),
         BMP_RUN_OUTSIDE},
        {"an_rle4_run_just_past_a_padded_absolute_run",
         rle4({0, 5, 0x12, 0x34, 0x50, 0, 1, 0x11, 0, 1}), BMP_RUN_OUTSIDE},
        {"an_rle4_run_past_its_row", rle4({9, 0x12, 0, 0, 0, 1}), BMP_RUN_OUTSIDE},
        {"an_rle4_absolute_run_past_its_row", rle4({0, 8, 0x12, 0x34, 0x56, 0x70, 0, 1}),
         BMP_RUN_OUTSIDE},
        {"an_rle4_absolute_run_longer_than_the_data_left", rle4({0, 4, 0x12}), BMP_RUN_PAST_END},
        {"a_header_cut_short", short_header, BMP_NOT_A_BMP},
        {"a_version_5_header", edited_32(direct(24, bgr_24), INFO_SIZE_AT, 124), BMP_NOT_A_BMP},
        {"no_bm_signature", edited_16(direct(24, bgr_24), 0, 0x4142), BMP_NOT_A_BMP},
        {"an_empty_file", bytes{}, BMP_NOT_A_BMP},
    };
}

// The picture as colours, top row first.
picture colours_of(BITMAP* bitmap)
{
    picture seen;
    for (int y = 0; y < bitmap->h; y++)
        for (int x = 0; x < bitmap->w; x++)
            seen.push_back(pixel_rgb(bitmap, x, y));
    return seen;
}

// Under memcheck, the first row of `bitmap` holding a byte that nothing ever set, or -1 when
// every pixel is set (always -1 outside valgrind). Memcheck reports an unset value only where
// it is used, so a picture that is loaded and put away unread would hide one; this reads every
// byte of every row, and memcheck reports the first unset one too.
int first_row_left_unset(BITMAP* bitmap)
{
    const long row_bytes = long(bitmap->w) * ((bitmap_color_depth(bitmap) + 7) / 8);
    for (int y = 0; y < bitmap->h; y++)
        if (VALGRIND_CHECK_MEM_IS_DEFINED(bitmap->line[y], row_bytes) != 0)
            return y;
    return -1;
}

std::string describe(const picture& p)
{
    std::ostringstream out;
    for (std::size_t i = 0; i < p.size(); i++)
        out << (i % W == 0 ? "\n" : " ") << p[i].r << "," << p[i].g << "," << p[i].b;
    return out.str();
}

class well_formed_picture : public ::testing::TestWithParam<well_formed_case> {};

TEST_P(well_formed_picture, passes_the_check_and_loads_with_its_own_pixels_as_the_loader_reads_them)
{
    const well_formed_case& c = GetParam();
    scratch_folder folder;
    write("picture.bmp", c.file);
    EXPECT_EQ(check_bmp_file("picture.bmp"), BMP_SAFE);

    unique_bitmap loaded(load_bitmap_check("picture.bmp"));
    ASSERT_EQ(loaded->w, W);
    ASSERT_EQ(loaded->h, H);
    EXPECT_EQ(first_row_left_unset(loaded.get()), -1);
    EXPECT_EQ(describe(colours_of(loaded.get())), describe(c.expected));
    // The loader on its own, as the game called it before the check stood in front of it. The
    // palette it fills starts black, as the game's does: the loader converts all 256 entries,
    // also those past the file's own colours, which memcheck would report if they were unset.
    PALETTE palette = {};
    unique_bitmap unchecked(load_bitmap("picture.bmp", palette));
    ASSERT_NE(unchecked, nullptr);
    EXPECT_EQ(first_row_left_unset(unchecked.get()), -1);
    EXPECT_EQ(describe(colours_of(loaded.get())), describe(colours_of(unchecked.get())));
}

INSTANTIATE_TEST_SUITE_P(bmp_loading, well_formed_picture, ::testing::ValuesIn(well_formed_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

class hostile_picture : public ::testing::TestWithParam<hostile_case> {};

TEST_P(hostile_picture, is_refused_like_a_missing_file_with_cant_find_and_status_1)
{
    const hostile_case& c = GetParam();
    scratch_folder folder;
    write("hostile.bmp", c.file);
    EXPECT_EQ(check_bmp_file("hostile.bmp"), c.verdict);
    EXPECT_EQ(load_picture("hostile.bmp"), nullptr);
    // allegro_message prints on standard output without a display; the death test reads
    // standard error.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            load_bitmap_check("hostile.bmp");
        },
        ::testing::ExitedWithCode(1), "^cant find hostile\\.bmp$");
}

INSTANTIATE_TEST_SUITE_P(bmp_loading, hostile_picture, ::testing::ValuesIn(hostile_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(bmp_loading, a_missing_file_gets_the_same_message_and_status)
{
    scratch_folder folder;
    EXPECT_EQ(check_bmp_file("missing.bmp"), BMP_NOT_A_BMP);
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            load_bitmap_check("missing.bmp");
        },
        ::testing::ExitedWithCode(1), "^cant find missing\\.bmp$");
}

// The palette the loader fills starts black, so a number past the file's own colours is black
// rather than whatever the loader's stack held.
TEST(bmp_loading, a_palette_number_past_the_files_colours_is_black)
{
    bytes file = win_headers(W, H, 8, 0, 4 * 2);
    append_palette(file, 2);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < 8; x++)
            file.push_back(x < W ? uint8_t(x == 0 ? 1 : 200) : 0);
    scratch_folder folder;
    write("picture.bmp", finished(file));
    unique_bitmap loaded(load_bitmap_check("picture.bmp"));
    EXPECT_EQ(first_row_left_unset(loaded.get()), -1);
    for (int y = 0; y < H; y++) {
        EXPECT_EQ(pixel_rgb(loaded.get(), 0, y), colours[1]);
        for (int x = 1; x < W; x++)
            EXPECT_EQ(pixel_rgb(loaded.get(), x, y), colours[0]) << x << "," << y;
    }
}

// The bound on a picture's size, each side and in all, checked on headers alone (a picture
// that large takes too long to load here, and the loader never reads past its header before
// it allocates). The sizes are written out, so that a bound moved in the code fails a row.
TEST(bmp_loading, the_size_bound_is_16384_a_side_and_4096_x_4096_pixels_in_all)
{
    struct row {
        uint32_t width, height;
        bmp_verdict verdict;
    };
    const row rows[] = {
        {16384, 1, BMP_SAFE},        // the widest picture
        {16385, 1, BMP_BAD_SIZE},    // a pixel wider
        {1, 16384, BMP_SAFE},        // the tallest
        {1, 16385, BMP_BAD_SIZE},    // a pixel taller
        {4096, 4096, BMP_SAFE},      // the most pixels in all
        {4097, 4096, BMP_BAD_SIZE},  // a column more
        {16384, 1024, BMP_SAFE},     // the most pixels at the widest
        {16384, 1025, BMP_BAD_SIZE}, // a row more
        {1, 1, BMP_SAFE},
    };
    scratch_folder folder;
    for (const row& r : rows) {
        write("big.bmp", header_only(r.width, r.height));
        EXPECT_EQ(check_bmp_file("big.bmp"), r.verdict) << r.width << " x " << r.height;
    }
}

TEST(bmp_loading, every_picture_the_generator_draws_passes_the_check)
{
    int pictures = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(GROVEFIRE_PICTURES)) {
        if (entry.path().extension() != ".bmp")
            continue;
        pictures++;
        EXPECT_EQ(check_bmp_file(entry.path().c_str()), BMP_SAFE) << entry.path();
    }
    EXPECT_GT(pictures, 0);
}

// How a child process that loaded one picture through load_bitmap_check ended.
struct child_outcome {
    bool finished = false;
    bool exited = false;
    int code = -1;
    int signal = 0;
    std::string output;
    double seconds = 0;
};

// Runs load_bitmap_check on `path` in a child process; the child stops there with the
// message, or gets the picture, checks that every pixel of it is set (see
// first_row_left_unset) and exits 0, or names the first row left unset and exits 2 (under
// valgrind, with memcheck's error status). A child still running after `limit` seconds is
// killed.
child_outcome load_in_a_child(const std::string& path, double limit)
{
    const std::string output_file = path + ".out";
    const auto start = std::chrono::steady_clock::now();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        BITMAP* picture = load_bitmap_check(path.c_str());
        const int unset_row = first_row_left_unset(picture);
        destroy_bitmap(picture);
        if (unset_row >= 0) {
            std::printf("row %d of the picture was left unset", unset_row);
            std::fflush(nullptr);
            _exit(2);
        }
        std::fflush(nullptr);
        _exit(0);
    }
    child_outcome outcome;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        outcome.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (done == child) {
            outcome.finished = true;
            break;
        }
        if (outcome.seconds > limit) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        usleep(2000);
    }
    if (outcome.finished) {
        outcome.exited = WIFEXITED(status);
        outcome.code = outcome.exited ? WEXITSTATUS(status) : -1;
        outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    std::ifstream in(output_file);
    outcome.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return outcome;
}

// Random edits of the well-formed files: header fields set to values that matter to the
// loader (sizes near and past the bounds, every bit count and compression, offsets around
// the file's end), bytes of the palette and of the pixels or the RLE stream changed (often
// to the RLE control codes), the file cut or lengthened, or cut a few bytes past the end of
// its headers, of the colour masks that follow them, or of its palette (where the file says
// its pixels start).
bytes mutated(bytes file, std::mt19937& random)
{
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const int edits = 1 + pick(3);
    for (int e = 0; e < edits; e++) {
        switch (pick(5)) {
        case 0: {
            if (file.size() < WIN_HEADERS_END)
                break;
            const int fields[] = {PIXEL_OFFSET_AT, INFO_SIZE_AT, WIDTH_AT,
                                  HEIGHT_AT,       BIT_COUNT_AT, COMPRESSION_AT};
            const uint32_t values[] = {0,
                                       1,
                                       2,
                                       3,
                                       4,
                                       5,
                                       7,
                                       8,
                                       12,
                                       15,
                                       16,
                                       24,
                                       32,
                                       40,
                                       54,
                                       255,
                                       256,
                                       4096,
                                       16384,
                                       16385,
                                       65535,
                                       65536,
                                       0x7fffffff,
                                       0x80000000,
                                       0xffffffff,
                                       uint32_t(file.size()),
                                       uint32_t(file.size() + 1),
                                       uint32_t(pick(64))};
            const int field = fields[pick(6)];
            const uint32_t value = values[pick(int(std::size(values)))];
            if (field == BIT_COUNT_AT)
                put_16(file, field, value);
            else
                put_32(file, field, value);
            break;
        }
        case 1:
        case 2: {
            if (file.size() <= WIN_HEADERS_END)
                break;
            const std::size_t at = WIN_HEADERS_END + pick(int(file.size()) - WIN_HEADERS_END);
            const uint8_t codes[] = {0, 1, 2, 3, 255, uint8_t(pick(256))};
            file[at] = codes[pick(6)];
            break;
        }
        case 3: {
            const uint32_t pixel_offset =
                file.size() >= WIN_HEADERS_END ? get_32(file, PIXEL_OFFSET_AT) : 0;
            const uint32_t ends[] = {OS2_HEADERS_END, WIN_HEADERS_END, WIN_HEADERS_END + 12,
                                     pixel_offset};
            const uint64_t end = uint64_t(ends[pick(4)]) + uint64_t(pick(4));
            if (end < file.size())
                file.resize(std::size_t(end));
            break;
        }
        default:
            if (pick(2) == 0)
                file.resize(pick(int(file.size()) + 1));
            else
                for (int n = pick(40); n > 0; n--)
                    file.push_back(uint8_t(pick(256)));
            break;
        }
    }
    return file;
}

// A few hundred damaged files, the same ones every run: each either loads or gets the
// message and status 1, within seconds, and loads exactly when the check passes it.
TEST(bmp_fuzz, every_damaged_file_either_loads_or_is_refused_with_cant_find)
{
    constexpr unsigned SEED = 20261216;
    constexpr int FILES = 400;
    constexpr double LIMIT_SECONDS = 20; // valgrind runs this too, some fifty times slower
    std::vector<bytes> bases;
    for (const well_formed_case& c : well_formed_cases())
        bases.push_back(c.file);
    std::mt19937 random(SEED);
    scratch_folder folder;
    int loaded = 0;
    int refused = 0;
    for (int n = 0; n < FILES; n++) {
        const bytes& base =
            bases[std::uniform_int_distribution<std::size_t>(0, bases.size() - 1)(random)];
        const bytes file = mutated(base, random);
        const std::string path = "fuzz" + std::to_string(n) + ".bmp";
        write(path, file);
        const bool passes = check_bmp_file(path.c_str()) == BMP_SAFE;
        const child_outcome outcome = load_in_a_child(path, LIMIT_SECONDS);
        SCOPED_TRACE("file " + std::to_string(n) + " of seed " + std::to_string(SEED));
        ASSERT_TRUE(outcome.finished) << "the load hung";
        ASSERT_EQ(outcome.signal, 0);
        ASSERT_TRUE(outcome.exited);
        if (passes) {
            EXPECT_EQ(outcome.code, 0) << outcome.output;
            loaded++;
        } else {
            EXPECT_EQ(outcome.code, 1);
            EXPECT_EQ(outcome.output, "cant find " + path);
            refused++;
        }
        std::filesystem::remove(path);
        std::filesystem::remove(path + ".out");
        if ((n + 1) % 100 == 0) {
            // Under valgrind this takes a minute or more; the test command shows these lines.
            std::printf("%d of %d files: %d loaded, %d refused\n", n + 1, FILES, loaded, refused);
            std::fflush(stdout);
        }
    }
    // Both ways out are taken often, or the edits are not reaching the loader.
    EXPECT_GT(loaded, FILES / 10);
    EXPECT_GT(refused, FILES / 10);
}

} // namespace
