// Shared drawing helpers for Grovefire's picture generator.
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace {

// Keeps a channel within 0..255 after arithmetic that can leave that range.
int clamp_channel(int v)
{
    return std::clamp(v, 0, 255);
}

// Mixes seed, x and y with multiplies, a rotate and xor-shifts; the same three inputs always give
// the same value, so the noise built on it repeats exactly for a given seed.
uint32_t hash2(int x, int y, uint32_t seed)
{
    uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

float lattice(int x, int y, uint32_t seed)
{
    // The low 24 bits divided by 2^24 give a value in [0, 1): 0x800000 gives 0.5.
    return static_cast<float>(hash2(x, y, seed) & 0xFFFFFFu) / static_cast<float>(0x1000000);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Colours

int to_colour(Rgb c)
{
    int r = clamp_channel(c.r);
    int g = clamp_channel(c.g);
    int b = clamp_channel(c.b);
    // Only an exact (255, 0, 255) request yields the mask colour; a colour that merely clamps onto
    // it, such as {300, -20, 260}, becomes (254, 0, 255) so it stays opaque.
    if (r == 255 && g == 0 && b == 255 && !(c.r == 255 && c.g == 0 && c.b == 255)) {
        r = 254;
    }
    return makecol(r, g, b);
}

// Channels of an Allegro colour.
Rgb from_colour(int colour)
{
    return {getr(colour), getg(colour), getb(colour)};
}

int mask_colour()
{
    return makecol(255, 0, 255);
}

bool is_mask(int colour)
{
    // Compares packed colours, so the test depends on both values coming from the same makecol
    // format.
    return colour == mask_colour();
}

Rgb mix(Rgb a, Rgb b, float t)
{
    // t is clamped and each channel rounded: halfway from 0 to 255 gives 128.
    t = clamp01(t);
    return {static_cast<int>(std::lround(a.r + (b.r - a.r) * t)),
            static_cast<int>(std::lround(a.g + (b.g - a.g) * t)),
            static_cast<int>(std::lround(a.b + (b.b - a.b) * t))};
}

Rgb scaled(Rgb c, float factor)
{
    // Each channel is rounded and clamped: {200, 100, 50} at 1.5 gives {255, 150, 75}.
    return {clamp_channel(static_cast<int>(std::lround(c.r * factor))),
            clamp_channel(static_cast<int>(std::lround(c.g * factor))),
            clamp_channel(static_cast<int>(std::lround(c.b * factor)))};
}

Rgb offset(Rgb c, int delta)
{
    return {clamp_channel(c.r + delta), clamp_channel(c.g + delta), clamp_channel(c.b + delta)};
}

// ---------------------------------------------------------------------------------------------
// Bitmaps and pixels

Bitmap make_bitmap(int width, int height, Rgb fill)
{
    Bitmap bmp(create_bitmap(width, height));
    // Throws when the bitmap cannot be made or its depth is not 32 bits, so callers never get a
    // null Bitmap.
    if (!bmp || bitmap_color_depth(bmp.get()) != 32) {
        throw std::runtime_error("cannot create a 32-bit bitmap of " + std::to_string(width) + "x" +
                                 std::to_string(height));
    }
    // The fill goes through to_colour, so only an exact mask request gives a see-through bitmap.
    clear_to_color(bmp.get(), to_colour(fill));
    return bmp;
}

void blend_px(BITMAP* bmp, int x, int y, Rgb c, float alpha)
{
    // Pixels outside the bitmap and alpha of 0 or less are skipped; mix clamps alpha above 1.
    if (x < 0 || y < 0 || x >= bmp->w || y >= bmp->h || alpha <= 0.0f) {
        return;
    }
    const Rgb under = from_colour(get_px(bmp, x, y));
    put_px(bmp, x, y, to_colour(mix(under, c, alpha)));
}

// Round glow or shadow fading from the centre.
void soft_disc(BITMAP* bmp, float cx, float cy, float radius, Rgb c, float alpha)
{
    const int x0 = static_cast<int>(std::floor(cx - radius));
    const int x1 = static_cast<int>(std::ceil(cx + radius));
    const int y0 = static_cast<int>(std::floor(cy - radius));
    const int y1 = static_cast<int>(std::ceil(cy + radius));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
            if (d < 1.0f) {
                // The fade is squared, so a pixel halfway to the rim gets a quarter of alpha, and
                // the rim itself gets none.
                const float fade = 1.0f - d;
                blend_px(bmp, x, y, c, alpha * fade * fade);
            }
        }
    }
}

// Vertical colour ramp over a rectangle.
void vertical_gradient(BITMAP* bmp, int x0, int y0, int x1, int y1, Rgb top, Rgb bottom)
{
    // span is at least 1, so a one-row gradient does not divide by zero; the first row is top and
    // the last is bottom.
    const int span = std::max(1, y1 - y0);
    for (int y = y0; y <= y1; ++y) {
        hline(bmp, x0, y, x1, to_colour(mix(top, bottom, static_cast<float>(y - y0) / span)));
    }
}

// ---------------------------------------------------------------------------------------------
// Randomness and noise

uint32_t Rng::next()
{
    // Advances a 64-bit state by a fixed step and mixes it; the result is bits 16 to 47 of the
    // mixed value, so a given starting state always yields the same sequence.
    state_ += 0x9E3779B97F4A7C15ull;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
}

float Rng::uniform(float lo, float hi)
{
    // 24 random bits scaled into [lo, hi); hi itself is never returned.
    return lo + (hi - lo) * (static_cast<float>(next() & 0xFFFFFFu) / 16777216.0f);
}

int Rng::between(int lo, int hi)
{
    // Both ends are inclusive: between(1, 6) takes next() % 6 and adds 1.
    return lo + static_cast<int>(next() % static_cast<uint32_t>(hi - lo + 1));
}

bool Rng::chance(float p)
{
    return uniform(0.0f, 1.0f) < p;
}

float clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

float smoothstep(float edge0, float edge1, float v)
{
    const float t = clamp01((v - edge0) / (edge1 - edge0));
    // For example, a value halfway between the edges gives 0.5, and values outside them give 0 or
    // 1.
    return t * t * (3.0f - 2.0f * t);
}

// Lattice values blended with smoothstep weights.
float value_noise(float x, float y, uint32_t seed)
{
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int xi = static_cast<int>(fx);
    const int yi = static_cast<int>(fy);
    float tx = x - fx;
    float ty = y - fy;
    // The same smoothing curve as smoothstep, applied to the fractional parts, so the noise has no
    // visible creases at lattice lines.
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    const float top =
        lattice(xi, yi, seed) + (lattice(xi + 1, yi, seed) - lattice(xi, yi, seed)) * tx;
    const float bottom = lattice(xi, yi + 1, seed) +
                         (lattice(xi + 1, yi + 1, seed) - lattice(xi, yi + 1, seed)) * tx;
    // At whole-number coordinates the result is exactly that lattice value, in [0, 1).
    return top + (bottom - top) * ty;
}

// Octaves of value noise at doubling frequency and halving weight.
float fractal_noise(float x, float y, int octaves, uint32_t seed)
{
    float sum = 0.0f;
    float weight = 0.0f;
    float amplitude = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        // Each octave uses a seed 101 higher, and the frequency grows by 2.03 rather than 2.
        sum += value_noise(x, y, seed + static_cast<uint32_t>(i) * 101u) * amplitude;
        weight += amplitude;
        amplitude *= 0.5f;
        x *= 2.03f;
        y *= 2.03f;
    }
    // Dividing by the sum of weights keeps the result in the range of one octave: three octaves
    // weigh 1 + 0.5 + 0.25 = 1.75.
    return sum / weight;
}

