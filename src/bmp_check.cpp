#include "bmp_check.h"

#include <cstdint>
#include <cstdio>
#include <memory>

// Allegro 4.4's BMP loader trusts the file: it sizes the bitmap from the header in int
// arithmetic, lets compressed runs write wherever they lead, and reads a palette offset as a
// count of bytes to skip. The check below walks the file the way the loader will, before the
// loader does, and refuses what would make it write outside its bitmap, read colours it never
// filled, or spend minutes on a few hundred bytes. A well-formed file passes untouched, and
// a file cut short in its uncompressed pixels still passes: the loader reads the missing rows
// as white, inside the bitmap.

namespace {

constexpr long WIN_HEADER_SIZE = 40; // BITMAPINFOHEADER
constexpr long OS2_HEADER_SIZE = 12; // BITMAPCOREHEADER
constexpr long FILE_HEADER_SIZE = 14;
constexpr long MASKS_SIZE = 12; // the red, green and blue masks of a BI_BITFIELDS file

enum compression { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3 };

struct file_closer {
    void operator()(FILE* file) const { std::fclose(file); }
};
using unique_file = std::unique_ptr<FILE, file_closer>;

uint32_t little_32(const unsigned char* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

uint16_t little_16(const unsigned char* bytes)
{
    return uint16_t(bytes[0] | bytes[1] << 8);
}

// What the loader takes from the two headers.
struct bmp_header {
    long info_size;    // 40 or 12
    long pixel_offset; // bfOffBits
    long width;        // biWidth, as the loader reads it (unsigned)
    long height;       // biHeight, as the loader reads it: never negative in a 64-bit long
    int bit_count;     // biBitCount
    long compression;  // biCompression; always BI_RGB in an OS/2 file
    long file_length;
};

// The bytes of a compressed stream, from where the loader starts reading them. Past the end
// of the file the loader's reads return EOF; `past_end` records that one was made.
struct stream_reader {
    FILE* file;
    bool past_end = false;

    int next()
    {
        const int byte = std::getc(file);
        if (byte == EOF)
            past_end = true;
        return byte;
    }
    void skip(long count)
    {
        while (count-- > 0 && !past_end)
            next();
    }
};

// Whether `count` pixels written from (`pos`, `line`) onward stay in that row of a
// width x height picture.
bool inside_row(long line, long pos, long count, long width, long height)
{
    return line >= 0 && line < height && pos >= 0 && pos + count <= width;
}

/*
 * check_runs: walks an RLE8 or RLE4 stream as Allegro's loader decodes it (rows from the
 * bottom, end of line, end of picture, a move right and up, absolute runs padded to a 16-bit
 * word), from the file's current position. Every run must stay inside its row, and the
 * stream must reach its end before the file does: at the end of the file the loader reads
 * each code as a run of 255 pixels, which always leaves the row. The loader also stops a row
 * once its position passes the width by two, and the picture once the row below the first
 * has been left; the walk stops where it does.
 */
bmp_verdict check_runs(FILE* file, long width, long height, bool four_bit)
{
    stream_reader stream{file};
    long line = height - 1;
    for (;;) {
        long pos = 0;
        bool end_of_line = false;
        while (!end_of_line) {
            const int count = stream.next();
            const int value = stream.next();
            if (stream.past_end)
                return BMP_RUN_PAST_END;
            if (count > 0) {
                if (!inside_row(line, pos, count, width, height))
                    return BMP_RUN_OUTSIDE;
                pos += count;
            } else if (value == 0) {
                end_of_line = true;
            } else if (value == 1) {
                return BMP_SAFE;
            } else if (value == 2) {
                const int right = stream.next();
                const int up = stream.next();
                if (stream.past_end)
                    return BMP_RUN_PAST_END;
                pos += right;
                line -= up;
            } else {
                if (!inside_row(line, pos, value, width, height))
                    return BMP_RUN_OUTSIDE;
                // RLE8 gives a byte a pixel, RLE4 reads 16-bit words of four pixels; both
                // end on a word boundary.
                const long bytes = four_bit ? 2L * ((value + 3) / 4) : value + (value & 1);
                stream.skip(bytes);
                if (stream.past_end)
                    return BMP_RUN_PAST_END;
                pos += value;
            }
            if (pos - 1 > width)
                end_of_line = true;
        }
        line--;
        if (line < 0)
            return BMP_SAFE;
    }
}

// Reads both headers as the loader does; false when the file ends inside them or is no BMP.
bool read_header(FILE* file, bmp_header* header)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return false;
    header->file_length = std::ftell(file);
    if (header->file_length < 0 || std::fseek(file, 0, SEEK_SET) != 0)
        return false;

    unsigned char bytes[FILE_HEADER_SIZE + WIN_HEADER_SIZE];
    if (std::fread(bytes, 1, FILE_HEADER_SIZE + 4, file) != FILE_HEADER_SIZE + 4)
        return false;
    if (bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    header->pixel_offset = little_32(bytes + 10);
    header->info_size = little_32(bytes + 14);
    unsigned char* info = bytes + FILE_HEADER_SIZE + 4;
    if (header->info_size == WIN_HEADER_SIZE) {
        if (std::fread(info, 1, WIN_HEADER_SIZE - 4, file) != WIN_HEADER_SIZE - 4)
            return false;
        header->width = little_32(info);
        header->height = little_32(info + 4);
        header->bit_count = little_16(info + 10);
        header->compression = little_32(info + 12);
        return true;
    }
    if (header->info_size == OS2_HEADER_SIZE) {
        if (std::fread(info, 1, OS2_HEADER_SIZE - 4, file) != OS2_HEADER_SIZE - 4)
            return false;
        header->width = little_16(info);
        header->height = little_16(info + 2);
        header->bit_count = little_16(info + 6);
        header->compression = BI_RGB;
        return true;
    }
    return false;
}

bool known_bit_count(int bit_count)
{
    switch (bit_count) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        return true;
    default:
        return false;
    }
}

// The bytes a pixel takes in a BI_BITFIELDS file whose masks the loader knows; 0 otherwise.
int bitfields_pixel_bytes(FILE* file)
{
    unsigned char masks[MASKS_SIZE];
    if (std::fread(masks, 1, MASKS_SIZE, file) != MASKS_SIZE)
        return 0;
    const uint32_t red = little_32(masks);
    const uint32_t blue = little_32(masks + 8);
    if (blue == 0x001f && (red == 0x7c00 || red == 0xf800))
        return 2;
    if (blue == 0x0000ff && red == 0xff0000)
        return 4;
    return 0;
}

} // namespace

