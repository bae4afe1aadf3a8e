// Level 1, "the Old Grove": background.bmp (what the player sees) and collision.bmp (walls,
// open ground and forest markers). Both come from one layout, so every obstacle in the
// scenery is wall in the collision picture pixel for pixel, and nothing else is.
//
// The ranger starts in the east beside his jeep. The lookout tower (the goal) stands in the
// middle of the map inside a ring of trees that the game grows around a forest marker; the
// ring cannot be walked through. The trail leads north around the ring, past the pond and
// down to the missile depot in the west, from where missiles reach the ring and burn it.
#include "pictures.h"
#include "props.h"
#include "scenery.h"
#include "text.h"
#include "ui.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <stdexcept>
#include <string>

namespace {

constexpr int kMapWidth = 1800;
constexpr int kMapHeight = 900;

// Where the ranger's feet are when the level starts.
constexpr int kStartX = 1550;
constexpr int kStartY = 600;
// The goal (open rectangle 1100 < x < 1200, 440 < y < 710) and the missile zone
// (170 < x < 510, 490 < y < 813), as inclusive pixel rectangles.
constexpr Rect kGoalZone{1101, 441, 1199, 709};
constexpr Rect kMissileZone{171, 491, 509, 812};

// Forest markers: the game grows a ring of trees of this radius around each one.
constexpr int kRingRadius = 200;
struct Marker {
    int x;
    int y;
};
constexpr Marker kForestMarkers[] = {
    {280, 210},  // the old grove in the north-west, a closed glade
    {1150, 575}, // the ring around the lookout tower
};

// Collision picture colours.
constexpr Rgb kWallColour{254, 254, 254};
constexpr Rgb kOpenColour{0, 0, 0};
constexpr Rgb kMarkerColour{125, 125, 125};
// Cleared ground around the start: nothing to every rule of the game, like open ground, but
// not black, so the random row of trees never takes root on the ranger's feet.
constexpr Rgb kClearedColour{0, 0, 1};
constexpr int kClearingRadius = 40;

// Playability margins checked after drawing: walls keep this far from the ring of trees, and
// a disc of twice the player's size (radius 10) must get from the start to the depot.
constexpr int kRingClearance = 40;
constexpr int kRouteRadius = 30;
constexpr int kRouteTreeBand = 45;
constexpr int kPlayerStep = 10;

enum class Material : uint8_t { Open, Rock, Water, Prop };

// Natural obstacle: an irregular blob of rock or water.
struct Blob {
    float x;
    float y;
    float rx;
    float ry;
    uint32_t seed;
    Material material;
};

constexpr Blob kBlobs[] = {
    {760.0f, 125.0f, 115.0f, 62.0f, 11u, Material::Water}, // the pond north of the trail
    {1640.0f, 170.0f, 100.0f, 78.0f, 12u, Material::Rock}, // north-east outcrop
    {1520.0f, 262.0f, 17.0f, 14.0f, 13u, Material::Rock},
    {1745.0f, 290.0f, 14.0f, 12.0f, 14u, Material::Rock},
    {1090.0f, 115.0f, 38.0f, 32.0f, 15u, Material::Rock}, // boulders above the ring
    {1165.0f, 84.0f, 26.0f, 22.0f, 16u, Material::Rock},
    {1036.0f, 162.0f, 18.0f, 15.0f, 17u, Material::Rock},
    {1470.0f, 815.0f, 30.0f, 26.0f, 18u, Material::Rock}, // boulders south-east
    {1520.0f, 846.0f, 20.0f, 17.0f, 19u, Material::Rock},
    {1425.0f, 852.0f, 16.0f, 14.0f, 20u, Material::Rock},
    {640.0f, 860.0f, 15.0f, 12.0f, 21u, Material::Rock}, // stones in the southern meadow
    {905.0f, 868.0f, 12.0f, 10.0f, 22u, Material::Rock},
};

// A solid prop stamped at (x, y).
struct Prop {
    Bitmap sprite;
    int x;
    int y;
};

// The jeep at the start, the crates and fence of the depot, and a fallen log.
std::vector<Prop> make_props()
{
    std::vector<Prop> props;
    props.push_back({make_jeep(), 1632, 556});
    props.push_back({make_crate_stack(), 64, 560});
    props.push_back({make_fence_north_south(352), 148, 486});
    props.push_back({make_fence_east_west(340), 148, 826});
    props.push_back({make_fallen_log(104, 62, {12.0f, 14.0f}, {90.0f, 48.0f}), 516, 52});
    return props;
}

// Trails are ground only: the ranger's trail from the jeep to the depot, and the old road
// from the depot to the tower that the ring has cut.
struct Trail {
    std::vector<Point> points;
    float half_width;
    float strength;
};

// The trails of the level, the ranger's own first.
const std::vector<Trail>& trails()
{
    static const std::vector<Trail> kTrails = {
        {{{1560, 640},
          {1545, 590},
          {1500, 515},
          {1440, 410},
          {1370, 320},
          {1260, 280},
          {1120, 262},
          {980, 252},
          {870, 232},
          {770, 226},
          {670, 246},
          {600, 300},
          {560, 400},
          {540, 500},
          {500, 570},
          {420, 630}},
         17.0f,
         1.0f},
        {{{430, 690}, {600, 688}, {760, 660}, {900, 628}, {1010, 612}, {1100, 640}, {1150, 690}},
         12.0f,
         0.55f},
        // Tyre tracks of the jeep, coming up from the south-east.
        {{{1730, 900}, {1712, 800}, {1680, 720}, {1646, 650}}, 2.5f, 0.5f},
        {{{1762, 900}, {1744, 800}, {1712, 720}, {1674, 650}}, 2.5f, 0.5f},
    };
    return kTrails;
}

// ---------------------------------------------------------------------------------------------
// Layout maps

struct Layout {
    std::vector<Material> material; // what each map pixel is
    std::vector<float> inside;      // rock and water: distance to the open ground
    std::vector<float> to_water;    // open ground: distance to the pond
    std::vector<float> trail;       // 0..1 how much of a trail covers the pixel
    std::vector<Prop> props;

