// Scenery shared by the level, the title menu and the end screens.
#include "scenery.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Used by draw_crown and draw_flame to turn fractions of a turn into radians.
constexpr float kPi = 3.14159265f;
// Scale that make_tree_picture passes to draw_supersampled; the tower picture passes its own value
// of 3 instead.
constexpr int kSpriteScale = 4;

constexpr Rgb kGroundShadow{28, 40, 22};
constexpr Rgb kBarkDark{44, 28, 16};
constexpr Rgb kBark{86, 58, 34};
constexpr Rgb kBarkLight{128, 92, 58};

// Three shades of one crown, handed to lit_ellipse in dark, mid, light order; the dark shade also
// gives the crown's drop shadow in draw_crown.
struct Foliage {
    Rgb dark;
    Rgb mid;
    Rgb light;
};

// Crown colours for each stage: green, scorched, and glowing through the fire.
Foliage foliage_for(TreeStage stage)
{
    // Healthy and Charred both fall to the default, but a Charred tree never reaches the crown
    // because draw_tree returns before drawing it.
    switch (stage) {
    case TreeStage::SmallFlames:
        return {{36, 50, 22}, {78, 96, 38}, {146, 150, 70}};
    case TreeStage::BigFlames:
        return {{52, 26, 12}, {118, 58, 22}, {196, 120, 48}};
    default:
        return {{20, 56, 28}, {42, 98, 40}, {110, 162, 64}};
    }
}

// Tapered trunk with its base on (x, y) and a lit left flank.
void draw_trunk(Canvas& canvas, float x, float y, float height, float half_width, Rgb bark,
                Rgb light)
{
    // Bark trapezoid, 2 px wider than half_width on each side at the base and 1 px below y,
    // narrowing to 0.8 × half_width at the top; with half_width 4 it spans x-6..x+6 at the base
    // and x-3.2..x+3.2 at the top.
    canvas.polygon({{x - half_width - 2.0f, y + 1.0f},
                    {x + half_width + 2.0f, y + 1.0f},
                    {x + half_width * 0.8f, y - height},
                    {x - half_width * 0.8f, y - height}},
                   bark);
    // Drawn after the bark so this strip, from the left edge to 0.2 × half_width left of centre,
    // paints over it.
    canvas.polygon({{x - half_width - 1.0f, y},
                    {x - half_width * 0.2f, y},
                    {x - half_width * 0.2f, y - height},
                    {x - half_width * 0.8f, y - height}},
                   light);
}

// Leafy round crown: one big dome ringed and topped by smaller clumps.
void draw_crown(Canvas& canvas, float cx, float cy, float radius, const Foliage& f, Rng& rng)
{
    // Shadow is shifted 1 px right and 1.5 px down and made 1 px larger, so after the dome covers
    // it only the lower right rim stays dark.
    canvas.ellipse(cx + 1.0f, cy + 1.5f, radius + 1.0f, radius * 0.92f + 1.0f,
                   scaled(f.dark, 0.6f));
    canvas.lit_ellipse(cx, cy, radius, radius * 0.92f, f.dark, f.mid, f.light);
    // Rim clumps from the back of the crown to the front, so nearer ones overlap.
    struct Clump {
        float x;
        float y;
        float r;
    };
    constexpr int kRim = 9;
    std::vector<Clump> rim;
    for (int i = 0; i < kRim; ++i) {
        // Nine angles 40 degrees apart, each nudged by up to ±0.2 rad so the ring does not look
        // regular.
        const float a = i * 2.0f * kPi / kRim + rng.uniform(-0.2f, 0.2f);
        const float d = radius * rng.uniform(0.55f, 0.68f);
        // The sine part is squashed by 0.9 so the ring of clumps follows the slightly flattened
        // dome.
        rim.push_back({cx + std::cos(a) * d, cy + std::sin(a) * d * 0.9f,
                       radius * rng.uniform(0.36f, 0.44f)});
    }
    // Ascending y puts the clumps higher on the picture first, so those lower down are painted
    // last and lie on top.
    std::sort(rim.begin(), rim.end(), [](const Clump& a, const Clump& b) { return a.y < b.y; });
    for (const Clump& c : rim) {
        canvas.lit_ellipse(c.x, c.y, c.r, c.r * 0.92f, f.dark, f.mid, f.light);
    }
    // Three top clumps step right by 0.22 × radius from 0.25 × radius left of centre; i % 2 drops
    // the middle one by 0.2 × radius.
    for (int i = 0; i < 3; ++i) {
        const float r = radius * rng.uniform(0.34f, 0.42f);
        canvas.lit_ellipse(cx - radius * 0.25f + i * radius * 0.22f,
                           cy - radius * 0.28f + (i % 2) * radius * 0.2f, r, r * 0.9f, f.dark,
                           f.mid, f.light);
    }
    // Distance is drawn uniformly rather than by area, so these 14 highlight dots crowd toward the
    // crown's centre.
    for (int i = 0; i < 14; ++i) {
        const float a = rng.uniform(0.0f, 2.0f * kPi);
        const float d = rng.uniform(0.0f, radius * 0.85f);
        canvas.disc(cx + std::cos(a) * d, cy + std::sin(a) * d, 0.7f, offset(f.light, 20));
    }
}

