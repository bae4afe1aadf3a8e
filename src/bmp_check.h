// The check a picture file passes before Allegro's BMP loader reads it.
#pragma once

// What the check found. Only BMP_SAFE files are handed to the loader; every
// other verdict makes the picture count as missing.
enum bmp_verdict {
    // The loader reads it and writes only inside its bitmap.
    BMP_SAFE,
    // No such file, a short header, no "BM", or a header of neither 40 nor 12 bytes.
    BMP_NOT_A_BMP,
    // A width or height of 0, or a picture past the size bound below.
    BMP_BAD_SIZE,
    // Bits per pixel the loader cannot decode, or other than the compression's own.
    BMP_BAD_BIT_COUNT,
    // A compression, or a set of colour masks, that the loader does not read.
    BMP_BAD_COMPRESSION,
    // A palette or pixel offset past the end of the file, or a colour-mask picture that ends
    // before its first pixel.
    BMP_PAST_END,
    // A run of a compressed picture that leaves its row or the picture.
    BMP_RUN_OUTSIDE,
    // A compressed picture whose stream goes on past the end of the file.
    BMP_RUN_PAST_END,
};

// The largest picture the game accepts: no side past 16384 pixels and no more
// than 16,777,216 pixels in all (4096 x 4096, or 8192 x 2048). At 32 bits per
// pixel such a bitmap takes 64 MiB, far below the 2 GiB at which Allegro's
// byte count for a bitmap (and so the object map and the scratch map, which
// take the background's size) would wrap.
constexpr long PICTURE_MAX_SIDE = 16384;
constexpr long PICTURE_MAX_PIXELS = 4096L * 4096L;

bmp_verdict check_bmp_file(const char* path);
