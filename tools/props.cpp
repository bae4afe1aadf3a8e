// Solid props of level 1, drawn in the same three-quarter view as the trees.
#include "props.h"

#include <cmath>

namespace {

// Supersampling factor passed to every draw_supersampled call here.
constexpr int kScale = 3;

constexpr Rgb kOlive{86, 98, 58};
constexpr Rgb kOliveDark{58, 66, 40};
constexpr Rgb kOliveLight{124, 136, 86};
constexpr Rgb kTyre{30, 28, 26};
constexpr Rgb kGlass{52, 70, 78};
constexpr Rgb kSeat{92, 62, 38};
constexpr Rgb kCrate{132, 98, 58};
constexpr Rgb kCrateDark{88, 62, 36};
constexpr Rgb kCrateLight{164, 128, 80};
constexpr Rgb kStencil{188, 156, 64};
constexpr Rgb kPost{92, 64, 40};
constexpr Rgb kPostLight{132, 98, 64};
constexpr Rgb kPostDark{56, 38, 24};
constexpr Rgb kBark{74, 52, 32};
constexpr Rgb kBarkLight{110, 80, 52};
constexpr Rgb kHeartwood{176, 140, 92};

// One crate in three-quarter view: lit lid with a cross brace and a darker front face.
void draw_crate(Canvas& c, float x, float y, float w, float lid, float face, bool marked)
{
    // (x, y) is the top-left corner, lid is the height of the lit top and face is the height of
    // the front face, so a crate covers w by lid + face. The first crate in make_crate_stack spans
    // x 2 to 34 and y 2 to 34. This full dark rectangle leaves a 1-pixel border around the lid.
    c.rect(x, y, x + w, y + lid + face, kCrateDark);
    c.rect(x + 1.0f, y + 1.0f, x + w - 1.0f, y + lid, kCrate);
    // Corner-to-corner strokes across the lid form the cross brace.
    c.stroke({x + 3.0f, y + 3.0f}, {x + w - 3.0f, y + lid - 2.0f}, 2.0f, kCrateLight);
    c.stroke({x + w - 3.0f, y + 3.0f}, {x + 3.0f, y + lid - 2.0f}, 2.0f, kCrateLight);
    c.rect(x + 1.0f, y + 1.0f, x + w - 1.0f, y + 2.5f, kCrateLight);
    // Plank seams every 4 pixels on the front face. With y 2, lid 22 and face 10, the loop draws
    // at y 27 and 31 and stops before 33.
    for (float py = y + lid + 3.0f; py < y + lid + face - 1.0f; py += 4.0f) {
        c.rect(x + 1.0f, py, x + w - 1.0f, py + 0.8f, scaled(kCrateDark, 0.8f));
    }
    if (marked) {
        // The stencil covers the middle 40 percent of the front width, with a dark triangle inside
        // it.
        c.rect(x + w * 0.3f, y + lid + 2.0f, x + w * 0.7f, y + lid + face - 2.0f, kStencil);
        c.triangle({x + w * 0.5f, y + lid + 2.5f}, {x + w * 0.36f, y + lid + face - 2.5f},
                   {x + w * 0.64f, y + lid + face - 2.5f}, kCrateDark);
    }
}

} // namespace

