// Shared drawing helpers for Grovefire's picture generator: owned bitmaps, colours, a
// fixed-seed random generator, noise, and a supersampled canvas for sprites.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Bitmaps

struct BitmapDeleter {
    void operator()(BITMAP* bmp) const
    {
        if (bmp != nullptr) {
            destroy_bitmap(bmp);
        }
    }
};
using Bitmap = std::unique_ptr<BITMAP, BitmapDeleter>;

// ---------------------------------------------------------------------------------------------
// Colours

struct Rgb {
    int r;
    int g;
    int b;
};

// Allegro's mask colour: pixels of this colour are left out when a sprite is drawn.
constexpr Rgb kMask{255, 0, 255};

// Allegro colour value for c (clamped). Only kMask itself produces the mask colour: anything
// that would round to it is nudged off so that art never punches holes in a sprite.
int to_colour(Rgb c);
Rgb from_colour(int colour);
int mask_colour();
bool is_mask(int colour);

Rgb mix(Rgb a, Rgb b, float t);
Rgb scaled(Rgb c, float factor);
Rgb offset(Rgb c, int delta);

// ---------------------------------------------------------------------------------------------
// Raw pixel access on 32-bit memory bitmaps

inline int get_px(BITMAP* bmp, int x, int y)
{
    return static_cast<int>(reinterpret_cast<uint32_t*>(bmp->line[y])[x]);
}

inline void put_px(BITMAP* bmp, int x, int y, int colour)
{
    reinterpret_cast<uint32_t*>(bmp->line[y])[x] = static_cast<uint32_t>(colour);
}

Bitmap make_bitmap(int width, int height, Rgb fill = kMask);

// Blends c over the pixel at (x, y) with opacity alpha (clipped to the bitmap).
void blend_px(BITMAP* bmp, int x, int y, Rgb c, float alpha);

// Soft round glow or shadow: opacity alpha at the centre fading to nothing at radius.
void soft_disc(BITMAP* bmp, float cx, float cy, float radius, Rgb c, float alpha);

// Rectangle filled with a vertical gradient from top to bottom colour (inclusive corners).
void vertical_gradient(BITMAP* bmp, int x0, int y0, int x1, int y1, Rgb top, Rgb bottom);

// ---------------------------------------------------------------------------------------------
// Deterministic randomness and noise

// Small fixed-seed generator (splitmix64) so every run draws the same pictures.
class Rng {
  public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint32_t next();
    float uniform(float lo, float hi);
    int between(int lo, int hi); // inclusive
    bool chance(float p);

  private:
    uint64_t state_;
};

// Smooth value noise in 0..1 with lattice spacing 1.
float value_noise(float x, float y, uint32_t seed);
// Sum of octaves of value noise, normalised to 0..1.
float fractal_noise(float x, float y, int octaves, uint32_t seed);

float clamp01(float v);
float smoothstep(float edge0, float edge1, float v);

// ---------------------------------------------------------------------------------------------
// Supersampled canvas
//
// Sprites are drawn at several times their final size on a magenta bitmap and reduced
// afterwards, which gives smooth shapes while every pixel stays either opaque or mask.
// All coordinates given to a Canvas are in final pixels (a pixel's centre is at +0.5).

struct Point {
    float x;
    float y;
};

// Light of the whole game comes from the upper left.
struct Light {
    static constexpr float x = -0.48f;
    static constexpr float y = -0.62f;
    static constexpr float z = 0.62f;
};

class Canvas {
  public:
    Canvas(BITMAP* target, int scale, float origin_x = 0.0f, float origin_y = 0.0f);

    BITMAP* bitmap() const { return target_; }
    int scale() const { return scale_; }

    void disc(float x, float y, float r, Rgb c);
    void ellipse(float x, float y, float rx, float ry, Rgb c);
    void rect(float x0, float y0, float x1, float y1, Rgb c);
    void polygon(const std::vector<Point>& points, Rgb c);
    void triangle(Point a, Point b, Point c, Rgb colour);
    // Straight stroke of the given width with round ends.
    void stroke(Point a, Point b, float width, Rgb c);
    void polyline(const std::vector<Point>& points, float width, Rgb c);
    // Ellipse shaded as a dome under the game's light: dark, mid and light tones.
    void lit_ellipse(float x, float y, float rx, float ry, Rgb dark, Rgb mid, Rgb light);
    // Blends c over what is already drawn inside the ellipse (mask pixels are kept).
    void tint_ellipse(float x, float y, float rx, float ry, Rgb c, float alpha);

  private:
    int hx(float x) const;
    int hy(float y) const;
    int hr(float r) const;

    BITMAP* target_;
    int scale_;
    float origin_x_;
    float origin_y_;
};

// Reduces a supersampled drawing: a final pixel is opaque when at least half of its samples
// are drawn, and then takes the average of the drawn samples.
Bitmap downsample(BITMAP* big, int scale);

// Draws a width x height sprite through a canvas `scale` times larger.
Bitmap draw_supersampled(int width, int height, int scale,
                         const std::function<void(Canvas&)>& draw);

// Gives a sprite a one-pixel outline: every mask pixel touching a drawn pixel (left, right,
// above or below) takes colour c.
void outline_sprite(BITMAP* sprite, Rgb c);

// Draws sprite over dst with its top-left corner at (x, y), leaving mask pixels out.
void stamp_sprite(BITMAP* dst, BITMAP* sprite, int x, int y);

// ---------------------------------------------------------------------------------------------
// Output

// Writes pictures below the output root, creating folders as needed; throws
// std::runtime_error with a readable message when a file cannot be written.
class PictureWriter {
  public:
    explicit PictureWriter(std::filesystem::path root) : root_(std::move(root)) {}
    void save(const std::string& relative_path, BITMAP* bmp) const;
    int count() const { return count_; }

  private:
    std::filesystem::path root_;
    mutable int count_ = 0;
};