    size_t at(int x, int y) const { return static_cast<size_t>(y) * kMapWidth + x; }
    Material material_at(int x, int y) const { return material[at(x, y)]; }
    bool solid(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < kMapWidth && y < kMapHeight &&
               material_at(x, y) != Material::Open;
    }
};

// Outline of a blob: an ellipse wobbled by a few seeded harmonics.
std::vector<Point> blob_outline(const Blob& b)
{
    constexpr int kPoints = 72;
    Rng rng(b.seed);
    const float a2 = rng.uniform(0.05f, 0.11f), p2 = rng.uniform(0.0f, 6.28f);
    const float a3 = rng.uniform(0.04f, 0.09f), p3 = rng.uniform(0.0f, 6.28f);
    const float a5 = rng.uniform(0.02f, 0.05f), p5 = rng.uniform(0.0f, 6.28f);
    std::vector<Point> points;
    for (int i = 0; i < kPoints; ++i) {
        const float t = i * 6.2831853f / kPoints;
        const float k = 1.0f + a2 * std::sin(2 * t + p2) + a3 * std::sin(3 * t + p3) +
                        a5 * std::sin(5 * t + p5);
        points.push_back({b.x + std::cos(t) * b.rx * k, b.y + std::sin(t) * b.ry * k});
    }
    return points;
}

// Two-pass chamfer distance (3-4) from every pixel where inside is true to the nearest pixel
// where it is false; 0 outside.
std::vector<float> chamfer_distance(const std::vector<bool>& inside)
{
    constexpr int kFar = 1 << 28;
    std::vector<int> d(inside.size());
    for (size_t i = 0; i < inside.size(); ++i) {
        d[i] = inside[i] ? kFar : 0;
    }
    auto idx = [](int x, int y) { return static_cast<size_t>(y) * kMapWidth + x; };
    for (int y = 0; y < kMapHeight; ++y) {
        for (int x = 0; x < kMapWidth; ++x) {
            int& v = d[idx(x, y)];
            if (v == 0) {
                continue;
            }
            if (x > 0)
                v = std::min(v, d[idx(x - 1, y)] + 3);
            if (y > 0)
                v = std::min(v, d[idx(x, y - 1)] + 3);
            if (x > 0 && y > 0)
                v = std::min(v, d[idx(x - 1, y - 1)] + 4);
            if (x + 1 < kMapWidth && y > 0)
                v = std::min(v, d[idx(x + 1, y - 1)] + 4);
        }
    }
    for (int y = kMapHeight - 1; y >= 0; --y) {
        for (int x = kMapWidth - 1; x >= 0; --x) {
            int& v = d[idx(x, y)];
            if (v == 0) {
                continue;
            }
            if (x + 1 < kMapWidth)
                v = std::min(v, d[idx(x + 1, y)] + 3);
            if (y + 1 < kMapHeight)
                v = std::min(v, d[idx(x, y + 1)] + 3);
            if (x + 1 < kMapWidth && y + 1 < kMapHeight)
                v = std::min(v, d[idx(x + 1, y + 1)] + 4);
            if (x > 0 && y + 1 < kMapHeight)
                v = std::min(v, d[idx(x - 1, y + 1)] + 4);
        }
    }
    std::vector<float> out(d.size());
    for (size_t i = 0; i < d.size(); ++i) {
        out[i] = static_cast<float>(std::min(d[i], kFar / 2)) / 3.0f;
    }
    return out;
}

// How much trail covers each pixel: the trails, then the trodden ground at the start.
std::vector<float> trail_cover()
{
    std::vector<float> cover(static_cast<size_t>(kMapWidth) * kMapHeight, 0.0f);
    for (const Trail& trail : trails()) {
        add_trail_cover(cover, kMapWidth, kMapHeight, trail.points, trail.half_width,
                        trail.strength);
    }
    // The trodden ground where the ranger parked.
    constexpr float kClearingX = 1590.0f, kClearingY = 612.0f;
    constexpr float kClearingRx = 78.0f, kClearingRy = 50.0f;
    for (int y = 540; y < 680; ++y) {
        for (int x = 1490; x < 1690; ++x) {
            const float d =
                std::hypot((x - kClearingX) / kClearingRx, (y - kClearingY) / kClearingRy);
            const float ragged = (fractal_noise(x / 14.0f, y / 14.0f, 3, 78u) - 0.5f) * 0.5f;
            float& slot = cover[static_cast<size_t>(y) * kMapWidth + x];
            slot = std::max(slot, 0.6f * (1.0f - smoothstep(0.6f, 1.0f, d + ragged)));
        }
    }
    return cover;
}

// Rasterises the obstacles and props into the layout maps, with their distance fields.
Layout build_layout()
{
    Layout layout;
    const size_t size = static_cast<size_t>(kMapWidth) * kMapHeight;
    layout.material.assign(size, Material::Open);

    // Blobs are filled with Allegro's polygon on an index bitmap, then read back.
    Bitmap index = make_bitmap(kMapWidth, kMapHeight, {0, 0, 0});
    const int blob_count = static_cast<int>(std::size(kBlobs));
    for (int i = 0; i < blob_count; ++i) {
        Canvas canvas(index.get(), 1);
        canvas.polygon(blob_outline(kBlobs[i]), {0, 0, i + 1});
    }
    for (int y = 0; y < kMapHeight; ++y) {
        for (int x = 0; x < kMapWidth; ++x) {
            const int id = getb(get_px(index.get(), x, y));
            if (id > 0) {
                layout.material[layout.at(x, y)] = kBlobs[id - 1].material;
            }
        }
    }

    layout.props = make_props();
    for (const Prop& prop : layout.props) {
        for (int y = 0; y < prop.sprite->h; ++y) {
            for (int x = 0; x < prop.sprite->w; ++x) {
                if (!is_mask(get_px(prop.sprite.get(), x, y))) {
                    layout.material[layout.at(prop.x + x, prop.y + y)] = Material::Prop;
                }
            }
        }
    }

    std::vector<bool> natural(size);
    std::vector<bool> dry(size);
    for (size_t i = 0; i < size; ++i) {
        natural[i] = layout.material[i] == Material::Rock || layout.material[i] == Material::Water;
        dry[i] = layout.material[i] != Material::Water;
    }
    layout.inside = chamfer_distance(natural);
    layout.to_water = chamfer_distance(dry);
    layout.trail = trail_cover();
    return layout;
}

// ---------------------------------------------------------------------------------------------
// Background painting

float ring_distance(int x, int y, const Marker& m)
{
    return std::fabs(std::hypot(static_cast<float>(x - m.x), static_cast<float>(y - m.y)) -
                     kRingRadius);
}

// True inside one of the rings of trees.
bool inside_glade(int x, int y)
{
    for (const Marker& m : kForestMarkers) {
        if (std::hypot(static_cast<float>(x - m.x), static_cast<float>(y - m.y)) < kRingRadius) {
            return true;
        }
    }
    return false;
}

// Open ground: meadow, forest floor under the rings, trails, the depot yard, shore and
// shadows cast by the obstacles.
Rgb ground_colour(const Layout& layout, int x, int y)
{
    constexpr Rgb kLitter{62, 58, 34};
    constexpr Rgb kMoss{70, 96, 44};
    constexpr Rgb kYard{98, 88, 68};
    constexpr Rgb kMud{84, 74, 50};
    Rgb c = grass_colour(x, y, 5u);

    if (inside_glade(x, y)) {
        c = mix(c, kMoss, 0.35f);
    }
    float ring = 1.0f;
    for (const Marker& m : kForestMarkers) {
        ring = std::min(ring, ring_distance(x, y, m) / 40.0f);
    }
    if (ring < 1.0f) {
        const float litter = fractal_noise(x / 7.0f, y / 7.0f, 2, 41u);
        c = mix(c, offset(kLitter, static_cast<int>((litter - 0.5f) * 30.0f)),
                (1.0f - smoothstep(0.35f, 1.0f, ring)) * 0.85f);
    }

    const float trail = layout.trail[layout.at(x, y)];
    if (trail > 0.0f) {
        c = mix(c, trail_dirt(x, y), trail);
    }

    if (kMissileZone.contains(x, y)) {
        const float gravel = value_noise(x / 1.6f, y / 1.6f, 61u);
        const float stain = fractal_noise(x / 40.0f, y / 40.0f, 3, 62u);
        c = offset(scaled(kYard, 0.85f + 0.3f * stain), static_cast<int>((gravel - 0.5f) * 26.0f));
    }

    const float shore = layout.to_water[layout.at(x, y)];
    if (shore > 0.0f && shore < 12.0f) {
        c = mix(c, kMud, (1.0f - shore / 12.0f) * 0.8f);
    }

    // Obstacles cast a soft shadow down and to the right.
    int shade = 0;
    for (int k = 2; k <= 8; k += 2) {
        shade += layout.solid(x - k, y - k - 1) ? 1 : 0;
    }
    if (shade > 0) {
        c = scaled(c, 1.0f - 0.09f * shade);
    }
    return c;
}

// Rock lit from the upper left, using the distance to its edge as height; dark rim, moss.
Rgb rock_colour(const Layout& layout, int x, int y)
{
    constexpr Rgb kStone{118, 114, 104};
    auto height = [&layout](int px, int py) {
        px = std::clamp(px, 0, kMapWidth - 1);
        py = std::clamp(py, 0, kMapHeight - 1);
        return std::pow(layout.inside[layout.at(px, py)], 0.7f) * 2.2f;
    };
    const float d = layout.inside[layout.at(x, y)];
    if (d <= 1.4f) {
        return {40, 38, 36};
    }
    const float gx = (height(x + 1, y) - height(x - 1, y)) * 0.5f;
    const float gy = (height(x, y + 1) - height(x, y - 1)) * 0.5f;
    const float len = std::sqrt(gx * gx + gy * gy + 1.0f);
    const float lit = (-gx * Light::x - gy * Light::y + Light::z) / len;
    const float grain = fractal_noise(x / 5.0f, y / 5.0f, 3, 71u);
    Rgb c = scaled(kStone, 0.45f + 0.75f * clamp01(lit) + (grain - 0.5f) * 0.25f);
    const float crack = std::fabs(fractal_noise(x / 18.0f, y / 18.0f, 3, 72u) - 0.5f);
    if (crack < 0.018f && d > 4.0f) {
        c = scaled(c, 0.6f);
    }
    const float moss = fractal_noise(x / 14.0f, y / 14.0f, 3, 73u);
    if (moss > 0.62f && d > 5.0f) {
        c = mix(c, {68, 92, 46}, (moss - 0.62f) * 3.0f);
    }
    return c;
}

// Pond water: shallow green at the bank to deep blue, with soft ripples.
Rgb water_colour(const Layout& layout, int x, int y)
{
    const float d = layout.inside[layout.at(x, y)];
    if (d <= 1.4f) {
        return {50, 46, 30};
    }
    const float depth = smoothstep(1.0f, 30.0f, d);
    Rgb c = mix({70, 110, 96}, {28, 56, 78}, depth);
    const float ripple = std::sin(x * 0.09f + fractal_noise(x / 30.0f, y / 12.0f, 3, 81u) * 9.0f);
    if (ripple > 0.93f && d > 5.0f) {
        c = offset(c, 22);
    }
    return offset(c, static_cast<int>((value_noise(x / 3.0f, y / 3.0f, 82u) - 0.5f) * 8.0f));
}

// Diagonal warning stripes around the depot yard, worn where the ground is scuffed.
void paint_depot_markings(BITMAP* bg)
{
    constexpr Rgb kPaint{176, 146, 58};
    constexpr Rgb kPaintDark{46, 42, 34};
    constexpr int kBand = 10;
    const Rect& z = kMissileZone;
    for (int y = z.y0; y <= z.y1; ++y) {
        for (int x = z.x0; x <= z.x1; ++x) {
            if (z.inset(x, y) >= kBand) {
                continue;
            }
            const float wear = fractal_noise(x / 6.0f, y / 6.0f, 2, 91u);
            const Rgb paint = ((x + y) / 12) % 2 == 0 ? kPaint : kPaintDark;
            blend_px(bg, x, y, paint, wear > 0.7f ? 0.25f : 0.85f);
        }
    }
    // Stencilled lettering and a missile outline painted on the ground.
    Bitmap stencil = make_bitmap(z.width(), z.height());
    TextStyle style;
    style.scale = 3;
    style.fill = kPaint;
    draw_text(stencil.get(), "DEPOT", z.width() / 2, 40, style, Align::Centre);
    style.scale = 2;
    draw_text(stencil.get(), "MISSILES", z.width() / 2, z.height() - 56, style, Align::Centre);
    Canvas canvas(stencil.get(), 1);
    const float cx = z.width() / 2.0f;
    const float cy = z.height() / 2.0f;
    canvas.polygon({{cx - 14, cy - 50},
                    {cx, cy - 80},
                    {cx + 14, cy - 50},
                    {cx + 14, cy + 40},
                    {cx + 34, cy + 70},
                    {cx - 34, cy + 70},
                    {cx - 14, cy + 40}},
                   kPaint);
    canvas.polygon({{cx - 8, cy - 46},
                    {cx, cy - 64},
                    {cx + 8, cy - 46},
                    {cx + 8, cy + 44},
                    {cx + 18, cy + 62},
                    {cx - 18, cy + 62},
                    {cx - 8, cy + 44}},
                   kMask);
    for (int y = 0; y < stencil->h; ++y) {
        for (int x = 0; x < stencil->w; ++x) {
            if (!is_mask(get_px(stencil.get(), x, y))) {
                const float wear = fractal_noise((x + z.x0) / 5.0f, (y + z.y0) / 5.0f, 2, 92u);
                blend_px(bg, x + z.x0, y + z.y0, kPaint, wear > 0.68f ? 0.2f : 0.7f);
            }
        }
    }
}

// White-washed stones marking the edge of the tower yard, and the tower itself.
void paint_goal(BITMAP* bg)
{
    const Rect& z = kGoalZone;
    const int cx = z.centre_x();
    for (int y = z.y0; y <= z.y1; ++y) {
        for (int x = z.x0; x <= z.x1; ++x) {
            const float dx = (x - cx) / 52.0f;
            const float dy = (y - (z.y1 - 12)) / 20.0f;
            if (dx * dx + dy * dy < 1.0f) {
                blend_px(bg, x, y, {110, 92, 62}, 0.7f);
            }
        }
    }
    auto stone = [bg](int x, int y) {
        circlefill(bg, x + 1, y + 1, 3, to_colour({40, 44, 30}));
        circlefill(bg, x, y, 3, to_colour({176, 172, 158}));
        putpixel(bg, x - 1, y - 1, to_colour({214, 210, 196}));
    };
    for (int x = z.x0 + 3; x <= z.x1 - 3; x += 12) {
        stone(x, z.y0 + 3);
        stone(x, z.y1 - 3);
    }
    for (int y = z.y0 + 15; y <= z.y1 - 15; y += 12) {
        stone(z.x0 + 3, y);
        stone(z.x1 - 3, y);
    }
    const Bitmap tower = make_tower_picture();
    stamp_sprite(bg, tower.get(), cx - static_cast<int>(kTowerSpot.x),
                 z.y1 - 10 - static_cast<int>(kTowerSpot.y));
}

// Reeds along the bank and lily pads on the pond, each kept to its own side of the shore.
void paint_pond_life(BITMAP* bg, const Layout& layout)
{
    Rng rng(303u);
    for (int i = 0; i < 900; ++i) {
        const int x = rng.between(600, 920);
        const int y = rng.between(40, 220);
        const float shore = layout.to_water[layout.at(x, y)];
        if (layout.material_at(x, y) == Material::Open && shore > 2.0f && shore < 7.0f) {
            const int h = rng.between(4, 8);
            for (int k = 0; k < h; ++k) {
                if (layout.material_at(x, y - k) == Material::Open) {
                    put_px(bg, x, y - k,
                           to_colour(k == h - 1 ? Rgb{120, 126, 70} : Rgb{44, 70, 34}));
                }
            }
        }
    }
    for (int i = 0; i < 14; ++i) {
        const int x = rng.between(670, 850);
        const int y = rng.between(80, 170);
        const int r = rng.between(4, 7);
        for (int py = y - r; py <= y + r; ++py) {
            for (int px = x - r; px <= x + r; ++px) {
                const int dx = px - x;
                const int dy = py - y;
                const bool notch = dx > 0 && std::abs(dy) <= dx / 3;
                if (dx * dx + dy * dy <= r * r && !notch &&
                    layout.material_at(px, py) == Material::Water &&
                    layout.inside[layout.at(px, py)] > 3.0f) {
                    put_px(bg, px, py,
                           to_colour(dx + dy < 0 ? Rgb{82, 130, 58} : Rgb{58, 104, 46}));
                }
            }
        }
    }
}

// The whole scenery: ground, rock and water pixel by pixel, then details, zones and props.
Bitmap paint_background(const Layout& layout)
{
    Bitmap bg = make_bitmap(kMapWidth, kMapHeight, {0, 0, 0});
    for (int y = 0; y < kMapHeight; ++y) {
        for (int x = 0; x < kMapWidth; ++x) {
            Rgb c;
            switch (layout.material_at(x, y)) {
            case Material::Rock:
                c = rock_colour(layout, x, y);
                break;
            case Material::Water:
                c = water_colour(layout, x, y);
                break;
            default:
                c = ground_colour(layout, x, y);
                break;
            }
            put_px(bg.get(), x, y, to_colour(c));
        }
    }
    scatter_meadow_details(bg.get(), 0, 0, kMapWidth - 1, kMapHeight - 1, 6000, 404u,
                           [&layout](int x, int y) {
                               for (int dy = -4; dy <= 2; ++dy) {
                                   for (int dx = -3; dx <= 3; ++dx) {
                                       if (layout.solid(x + dx, y + dy)) {
                                           return false;
                                       }
                                   }
                               }
                               return layout.trail[layout.at(x, y)] < 0.2f &&
                                      !kMissileZone.contains(x, y) && !kGoalZone.contains(x, y);
                           });
    paint_pond_life(bg.get(), layout);
    paint_depot_markings(bg.get());
    paint_goal(bg.get());
    for (const Prop& prop : layout.props) {
        stamp_sprite(bg.get(), prop.sprite.get(), prop.x, prop.y);
    }
    return bg;
}

// ---------------------------------------------------------------------------------------------
// Collision picture and the checks that keep the level playable

Bitmap paint_collision(const Layout& layout)
{
    Bitmap collision = make_bitmap(kMapWidth, kMapHeight, kOpenColour);
    const int wall = to_colour(kWallColour);
    for (int y = 0; y < kMapHeight; ++y) {
        for (int x = 0; x < kMapWidth; ++x) {
            if (layout.material_at(x, y) != Material::Open) {
                put_px(collision.get(), x, y, wall);
            }
        }
    }
    const int open = to_colour(kOpenColour);
    for (int y = kStartY - kClearingRadius; y <= kStartY + kClearingRadius; ++y) {
        for (int x = kStartX - kClearingRadius; x <= kStartX + kClearingRadius; ++x) {
            const int dx = x - kStartX;
            const int dy = y - kStartY;
            if (dx * dx + dy * dy <= kClearingRadius * kClearingRadius &&
                get_px(collision.get(), x, y) == open) {
                put_px(collision.get(), x, y, to_colour(kClearedColour));
            }
        }
    }
    for (const Marker& m : kForestMarkers) {
        put_px(collision.get(), m.x, m.y, to_colour(kMarkerColour));
    }
    return collision;
}

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error("level 1 layout: " + what);
}