// Burnt-out tree: black trunk and bare branches dotted with embers, ash and a wisp of smoke.
void draw_charred_tree(Canvas& canvas, float x, float y, Rng& rng)
{
    constexpr Rgb kChar{30, 24, 22};
    constexpr Rgb kCharLight{62, 52, 46};
    constexpr Rgb kAsh{96, 92, 86};
    // Two ash patches at the foot; the second is lightened by 18 and set 2 px left.
    canvas.ellipse(x + 1.0f, y + 1.0f, 14.0f, 5.0f, kAsh);
    canvas.ellipse(x - 2.0f, y, 8.0f, 3.0f, offset(kAsh, 18));
    draw_trunk(canvas, x, y, 24.0f, 4.5f, kChar, kCharLight);
    struct Branch {
        Point from;
        Point to;
        float width;
    };
    // The three main limbs fork at y-22, just below the top of the 24 px trunk; each twig starts
    // at a limb's end or partway along it, e.g. the fourth at (x-13, y-40), where the first limb
    // ends.
    const Branch branches[] = {
        {{x, y - 22.0f}, {x - 13.0f, y - 40.0f}, 3.0f},
        {{x, y - 22.0f}, {x + 12.0f, y - 42.0f}, 3.0f},
        {{x, y - 22.0f}, {x + 1.0f, y - 46.0f}, 3.2f},
        {{x - 13.0f, y - 40.0f}, {x - 20.0f, y - 44.0f}, 1.6f},
        {{x - 9.0f, y - 34.0f}, {x - 16.0f, y - 30.0f}, 1.6f},
        {{x + 12.0f, y - 42.0f}, {x + 19.0f, y - 46.0f}, 1.6f},
        {{x + 8.0f, y - 35.0f}, {x + 17.0f, y - 33.0f}, 1.6f},
        {{x + 1.0f, y - 46.0f}, {x - 4.0f, y - 52.0f}, 1.4f},
    };
    // Every branch is stroked before any ember is placed, so no later branch can cover an ember.
    for (const Branch& b : branches) {
        canvas.stroke(b.from, b.to, b.width, kChar);
    }
    for (const Branch& b : branches) {
        // One ember per branch at a random 30 to 90 percent of its length, drawn as a red disc
        // with a smaller yellow core.
        const float t = rng.uniform(0.3f, 0.9f);
        const Point p{b.from.x + (b.to.x - b.from.x) * t, b.from.y + (b.to.y - b.from.y) * t};
        canvas.disc(p.x, p.y, 1.3f, {220, 70, 24});
        canvas.disc(p.x, p.y, 0.7f, {255, 190, 80});
    }
    // Six glowing bits on the ground within ±12 px of the trunk, their colour alternating with the
    // parity of i.
    for (int i = 0; i < 6; ++i) {
        const float ex = x + rng.uniform(-12.0f, 12.0f);
        const float ey = y + rng.uniform(-2.0f, 3.0f);
        canvas.disc(ex, ey, rng.uniform(0.8f, 1.5f), i % 2 ? Rgb{255, 120, 36} : Rgb{190, 40, 20});
    }
    const Rgb smoke[] = {{118, 114, 110}, {104, 102, 100}, {132, 128, 124}};
    // Puffs climb up and to the right and shrink: centres (x+6, y-44), (x+9, y-48), (x+12, y-52)
    // with radii 3.4, 2.8, 2.2.
    for (int i = 0; i < 3; ++i) {
        canvas.disc(x + 6.0f + i * 3.0f, y - 44.0f - i * 4.0f, 3.4f - i * 0.6f, smoke[i]);
    }
}

} // namespace