// ---------------------------------------------------------------------------------------------
// Supersampled canvas

Canvas::Canvas(BITMAP* target, int scale, float origin_x, float origin_y)
    : target_(target), scale_(scale), origin_x_(origin_x), origin_y_(origin_y)
{
}

int Canvas::hx(float x) const
{
    // Canvas coordinates are shifted by the origin, then multiplied by the scale to give target
    // pixels, rounded.
    return static_cast<int>(std::lround((x + origin_x_) * scale_));
}

int Canvas::hy(float y) const
{
    return static_cast<int>(std::lround((y + origin_y_) * scale_));
}

int Canvas::hr(float r) const
{
    // Radii are scaled the same way, and a negative radius gives 0.
    return std::max(0, static_cast<int>(std::lround(r * scale_)));
}

// Filled circle.
void Canvas::disc(float x, float y, float r, Rgb c)
{
    circlefill(target_, hx(x), hy(y), hr(r), to_colour(c));
}

// Filled axis-aligned ellipse.
void Canvas::ellipse(float x, float y, float rx, float ry, Rgb c)
{
    ellipsefill(target_, hx(x), hy(y), hr(rx), hr(ry), to_colour(c));
}

// Filled rectangle from (x0, y0) to (x1, y1), edges in final pixels.
void Canvas::rect(float x0, float y0, float x1, float y1, Rgb c)
{
    // The second corner is exclusive, so rects that touch share no pixels: at scale 1, rect(694,
    // 74, 770, 298) fills x 694 to 769 and y 74 to 297.
    rectfill(target_, hx(x0), hy(y0), hx(x1) - 1, hy(y1) - 1, to_colour(c));
}