// Every pixel must be wall, open ground, cleared ground or a forest marker: the game reads
// other colours as actors.
void check_collision_colours(BITMAP* collision)
{
    const int wall = to_colour(kWallColour);
    const int open = to_colour(kOpenColour);
    const int marker = to_colour(kMarkerColour);
    const int cleared = to_colour(kClearedColour);
    long strays = 0;
    long markers = 0;
    for (int y = 0; y < collision->h; ++y) {
        for (int x = 0; x < collision->w; ++x) {
            const int c = get_px(collision, x, y);
            markers += c == marker;
            strays += c != wall && c != open && c != marker && c != cleared;
        }
    }
    if (strays != 0) {
        fail(std::to_string(strays) +
             " collision pixels are neither wall, ground, cleared ground nor marker");
    }
    if (markers != static_cast<long>(std::size(kForestMarkers))) {
        fail("expected one grey pixel per forest marker, found " + std::to_string(markers));
    }
}

// Walls stay off the start, the zones and the band where the trees of a ring will grow.
void check_clear_areas(const Layout& layout)
{
    for (int y = 0; y < kMapHeight; ++y) {
        for (int x = 0; x < kMapWidth; ++x) {
            if (!layout.solid(x, y)) {
                continue;
            }
            const std::string where = " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            if (kGoalZone.contains(x, y) || kMissileZone.contains(x, y)) {
                fail("wall inside a zone" + where);
            }
            const float from_start =
                std::hypot(static_cast<float>(x - kStartX), static_cast<float>(y - kStartY));
            if (from_start <= 12.0f) {
                fail("wall on the start" + where);
            }
            for (const Marker& m : kForestMarkers) {
                if (ring_distance(x, y, m) <= kRingClearance) {
                    fail("wall too close to a ring of trees" + where);
                }
            }
        }
    }
    auto in_ring_band = [](float px, float py, const Marker& m, float band) {
        return std::fabs(std::hypot(px - m.x, py - m.y) - kRingRadius) <= band;
    };
    for (const Marker& m : kForestMarkers) {
        if (in_ring_band(kStartX, kStartY, m, kRouteTreeBand) ||
            std::hypot(static_cast<float>(kStartX - m.x), static_cast<float>(kStartY - m.y)) <
                kRingRadius) {
            fail("a ring of trees covers the start");
        }
        for (int y = kMissileZone.y0; y <= kMissileZone.y1; ++y) {
            for (int x = kMissileZone.x0; x <= kMissileZone.x1; ++x) {
                if (in_ring_band(x, y, m, kRouteTreeBand)) {
                    fail("a ring of trees crosses the missile zone");
                }
            }
        }
    }
}