/*
 * check_bmp_file: examines the picture file `path` and says whether Allegro's loader can
 * read it safely. Reads the file only; an unsafe verdict names the first fault met.
 */
bmp_verdict check_bmp_file(const char* path)
{
    unique_file file(std::fopen(path, "rb"));
    if (!file)
        return BMP_NOT_A_BMP;
    bmp_header header{};
    if (!read_header(file.get(), &header))
        return BMP_NOT_A_BMP;

    if (header.width <= 0 || header.height <= 0 || header.width > PICTURE_MAX_SIDE ||
        header.height > PICTURE_MAX_SIDE || header.width * header.height > PICTURE_MAX_PIXELS)
        return BMP_BAD_SIZE;
    if (header.compression > BI_BITFIELDS)
        return BMP_BAD_COMPRESSION;
    // The loader reads 8 bits per pixel for any count it does not know, and then reads no
    // pixels at all, so the picture takes its colours from a palette nobody filled.
    if (!known_bit_count(header.bit_count) ||
        (header.compression == BI_RLE8 && header.bit_count != 8) ||
        (header.compression == BI_RLE4 && header.bit_count != 4) ||
        (header.compression == BI_BITFIELDS && header.bit_count != 16 && header.bit_count != 32))
        return BMP_BAD_BIT_COUNT;

    const long headers_end = FILE_HEADER_SIZE + header.info_size;
    if (header.compression == BI_BITFIELDS) {
        // The masks follow the header and the pixels follow the masks, whatever the offset
        // says. A file that ends before the first pixel leaves the loader's pixel word unset.
        const int pixel_bytes = bitfields_pixel_bytes(file.get());
        if (pixel_bytes == 0)
            return BMP_BAD_COMPRESSION;
        if (header.file_length < headers_end + MASKS_SIZE + pixel_bytes)
            return BMP_PAST_END;
        return BMP_SAFE;
    }

    // Between the headers and the offset lies the palette; the loader reads it byte by
    // byte, so an offset past the end of the file would cost a read per missing byte.
    if (header.pixel_offset > header.file_length)
        return BMP_PAST_END;
    if (header.compression == BI_RGB)
        return BMP_SAFE; // the loader writes each row's own width of pixels, no more

    const long pixels_start = header.pixel_offset > headers_end ? header.pixel_offset : headers_end;
    if (std::fseek(file.get(), pixels_start, SEEK_SET) != 0)
        return BMP_PAST_END;
    return check_runs(file.get(), header.width, header.height, header.compression == BI_RLE4);
}
