// BMP files built byte by byte, well-formed or not, for the tests of picture loading.
// Header-only, so that the end-to-end tests can damage pictures with it too.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace bmp_files {

using bytes = std::vector<uint8_t>;

// Byte offsets of the header fields that the loader reads.
constexpr int PIXEL_OFFSET_AT = 10;
constexpr int INFO_SIZE_AT = 14;
constexpr int WIDTH_AT = 18;
constexpr int HEIGHT_AT = 22;
constexpr int BIT_COUNT_AT = 28;
constexpr int COMPRESSION_AT = 30;
constexpr int WIN_HEADERS_END = 54;
constexpr int OS2_HEADERS_END = 26;

inline void put_16(bytes& file, std::size_t at, uint32_t value)
{
    file.at(at) = uint8_t(value);
    file.at(at + 1) = uint8_t(value >> 8);
}

inline void put_32(bytes& file, std::size_t at, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        file.at(at + i) = uint8_t(value >> (8 * i));
}

inline uint32_t get_32(const bytes& file, std::size_t at)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; i++)
        value |= uint32_t(file.at(at + i)) << (8 * i);
    return value;
}

inline void append_32(bytes& file, uint32_t value)
{
    file.resize(file.size() + 4);
    put_32(file, file.size() - 4, value);
}

// The 14-byte file header and the 40-byte Windows header, with the pixel offset just past
// `palette_and_masks` extra bytes.
inline bytes win_headers(uint32_t width, uint32_t height, int bit_count, int compression,
                         uint32_t palette_and_masks = 0)
{
    bytes file(WIN_HEADERS_END, 0);
    file[0] = 'B';
    file[1] = 'M';
    put_32(file, PIXEL_OFFSET_AT, WIN_HEADERS_END + palette_and_masks);
    put_32(file, INFO_SIZE_AT, 40);
    put_32(file, WIDTH_AT, width);
    put_32(file, HEIGHT_AT, height);
    put_16(file, 26, 1); // planes
    put_16(file, BIT_COUNT_AT, bit_count);
    put_32(file, COMPRESSION_AT, compression);
    return file;
}

// The file header and the 12-byte OS/2 header.
inline bytes os2_headers(uint16_t width, uint16_t height, int bit_count, uint32_t palette_bytes = 0)
{
    bytes file(OS2_HEADERS_END, 0);
    file[0] = 'B';
    file[1] = 'M';
    put_32(file, PIXEL_OFFSET_AT, OS2_HEADERS_END + palette_bytes);
    put_32(file, INFO_SIZE_AT, 12);
    put_16(file, 18, width);
    put_16(file, 20, height);
    put_16(file, 22, 1); // planes
    put_16(file, 24, bit_count);
    return file;
}

// Sets the file-size field to the file's length, as a writer would.
inline bytes finished(bytes file)
{
    put_32(file, 2, uint32_t(file.size()));
    return file;
}

inline void write(const std::string& path, const bytes& file)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

// An RLE8 picture of 4 x 4 pixels whose very first code is a run of 255: the first row
// decoded is the last one in memory, so the loader writes the run past the bitmap's end.
inline bytes rle8_run_past_the_bitmap()
{
    bytes file = win_headers(4, 4, 8, 1, 2 * 4);
    append_32(file, 0x000000);
    append_32(file, 0xffffff);
    for (uint8_t code : {255, 1, 0, 0, 0, 1})
        file.push_back(code);
    return finished(file);
}

// A 24-bit header claiming 65536 x 65536 pixels over a few bytes of data: the loader's
// byte count for the bitmap wraps to 0.
inline bytes size_that_wraps()
{
    bytes file = win_headers(65536, 65536, 24, 0);
    for (int i = 0; i < 12; i++)
        file.push_back(uint8_t(0x40 + i));
    return finished(file);
}

} // namespace bmp_files