// Walks the map in the player's steps with a disc wider than the player, avoiding walls and
// the rings: the depot must be reachable from the start.
void check_route(const Layout& layout)
{
    std::vector<bool> blocked_inside(layout.material.size());
    for (size_t i = 0; i < blocked_inside.size(); ++i) {
        blocked_inside[i] = layout.material[i] == Material::Open;
    }
    const std::vector<float> to_wall = chamfer_distance(blocked_inside);
    auto free = [&](int x, int y) {
        if (x < kRouteRadius || y < kRouteRadius || x >= kMapWidth - kRouteRadius ||
            y >= kMapHeight - kRouteRadius) {
            return false;
        }
        if (to_wall[layout.at(x, y)] <= kRouteRadius) {
            return false;
        }
        for (const Marker& m : kForestMarkers) {
            if (ring_distance(x, y, m) <= kRouteTreeBand) {
                return false;
            }
        }
        return true;
    };
    const int cols = kMapWidth / kPlayerStep + 1;
    const int rows = kMapHeight / kPlayerStep + 1;
    const int ox = kStartX % kPlayerStep;
    const int oy = kStartY % kPlayerStep;
    std::vector<bool> seen(static_cast<size_t>(cols) * rows, false);
    std::queue<std::pair<int, int>> open;
    if (!free(kStartX, kStartY)) {
        fail("the start is too close to a wall or a ring");
    }
    open.push({kStartX, kStartY});
    seen[static_cast<size_t>(kStartY / kPlayerStep) * cols + kStartX / kPlayerStep] = true;
    while (!open.empty()) {
        const auto [x, y] = open.front();
        open.pop();
        if (kMissileZone.contains(x, y)) {
            return;
        }
        constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& step : kSteps) {
            const int nx = x + step[0] * kPlayerStep;
            const int ny = y + step[1] * kPlayerStep;
            if (nx < ox || ny < oy || nx >= kMapWidth || ny >= kMapHeight) {
                continue;
            }
            const size_t cell = static_cast<size_t>(ny / kPlayerStep) * cols + nx / kPlayerStep;
            if (!seen[cell] && free(nx, ny)) {
                seen[cell] = true;
                open.push({nx, ny});
            }
        }
    }
    fail("no open route from the start to the missile zone");
}