// One tree, standing on (x, y).
void draw_tree(Canvas& canvas, float x, float y, TreeStage stage, uint32_t seed)
{
    // Every random draw for the crown or the charred details comes from this one generator, so
    // equal seeds give identical trees.
    Rng rng(seed);
    // The ground shadow is laid first for every stage, burnt trees included.
    canvas.ellipse(x + 4.0f, y + 1.5f, 19.0f, 6.5f, kGroundShadow);
    if (stage == TreeStage::Charred) {
        draw_charred_tree(canvas, x, y, rng);
        return;
    }
    draw_trunk(canvas, x, y, 22.0f, 4.0f, kBark, kBarkLight);
    // Two dark root strokes flare outward from the trunk's base.
    canvas.stroke({x - 4.0f, y}, {x - 8.0f, y + 1.5f}, 2.0f, kBarkDark);
    canvas.stroke({x + 4.0f, y}, {x + 8.0f, y + 1.0f}, 2.0f, kBarkDark);
    const float cx = x;
    // The crown centre sits 27 px above the base; with a 22 px trunk and a 22 or 24 px radius, the
    // crown hides the trunk's top.
    const float cy = y - 27.0f;
    const Foliage f = foliage_for(stage);
    draw_crown(canvas, cx, cy, stage == TreeStage::BigFlames ? 22.0f : 24.0f, f, rng);

    // The orange tint and the flames come after the crown so they sit over its leaves.
    if (stage == TreeStage::SmallFlames) {
        canvas.tint_ellipse(cx, cy - 6.0f, 16.0f, 13.0f, {255, 140, 40}, 0.18f);
        draw_flame(canvas, cx - 11.0f, cy - 6.0f, 8.0f, 15.0f);
        draw_flame(canvas, cx + 7.0f, cy - 12.0f, 9.0f, 18.0f);
        draw_flame(canvas, cx + 15.0f, cy + 5.0f, 7.0f, 12.0f);
        draw_flame(canvas, cx - 3.0f, cy + 8.0f, 6.0f, 9.0f);
    } else if (stage == TreeStage::BigFlames) {
        canvas.tint_ellipse(cx, cy, 22.0f, 20.0f, {255, 110, 30}, 0.35f);
        draw_flame(canvas, cx - 14.0f, cy + 10.0f, 15.0f, 30.0f);
        draw_flame(canvas, cx + 14.0f, cy + 8.0f, 15.0f, 32.0f);
        draw_flame(canvas, cx + 1.0f, cy + 14.0f, 24.0f, 41.0f);
        draw_flame(canvas, cx - 6.0f, cy + 18.0f, 12.0f, 20.0f);
        draw_flame(canvas, cx + 9.0f, cy + 19.0f, 11.0f, 18.0f);
    }
}

// A 64 x 80 tree picture; every stage shares one crown shape.
Bitmap make_tree_picture(TreeStage stage)
{
    // The tree stands on (kTreeSpotX, kTreeSpotY) = (32, 54), leaving 26 px below the base for the
    // shadow, which reaches 8 px lower.
    return draw_supersampled(kTreeWidth, kTreeHeight, kSpriteScale, [stage](Canvas& canvas) {
        // The fixed seed gives the same Rng sequence on every call, so repeated calls for one
        // stage return the same picture.
        draw_tree(canvas, kTreeSpotX, kTreeSpotY, stage, 1234u);
    });
}