// Ranger jeep from above: bonnet, windscreen, two seats, load bed and spare wheel.
Bitmap make_jeep()
{
    return draw_supersampled(48, 84, kScale, [](Canvas& c) {
        // Tyres come first so the body, x 5 to 43, covers their inner 3 pixels. The front pair
        // spans y 14 to 30 and the rear pair y 56 to 72.
        for (const float wy : {14.0f, 56.0f}) {
            c.rect(0.5f, wy, 8.0f, wy + 16.0f, kTyre);
            c.rect(40.0f, wy, 47.5f, wy + 16.0f, kTyre);
        }
        // Spare wheel under the tail; the body ends at y 76, so only the part of the wheel below
        // it shows.
        c.disc(24.0f, 77.0f, 7.0f, kTyre);
        c.disc(24.0f, 77.0f, 3.0f, {96, 96, 92});
        c.rect(5.0f, 3.0f, 43.0f, 76.0f, kOliveDark);
        c.rect(6.0f, 2.0f, 42.0f, 74.0f, kOlive);
        c.rect(7.0f, 3.0f, 13.0f, 28.0f, kOliveLight);
        c.rect(8.0f, 1.0f, 40.0f, 4.0f, {40, 42, 34});
        // Grille slats at x 11, 15 and so on up to 35, seven in all.
        for (float gx = 11.0f; gx < 38.0f; gx += 4.0f) {
            c.rect(gx, 1.5f, gx + 1.5f, 3.5f, {110, 112, 104});
        }
        c.disc(10.5f, 5.5f, 2.0f, {214, 206, 150});
        c.disc(37.5f, 5.5f, 2.0f, {214, 206, 150});
        c.rect(21.0f, 9.0f, 27.0f, 15.0f, {198, 172, 72});
        // Windscreen frame, tinted glass and a glare streak. The seats that follow get darker
        // strips along their lower 3 pixels.
        c.rect(6.0f, 28.0f, 42.0f, 34.0f, {40, 44, 38});
        c.rect(8.0f, 29.0f, 40.0f, 33.0f, kGlass);
        c.polygon({{11.0f, 33.0f}, {15.0f, 29.0f}, {18.0f, 29.0f}, {14.0f, 33.0f}},
                  {104, 130, 138});
        c.rect(9.0f, 36.0f, 39.0f, 54.0f, {48, 50, 36});
        c.rect(11.0f, 38.0f, 22.0f, 50.0f, kSeat);
        c.rect(26.0f, 38.0f, 37.0f, 50.0f, kSeat);
        c.rect(11.0f, 47.0f, 22.0f, 50.0f, scaled(kSeat, 0.7f));
        c.rect(26.0f, 47.0f, 37.0f, 50.0f, scaled(kSeat, 0.7f));
        c.rect(9.0f, 56.0f, 39.0f, 72.0f, kOliveDark);
        c.rect(12.0f, 58.0f, 20.0f, 68.0f, {124, 40, 30});
        c.rect(12.0f, 58.0f, 20.0f, 60.0f, {160, 64, 48});
        c.rect(24.0f, 60.0f, 37.0f, 70.0f, {108, 100, 66});
    });
}

// Stack of supply crates, some stencilled with the missile mark.
Bitmap make_crate_stack()
{
    return draw_supersampled(72, 118, kScale, [](Canvas& c) {
        // Crates are listed top to bottom, so each lower crate is painted over the ones above it.
        // For example, the crate at y 72 covers part of the one ending at y 74.
        draw_crate(c, 2.0f, 2.0f, 32.0f, 22.0f, 10.0f, true);
        draw_crate(c, 36.0f, 8.0f, 32.0f, 22.0f, 10.0f, false);
        draw_crate(c, 4.0f, 36.0f, 34.0f, 24.0f, 10.0f, false);
        draw_crate(c, 40.0f, 42.0f, 30.0f, 22.0f, 10.0f, true);
        draw_crate(c, 10.0f, 72.0f, 36.0f, 26.0f, 12.0f, true);
        draw_crate(c, 48.0f, 80.0f, 20.0f, 16.0f, 8.0f, false);
    });
}

// East-west fence: posts with two rails, seen from the south.
Bitmap make_fence_east_west(int length)
{
    return draw_supersampled(length, 16, kScale, [length](Canvas& c) {
        const float end = static_cast<float>(length);
        // Two rails run the full length, each with a 1-pixel light top edge.
        c.rect(0.0f, 3.0f, end, 6.0f, kPost);
        c.rect(0.0f, 3.0f, end, 4.0f, kPostLight);
        c.rect(0.0f, 9.0f, end, 12.0f, kPost);
        c.rect(0.0f, 9.0f, end, 10.0f, kPostLight);
        // Posts every 32 pixels while a whole 6-pixel post fits, plus an extra post at end - 6
        // that closes the right end. For length 100 the posts land at 0, 32, 64 and 94.
        for (float x = 0.0f; x + 6.0f <= end; x += 32.0f) {
            c.rect(x, 0.0f, x + 6.0f, 16.0f, kPostDark);
            c.rect(x + 1.0f, 0.0f, x + 5.0f, 14.0f, kPost);
            c.rect(x + 1.0f, 0.0f, x + 5.0f, 2.0f, kPostLight);
        }
        c.rect(end - 6.0f, 0.0f, end, 16.0f, kPostDark);
        c.rect(end - 5.0f, 0.0f, end - 1.0f, 14.0f, kPost);
    });
}