// Filled polygon.
void Canvas::polygon(const std::vector<Point>& points, Rgb c)
{
    // Allegro's polygon takes a flat array of alternating x and y values.
    std::vector<int> coords;
    coords.reserve(points.size() * 2);
    for (const Point& p : points) {
        coords.push_back(hx(p.x));
        coords.push_back(hy(p.y));
    }
    ::polygon(target_, static_cast<int>(points.size()), coords.data(), to_colour(c));
}

// Filled triangle.
void Canvas::triangle(Point a, Point b, Point c, Rgb colour)
{
    ::triangle(target_, hx(a.x), hy(a.y), hx(b.x), hy(b.y), hx(c.x), hy(c.y), to_colour(colour));
}

// Thick straight stroke with round caps.
void Canvas::stroke(Point a, Point b, float width, Rgb c)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float len = std::hypot(dx, dy);
    const float half = width * 0.5f;
    // The quad is skipped for a near-zero length, where the normal cannot be found; the two discs
    // then still draw a dot.
    if (len > 0.001f) {
        // Unit normal times half the width, so the quad's long sides lie width / 2 on either side
        // of the line.
        const float nx = -dy / len * half;
        const float ny = dx / len * half;
        polygon({{a.x + nx, a.y + ny},
                 {b.x + nx, b.y + ny},
                 {b.x - nx, b.y - ny},
                 {a.x - nx, a.y - ny}},
                c);
    }
    disc(a.x, a.y, half, c);
    disc(b.x, b.y, half, c);
}

// Chain of thick strokes.
void Canvas::polyline(const std::vector<Point>& points, float width, Rgb c)
{
    // Consecutive strokes share their end points, and the round caps fill the joints.
    for (size_t i = 1; i < points.size(); ++i) {
        stroke(points[i - 1], points[i], width, c);
    }
}

// Ellipse lit as a dome from the upper left.
void Canvas::lit_ellipse(float x, float y, float rx, float ry, Rgb dark, Rgb mid, Rgb light)
{
    // The light vector is normalised so the dot product below stays within -1 to 1 before
    // clamping.
    const float len = std::sqrt(Light::x * Light::x + Light::y * Light::y + Light::z * Light::z);
    const float lx = Light::x / len;
    const float ly = Light::y / len;
    const float lz = Light::z / len;
    // The pixel box is padded by one pixel and clipped to the target; pixels outside the ellipse
    // are skipped below.
    const int x0 = std::max(0, hx(x - rx) - 1);
    const int x1 = std::min(target_->w - 1, hx(x + rx) + 1);
    const int y0 = std::max(0, hy(y - ry) - 1);
    const int y1 = std::min(target_->h - 1, hy(y + ry) + 1);
    for (int j = y0; j <= y1; ++j) {
        for (int i = x0; i <= x1; ++i) {
            // Each pixel centre is mapped back to canvas coordinates and divided by the radii,
            // giving u and v within -1 to 1 inside the ellipse.
            const float u = ((i + 0.5f) / scale_ - origin_x_ - x) / rx;
            const float v = ((j + 0.5f) / scale_ - origin_y_ - y) / ry;
            const float d2 = u * u + v * v;
            if (d2 > 1.0f) {
                continue;
            }
            // (u, v, nz) is the normal of a unit dome; lighting below 0.5 blends dark to mid, and
            // above it blends mid to light.
            const float nz = std::sqrt(1.0f - d2);
            const float lit = clamp01(u * lx + v * ly + nz * lz);
            const Rgb c =
                lit < 0.5f ? mix(dark, mid, lit * 2.0f) : mix(mid, light, lit * 2.0f - 1.0f);
            put_px(target_, i, j, to_colour(c));
        }
    }
}