// Flame tongue in four layers from a dark red rim to a pale heart.
void draw_flame(Canvas& canvas, float x, float base_y, float w, float h)
{
    // Layers run from the outermost to the innermost; each later, smaller layer is painted over
    // the one before.
    const Rgb layers[] = {{168, 38, 12}, {238, 104, 26}, {255, 178, 50}, {255, 236, 150}};
    const float lean = w * 0.18f;
    for (int i = 0; i < 4; ++i) {
        // Layer sizes shrink as k = 1, 0.79, 0.58 and 0.37.
        const float k = 1.0f - i * 0.21f;
        const float radius = w * 0.5f * k;
        // Each inner layer's bottom is raised by 0.08 × w more; with w = 8 the raises are 0, 0.64,
        // 1.28 and 1.92 px, so the pale heart floats above the dark base.
        const float bottom = base_y - i * w * 0.08f;
        // The centre sits one radius above the bottom, so the round base disc just touches it; for
        // w = 8, h = 15 and the first layer, radius is 4 and the tip is at (x + 1.44, base_y -
        // 15).
        const float centre_y = bottom - radius;
        const Point tip{x + lean * k, bottom - h * k};
        std::vector<Point> outline;
        constexpr int kSteps = 10;
        // Left edge from the base (t = 0) to the tip (t = 1): the half width tapers as (1 -
        // t)^0.85 with a 12 percent ripple, and the centre line drifts toward the tip by t², so
        // the bend shows mostly near the top.
        for (int s = 0; s <= kSteps; ++s) {
            const float t = static_cast<float>(s) / kSteps;
            const float half =
                radius * std::pow(1.0f - t, 0.85f) * (1.0f + 0.12f * std::sin(t * 9.0f));
            const float cxp = x + (tip.x - x) * t * t;
            outline.push_back({cxp - half, centre_y + (tip.y - centre_y) * t});
        }
        // The right edge is walked back from the tip to the base, which closes the outline;
        // cos(8t) instead of sin(9t) keeps the two sides from mirroring.
        for (int s = kSteps; s >= 0; --s) {
            const float t = static_cast<float>(s) / kSteps;
            const float half =
                radius * std::pow(1.0f - t, 0.85f) * (1.0f + 0.12f * std::cos(t * 8.0f));
            const float cxp = x + (tip.x - x) * t * t;
            outline.push_back({cxp + half, centre_y + (tip.y - centre_y) * t});
        }
        canvas.polygon(outline, layers[i]);
        // The disc rounds off the base, where the polygon's outline comes to a flat bottom.
        canvas.disc(x, centre_y, radius, layers[i]);
    }
}

// Exhaust jet: layered teardrops pointing down.
void draw_flame_down(Canvas& canvas, float x, float top_y, float w, float h)
{
    const Rgb layers[] = {{238, 104, 26}, {255, 190, 60}, {255, 240, 170}};
    for (int i = 0; i < 3; ++i) {
        // Three layers scaled by k = 1, 0.7 and 0.4.
        const float k = 1.0f - i * 0.3f;
        const float r = w * 0.5f * k;
        // The disc is centred r below top_y, so its top touches top_y, and the triangle hangs from
        // its horizontal diameter down to top_y + h × k.
        canvas.disc(x, top_y + r, r, layers[i]);
        canvas.triangle({x - r, top_y + r}, {x + r, top_y + r}, {x, top_y + h * k}, layers[i]);
    }
}