// North-south fence: a rail seen from above with post tops every 32 pixels.
Bitmap make_fence_north_south(int length)
{
    return draw_supersampled(8, length, kScale, [length](Canvas& c) {
        const float end = static_cast<float>(length);
        // The rail is 3 pixels wide in the middle of the 8-pixel strip, lit on its left pixel.
        c.rect(2.5f, 0.0f, 5.5f, end, kPost);
        c.rect(2.5f, 0.0f, 3.5f, end, kPostLight);
        // A 10-pixel post top every 32 pixels, only while one fits fully. For length 100 they land
        // at y 0, 32 and 64.
        for (float y = 0.0f; y + 10.0f <= end; y += 32.0f) {
            c.rect(0.0f, y, 8.0f, y + 10.0f, kPostDark);
            c.rect(1.0f, y + 1.0f, 7.0f, y + 6.0f, kPostLight);
        }
    });
}

// Fallen trunk with bark ridges, a pale cut end and a couple of snapped branches.
Bitmap make_fallen_log(int w, int h, Point a, Point b)
{
    return draw_supersampled(w, h, kScale, [a, b](Canvas& c) {
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        // a and b must differ, since len is used as a divisor.
        const float len = std::hypot(dx, dy);
        // n is the unit direction turned a quarter turn. For a (0,0) and b (10,0) it is (0,1), so
        // offsets along -n move toward smaller y, the upper side.
        const Point n{-dy / len, dx / len};
        c.stroke({a.x + 6.0f * dx / len, a.y + 6.0f * dy / len},
                 {b.x + n.x * 6.0f, b.y + n.y * 6.0f}, 4.0f, kBark);
        // The 17-pixel dark stroke under the 15-pixel bark leaves a 1-pixel darker rim on each
        // side.
        c.stroke(a, b, 17.0f, scaled(kBark, 0.7f));
        c.stroke(a, b, 15.0f, kBark);
        c.stroke({a.x - n.x * 4.0f, a.y - n.y * 4.0f}, {b.x - n.x * 4.0f, b.y - n.y * 4.0f}, 4.0f,
                 kBarkLight);
        // t takes the values 0.1, 0.23 and so on up to 0.88, giving seven ridges. Each is a thin
        // slanted stroke from 6 pixels toward -n to 5 pixels further along the trunk.
        for (float t = 0.1f; t < 0.9f; t += 0.13f) {
            const Point p{a.x + dx * t, a.y + dy * t};
            c.stroke({p.x - n.x * 6.0f, p.y - n.y * 6.0f},
                     {p.x + dx / len * 5.0f, p.y + dy / len * 5.0f}, 0.9f, scaled(kBark, 0.6f));
        }
        // Rings at the cut end b. The 7.5 radius is half the 15-pixel trunk, so the rim matches
        // the bark width; inside it come the heartwood, a darker ring from offset and a light
        // core.
        c.disc(b.x, b.y, 7.5f, kBarkLight);
        c.disc(b.x, b.y, 6.0f, kHeartwood);
        c.disc(b.x, b.y, 3.5f, offset(kHeartwood, -24));
        c.disc(b.x, b.y, 1.5f, kHeartwood);
        // Snapped branch 40 percent of the way from a, sticking 14 pixels out on the -n side.
        const Point stub{a.x + dx * 0.4f, a.y + dy * 0.4f};
        c.stroke(stub, {stub.x - n.x * 14.0f, stub.y - n.y * 14.0f}, 3.5f, kBark);
    });
}