// Translucent colour wash inside an ellipse.
void Canvas::tint_ellipse(float x, float y, float rx, float ry, Rgb c, float alpha)
{
    const int x0 = std::max(0, hx(x - rx));
    const int x1 = std::min(target_->w - 1, hx(x + rx));
    const int y0 = std::max(0, hy(y - ry));
    const int y1 = std::min(target_->h - 1, hy(y + ry));
    for (int j = y0; j <= y1; ++j) {
        for (int i = x0; i <= x1; ++i) {
            const float u = ((i + 0.5f) / scale_ - origin_x_ - x) / rx;
            const float v = ((j + 0.5f) / scale_ - origin_y_ - y) / ry;
            // Mask pixels are left alone, so a tint never makes transparent areas visible.
            if (u * u + v * v <= 1.0f && !is_mask(get_px(target_, i, j))) {
                blend_px(target_, i, j, c, alpha);
            }
        }
    }
}

// Coverage-aware reduction of a supersampled drawing.
Bitmap downsample(BITMAP* big, int scale)
{
    // Integer division drops any leftover rows and columns of the big bitmap.
    const int w = big->w / scale;
    const int h = big->h / scale;
    Bitmap small = make_bitmap(w, h);
    const int samples = scale * scale;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int count = 0;
            int r = 0;
            int g = 0;
            int b = 0;
            for (int j = 0; j < scale; ++j) {
                for (int i = 0; i < scale; ++i) {
                    const int c = get_px(big, x * scale + i, y * scale + j);
                    if (!is_mask(c)) {
                        ++count;
                        r += getr(c);
                        g += getg(c);
                        b += getb(c);
                    }
                }
            }
            // A pixel is kept only when at least half its samples are not mask, and it averages
            // only those: at scale 3 that needs 5 of 9 samples. Otherwise it keeps make_bitmap's
            // fill.
            if (count * 2 >= samples) {
                put_px(small.get(), x, y, to_colour({r / count, g / count, b / count}));
            }
        }
    }
    return small;
}

Bitmap draw_supersampled(int width, int height, int scale, const std::function<void(Canvas&)>& draw)
{
    // The callback draws in unscaled coordinates; the canvas scales them up, and the result is
    // reduced back to width x height.
    Bitmap big = make_bitmap(width * scale, height * scale);
    Canvas canvas(big.get(), scale);
    draw(canvas);
    return downsample(big.get(), scale);
}

// One-pixel silhouette outline around a sprite.
void outline_sprite(BITMAP* sprite, Rgb c)
{
    const int w = sprite->w;
    const int h = sprite->h;
    // Edge pixels are collected first and painted afterward, so new outline pixels do not count as
    // neighbours while scanning.
    std::vector<bool> edge(static_cast<size_t>(w * h), false);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!is_mask(get_px(sprite, x, y))) {
                continue;
            }
            // Only mask pixels that share a side with an opaque pixel become outline; diagonal
            // neighbours do not count.
            const bool touches = (x > 0 && !is_mask(get_px(sprite, x - 1, y))) ||
                                 (x + 1 < w && !is_mask(get_px(sprite, x + 1, y))) ||
                                 (y > 0 && !is_mask(get_px(sprite, x, y - 1))) ||
                                 (y + 1 < h && !is_mask(get_px(sprite, x, y + 1)));
            edge[static_cast<size_t>(y * w + x)] = touches;
        }
    }
    const int colour = to_colour(c);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (edge[static_cast<size_t>(y * w + x)]) {
                put_px(sprite, x, y, colour);
            }
        }
    }
}

// Masked copy of a whole sprite.
void stamp_sprite(BITMAP* dst, BITMAP* sprite, int x, int y)
{
    // Uses Allegro's masked copy, so mask pixels leave dst unchanged.
    masked_blit(sprite, dst, 0, 0, x, y, sprite->w, sprite->h);
}

// ---------------------------------------------------------------------------------------------
// Output

void PictureWriter::save(const std::string& relative_path, BITMAP* bmp) const
{
    const std::filesystem::path path = root_ / relative_path;
    std::error_code error;
    // Missing folders under root_ are created first, and a failure throws with the system's
    // message.
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
        throw std::runtime_error("cannot create folder " + path.parent_path().string() + ": " +
                                 error.message());
    }
    if (save_bmp(path.string().c_str(), bmp, nullptr) != 0) {
        throw std::runtime_error("cannot write " + path.string());
    }
    // The count grows only after a successful write, since each failure throws before reaching it.
    ++count_;
}