// The ranger lookout tower in three-quarter view.
Bitmap make_tower_picture()
{
    return draw_supersampled(kTowerWidth, kTowerHeight, 3, [](Canvas& c) {
        constexpr Rgb kTimber{104, 72, 44};
        constexpr Rgb kTimberDark{62, 42, 26};
        constexpr Rgb kTimberLight{150, 110, 70};
        // ground is 250 here, and the shadow and leg feet stand on it.
        const float ground = kTowerSpot.y;
        c.ellipse(58.0f, ground, 44.0f, 9.0f, kGroundShadow);

        // Back legs and their braces, in shadow.
        c.stroke({30.0f, ground - 12.0f}, {38.0f, 88.0f}, 4.0f, kTimberDark);
        c.stroke({70.0f, ground - 12.0f}, {62.0f, 88.0f}, 4.0f, kTimberDark);
        // Ladder up the middle.
        for (const float lx : {43.0f, 55.0f}) {
            c.stroke({lx, 96.0f}, {lx + 1.0f, ground - 2.0f}, 2.2f, kTimber);
        }
        // Rungs every 11 px from y 104 while below ground - 4 (246): 104, 115 … 236, thirteen in
        // all.
        for (float ry = 104.0f; ry < ground - 4.0f; ry += 11.0f) {
            c.stroke({43.5f, ry}, {55.5f, ry}, 1.8f, kTimberLight);
        }
        // Front legs with cross bracing.
        const Point foot_l{18.0f, ground}, foot_r{82.0f, ground};
        const Point top_l{32.0f, 92.0f}, top_r{68.0f, 92.0f};
        // Point a fraction t of the way from a to b.
        auto along = [](Point a, Point b, float t) {
            return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        };
        // Splits each front leg into three bays; each bay gets both diagonals and a crossbar at
        // its upper level.
        const float levels[] = {0.0f, 0.36f, 0.68f, 1.0f};
        for (int i = 0; i < 3; ++i) {
            const Point l0 = along(foot_l, top_l, levels[i]);
            const Point l1 = along(foot_l, top_l, levels[i + 1]);
            const Point r0 = along(foot_r, top_r, levels[i]);
            const Point r1 = along(foot_r, top_r, levels[i + 1]);
            c.stroke(l0, r1, 2.4f, kTimber);
            c.stroke(r0, l1, 2.4f, kTimberDark);
            c.stroke(l1, r1, 3.0f, kTimber);
        }
        // Legs are stroked after the bracing so their thick strokes cover the brace ends.
        c.stroke(foot_l, top_l, 5.0f, kTimber);
        c.stroke(foot_r, top_r, 5.0f, kTimber);
        c.stroke({foot_l.x - 1.0f, foot_l.y}, {top_l.x - 1.0f, top_l.y}, 1.6f, kTimberLight);

        // Deck and cabin.
        c.rect(16.0f, 84.0f, 84.0f, 96.0f, kTimberDark);
        c.rect(16.0f, 82.0f, 84.0f, 88.0f, kTimber);
        // Cabin wall, with darker board seams every 6 px laid over it next.
        c.rect(26.0f, 44.0f, 74.0f, 84.0f, {146, 108, 66});
        for (float bx = 26.0f; bx < 74.0f; bx += 6.0f) {
            c.rect(bx, 44.0f, bx + 1.0f, 84.0f, {118, 86, 52});
        }
        // Window frame, then the glass inset 1.5 px, a diagonal glint and a centre mullion.
        c.rect(30.0f, 52.0f, 70.0f, 68.0f, {54, 44, 34});
        c.rect(31.5f, 53.5f, 68.5f, 66.5f, {58, 82, 92});
        c.polygon({{33.0f, 66.0f}, {42.0f, 54.0f}, {47.0f, 54.0f}, {38.0f, 66.0f}},
                  {110, 142, 150});
        c.rect(49.0f, 53.0f, 51.0f, 67.0f, {54, 44, 34});
        // Balcony railing.
        c.rect(16.0f, 72.0f, 84.0f, 74.5f, kTimberLight);
        // Posts every 7.3 px from x 17 up to 83 make ten posts, the last at 82.7.
        for (float px = 17.0f; px <= 83.0f; px += 7.3f) {
            c.rect(px, 72.0f, px + 2.0f, 84.0f, kTimber);
        }
        // Hip roof with shingle rows.
        c.polygon({{12.0f, 48.0f}, {88.0f, 48.0f}, {62.0f, 18.0f}, {38.0f, 18.0f}}, {128, 52, 36});
        // t maps the row from the roof's top edge (18) to the eave (48) onto 0..1, so each shingle
        // line follows the sloped sides; at sy = 24, t = 0.2 and the line runs from 32.8 to 67.2.
        for (float sy = 24.0f; sy < 48.0f; sy += 6.0f) {
            const float t = (sy - 18.0f) / 30.0f;
            c.stroke({38.0f - 26.0f * t, sy}, {62.0f + 26.0f * t, sy}, 0.9f, {96, 36, 26});
        }
        // A lighter sliver on the left slope, drawn over the roof.
        c.polygon({{12.0f, 48.0f}, {38.0f, 18.0f}, {42.0f, 18.0f}, {20.0f, 48.0f}}, {168, 78, 52});
        c.rect(10.0f, 47.0f, 90.0f, 51.0f, {82, 32, 22});
        // Flag of the ranger corps: gold with a green fir.
        c.stroke({52.0f, 20.0f}, {52.0f, 1.5f}, 1.8f, {190, 190, 180});
        // The flag's top and bottom edges dip at x 66 toward its middle; a fir triangle and trunk
        // follow on top.
        c.polygon({{53.0f, 2.0f},
                   {66.0f, 4.0f},
                   {80.0f, 2.5f},
                   {79.0f, 15.0f},
                   {66.0f, 17.0f},
                   {53.0f, 15.0f}},
                  {226, 184, 58});
        c.triangle({66.0f, 4.5f}, {60.5f, 13.5f}, {71.5f, 13.5f}, {34, 96, 44});
        c.rect(65.0f, 13.0f, 67.0f, 15.5f, {90, 60, 30});
    });
}