// No mask magenta (it would punch holes) and no pure white in the scenery.
void check_background(BITMAP* bg)
{
    const int white = to_colour({255, 255, 255});
    for (int y = 0; y < bg->h; ++y) {
        for (int x = 0; x < bg->w; ++x) {
            const int c = get_px(bg, x, y);
            if (is_mask(c) || c == white) {
                fail("background has a mask or white pixel at (" + std::to_string(x) + ", " +
                     std::to_string(y) + ")");
            }
        }
    }
}

} // namespace

// background.bmp and collision.bmp of level 1, both 1800 x 900, checked before saving.
LevelMap make_level_pictures(const PictureWriter& writer)
{
    const Layout layout = build_layout();
    Bitmap background = paint_background(layout);
    const Bitmap collision = paint_collision(layout);
    check_collision_colours(collision.get());
    check_clear_areas(layout);
    check_route(layout);
    check_background(background.get());
    writer.save("picture/game/level/1/background.bmp", background.get());
    writer.save("picture/game/level/1/collision.bmp", collision.get());
    return {
        std::move(background),
        trails().front().points,
        {static_cast<float>(kStartX), static_cast<float>(kStartY)},
        {static_cast<float>(kMissileZone.centre_x()), static_cast<float>(kMissileZone.centre_y())},
        {static_cast<float>(kGoalZone.centre_x()), static_cast<float>(kGoalZone.centre_y())}};
}