// Meadow: lush and bright patches, dry spots, blade texture.
Rgb grass_colour(int x, int y, uint32_t seed)
{
    constexpr Rgb kLush{42, 74, 36};
    constexpr Rgb kBright{74, 106, 46};
    constexpr Rgb kDry{102, 104, 56};
    // Broad patches vary over about 150 px with four octaves; the finer patch noise uses its own
    // seed offset so the two patterns are unrelated.
    const float broad = fractal_noise(x / 150.0f, y / 150.0f, 4, seed);
    const float patch = fractal_noise(x / 28.0f, y / 28.0f, 3, seed + 11);
    const float blade = value_noise(x / 1.7f, y / 3.1f, seed + 23);
    // Stretches broad around 0.5 by 1.5: 0.5 stays 0.5 and 0.7 becomes 0.8.
    Rgb c = mix(kLush, kBright, broad * 1.5f - 0.25f);
    // Dry grass is blended in only where patch rises past 0.6, up to 55 percent dry by 0.8.
    c = mix(c, kDry, smoothstep(0.6f, 0.8f, patch) * 0.55f);
    // The blade noise is stretched more vertically than horizontally, giving upright grain, and
    // shifts brightness by (blade - 0.5) × 18, so a blade value of 1 adds 9.
    return offset(c, static_cast<int>((blade - 0.5f) * 18.0f));
}

// Small meadow details: grass tufts, flowers, pebbles.
void scatter_meadow_details(BITMAP* dst, int x0, int y0, int x1, int y1, int count, uint32_t seed,
                            const std::function<bool(int, int)>& keep)
{
    // A fixed seed reproduces the same scatter on every run.
    Rng rng(seed);
    const Rgb flowers[] = {{198, 184, 96}, {150, 122, 160}, {184, 184, 168}, {186, 112, 84}};
    for (int i = 0; i < count; ++i) {
        // The 3 px inset keeps every mark inside the area: tufts reach 3 px sideways and 4 px up,
        // pebbles 2 px right and down.
        const int x = rng.between(x0 + 3, x1 - 3);
        const int y = rng.between(y0 + 3, y1 - 3);
        // Kinds 0 to 6 make tufts, 7 a flower, and 8 or 9 a pebble.
        const int kind = rng.between(0, 9);
        // The position and kind are drawn before the keep test, so a rejected spot uses up the
        // same random draws and later marks stay where they would be anyway.
        if (!keep(x, y)) {
            continue;
        }
        // Tuft and pebble shading is derived from the grass pixel under the mark, so it matches
        // the ground.
        const Rgb under = from_colour(get_px(dst, x, y));
        if (kind < 7) {
            // Tuft: a few blades, dark at the root and light at the tip.
            for (int b = -1; b <= 1; ++b) {
                const int tip_x = x + b * 2 + rng.between(-1, 1);
                // The middle blade (b == 0) reaches 1 px higher than its neighbours.
                line(dst, x + b, y, tip_x, y - 3 - (b == 0), to_colour(offset(under, -22)));
                putpixel(dst, tip_x, y - 3 - (b == 0), to_colour(offset(under, 26)));
            }
        } else if (kind < 8) {
            const Rgb petal = flowers[rng.between(0, 3)];
            rectfill(dst, x, y, x + 1, y + 1, to_colour(petal));
            putpixel(dst, x + 1, y + 1, to_colour(scaled(petal, 0.7f)));
        } else {
            const Rgb stone = offset({104, 100, 92}, rng.between(-12, 12));
            rectfill(dst, x, y, x + 2, y + 1, to_colour(stone));
            putpixel(dst, x, y, to_colour(offset(stone, 30)));
            hline(dst, x, y + 2, x + 2, to_colour(offset(under, -24)));
        }
    }
}

// Catmull-Rom curve, twelve points per span.
std::vector<Point> smooth_curve(const std::vector<Point>& ctrl)
{
    std::vector<Point> out;
    for (size_t i = 0; i + 1 < ctrl.size(); ++i) {
        // The first control point is repeated before the curve starts.
        const Point p0 = ctrl[i == 0 ? 0 : i - 1];
        const Point p1 = ctrl[i];
        const Point p2 = ctrl[i + 1];
        // The last control point is repeated past the curve's end, so the curve still runs through
        // both of them.
        const Point p3 = ctrl[std::min(i + 2, ctrl.size() - 1)];
        // Samples t = 0 to 11/12 only, leaving each span's end to start the next one; n control
        // points give 12(n - 1) + 1 points once the last point is added.
        for (int s = 0; s < 12; ++s) {
            const float t = s / 12.0f;
            const float t2 = t * t;
            const float t3 = t2 * t;
            auto blend = [&](float a, float b, float c, float d) {
                // At t = 0 this returns b, so each span starts exactly on its control point.
                return 0.5f * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 +
                               (-a + 3 * b - 3 * c + d) * t3);
            };
            out.push_back({blend(p0.x, p1.x, p2.x, p3.x), blend(p0.y, p1.y, p2.y, p3.y)});
        }
    }
    out.push_back(ctrl.back());
    return out;
}

// Trail cover along each short segment of the curve.
void add_trail_cover(std::vector<float>& cover, int width, int height,
                     const std::vector<Point>& ctrl, float half_width, float strength)
{
    const std::vector<Point> line = smooth_curve(ctrl);
    // The edge fades out by half_width + 2 from the line, and negative ragged noise, if
    // fractal_noise stays within 0..1, pushes it up to 4 px further, so the box padding covers
    // every pixel the trail can touch.
    const float reach = half_width + 6.0f;
    // The raggedness is capped at half_width so a narrow trail's edge noise stays in scale with
    // its width.
    const float ragged_depth = std::min(8.0f, half_width);
    for (size_t i = 1; i < line.size(); ++i) {
        const Point a = line[i - 1];
        const Point b = line[i];
        const int x0 = std::max(0, static_cast<int>(std::min(a.x, b.x) - reach));
        const int x1 = std::min(width - 1, static_cast<int>(std::max(a.x, b.x) + reach));
        const int y0 = std::max(0, static_cast<int>(std::min(a.y, b.y) - reach));
        const int y1 = std::min(height - 1, static_cast<int>(std::max(a.y, b.y) + reach));
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        // The floor keeps the projection from dividing by zero when two curve points coincide.
        const float len2 = std::max(0.001f, dx * dx + dy * dy);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                // Projects the pixel onto the segment and clamps it to the ends, so d is the
                // distance to the segment rather than to its infinite line.
                const float t = clamp01(((x - a.x) * dx + (y - a.y) * dy) / len2);
                const float d = std::hypot(x - (a.x + dx * t), y - (a.y + dy * t));
                // Noise depends only on the pixel and seed 77, so overlapping segments see the
                // same edge at a shared pixel.
                const float ragged =
                    (fractal_noise(x / 9.0f, y / 9.0f, 2, 77u) - 0.5f) * ragged_depth;
                // With half_width 20 the cover is full out to 16 px, fades until 22 px and is zero
                // beyond, before raggedness shifts these distances.
                const float v = strength * (1.0f - smoothstep(half_width - 4.0f, half_width + 2.0f,
                                                              d + ragged));
                float& slot = cover[static_cast<size_t>(y) * width + x];
                // Taking the maximum keeps overlapping segments and crossing trails from adding up
                // past the stronger value.
                slot = std::max(slot, v);
            }
        }
    }
}

// Gritty brown dirt.
Rgb trail_dirt(int x, int y)
{
    constexpr Rgb kDirt{112, 92, 62};
    const float grit = value_noise(x / 2.0f, y / 2.0f, 51u);
    // Grit shifts the dirt's brightness by (grit - 0.5) × 22, so a grit value of 1 adds 11.
    return offset(kDirt, static_cast<int>((grit - 0.5f) * 22.0f));
}
