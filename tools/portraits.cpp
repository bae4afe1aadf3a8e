// Briefing portraits: Chief Orwin, the old head of the ranger post, and Sergeant Bracken, who
// teaches the ranger his gear. Busts facing the viewer, 220 x 300 on magenta.
#include "portraits.h"

#include <cmath>

namespace {

// Supersampling factor handed to draw_supersampled in portrait; every coordinate below is in the
// final 220 x 300 frame.
constexpr int kScale = 3;
// Half of kPortraitWidth (220 / 2). Both figures are mirrored about this x, which is why the loops
// over side = -1 and +1 draw matching left and right copies.
constexpr float kCx = 110.0f; // middle of the face

// Per-character palette read by draw_shoulders and draw_face. Each character fills it by position
// in brace order, so reordering these fields silently swaps colours. The
// skin_shade/skin/skin_light and jacket_dark/jacket/jacket_light triples are passed to lit_ellipse
// as its three tones.
struct Look {
    Rgb skin;
    Rgb skin_shade;
    Rgb skin_light;
    Rgb brows;
    Rgb iris;
    Rgb jacket;
    Rgb jacket_dark;
    Rgb jacket_light;
    Rgb shirt;
};

constexpr Rgb kEyeWhite{236, 230, 218};
constexpr Rgb kPupil{22, 18, 16};
constexpr Rgb kGold{222, 184, 70};
constexpr Rgb kGoldDark{150, 112, 36};
constexpr Rgb kOutline{22, 16, 12};

// Shoulders, jacket and collar with the neck rising from it.
void draw_shoulders(Canvas& c, const Look& k)
{
    // Neck column from x 86 to 134 and y 170 to 236. It is painted first so the jacket and collar
    // cover its lower end.
    c.rect(kCx - 24.0f, 170.0f, kCx + 24.0f, 236.0f, k.skin_shade);
    // Centred at y 305, below the 300-pixel frame, with vertical radius 92, so only the top from
    // about y 213 shows, forming the shoulders.
    c.lit_ellipse(kCx, 305.0f, 106.0f, 92.0f, k.jacket_dark, k.jacket, k.jacket_light);
    // Shirt collar: a V whose outer points sit at y 214 and whose tip is at y 262, with an inner
    // notch rising to y 226 where the neck meets it.
    c.polygon({{kCx - 30.0f, 214.0f},
               {kCx, 262.0f},
               {kCx + 30.0f, 214.0f},
               {kCx + 24.0f, 206.0f},
               {kCx, 226.0f},
               {kCx - 24.0f, 206.0f}},
              k.shirt);
}

// The face both portraits share: head, ears, eyes under the brows, nose.
void draw_face(Canvas& c, const Look& k, float brow_tilt)
{
    // Ears sit at x 60 and 160 while the head ellipse below spans 61 to 159, so drawing the ears
    // first leaves only their outer half visible.
    for (const float side : {-1.0f, 1.0f}) {
        c.ellipse(kCx + side * 50.0f, 138.0f, 9.0f, 15.0f, k.skin_shade);
        c.ellipse(kCx + side * 50.0f, 138.0f, 5.0f, 10.0f, scaled(k.skin_shade, 0.85f));
    }
    c.lit_ellipse(kCx, 132.0f, 49.0f, 60.0f, k.skin_shade, k.skin, k.skin_light);
    // Tints an area low on the face around y 178 toward skin_shade, with the factor 0.35.
    c.tint_ellipse(kCx, 178.0f, 30.0f, 12.0f, k.skin_shade, 0.35f);
    for (const float side : {-1.0f, 1.0f}) {
        // Eye centres land at x 90 and 130.
        const float ex = kCx + side * 20.0f;
        c.ellipse(ex, 132.0f, 9.0f, 5.5f, kEyeWhite);
        // side * -0.5 moves each iris half a pixel toward kCx, on both sides.
        c.disc(ex + side * -0.5f, 132.0f, 4.5f, k.iris);
        c.disc(ex + side * -0.5f, 132.0f, 2.2f, kPupil);
        // The catchlight offset is -1.5 for both eyes rather than mirrored, so the highlight sits
        // on the same upper-left side of each eye.
        c.disc(ex - 1.5f, 130.5f, 1.2f, {250, 250, 246});
        c.stroke({ex - 10.0f, 126.0f}, {ex + 10.0f, 126.0f}, 1.6f, k.skin_shade);
        const float inner = kCx + side * 9.0f;
        const float outer = kCx + side * 31.0f;
        // Canvas y grows downward, so a positive brow_tilt lowers the inner end and lifts the
        // outer one. The chief's 3 gives inner y 121 and outer y 116.1, a frown; the sergeant's
        // -1.5 gives 116.5 and 117.45, raising the inner end.
        c.stroke({inner, 118.0f + brow_tilt}, {outer, 117.0f - brow_tilt * 0.3f}, 5.0f, k.brows);
    }
    // Nose widening from 8 pixels at y 130 to 18 at y 158. The next triangle shades its right
    // half, and the two ellipses at its base are the nostrils.
    c.polygon(
        {{kCx - 4.0f, 130.0f}, {kCx + 4.0f, 130.0f}, {kCx + 9.0f, 158.0f}, {kCx - 9.0f, 158.0f}},
        k.skin);
    c.polygon({{kCx + 2.0f, 132.0f}, {kCx + 9.0f, 158.0f}, {kCx + 2.0f, 158.0f}}, k.skin_shade);
    c.ellipse(kCx - 5.0f, 158.0f, 3.0f, 1.8f, scaled(k.skin_shade, 0.7f));
    c.ellipse(kCx + 5.0f, 158.0f, 3.0f, 1.8f, scaled(k.skin_shade, 0.7f));
}

// Chief Orwin: weathered, grey moustache, campaign hat with the corps badge, gold epaulettes.
void draw_chief(Canvas& c)
{
    // Fields in Look order: three skin tones, brows, iris, three jacket tones and shirt.
    const Look k{{214, 164, 126}, {170, 120, 88}, {236, 196, 160}, {196, 196, 190}, {70, 96, 120},
                 {44, 70, 44},    {28, 46, 28},   {78, 108, 70},   {196, 184, 150}};
    constexpr Rgb kGrey{184, 184, 178};
    constexpr Rgb kGreyDark{132, 132, 128};
    // Chest pieces follow draw_shoulders so they lie on the jacket.
    draw_shoulders(c, k);
    // Narrow shape from the collar down to a point at y 290, with a darker knot over its top.
    c.polygon({{kCx - 7.0f, 224.0f},
               {kCx + 7.0f, 224.0f},
               {kCx + 11.0f, 278.0f},
               {kCx, 290.0f},
               {kCx - 11.0f, 278.0f}},
              {96, 52, 34});
    c.polygon(
        {{kCx - 7.0f, 222.0f}, {kCx + 7.0f, 222.0f}, {kCx + 5.0f, 232.0f}, {kCx - 5.0f, 232.0f}},
        {74, 38, 24});
    // Lapels and insignia.
    c.polygon({{kCx - 34.0f, 212.0f}, {kCx - 12.0f, 276.0f}, {kCx - 44.0f, 256.0f}}, k.jacket_dark);
    c.polygon({{kCx + 34.0f, 212.0f}, {kCx + 12.0f, 276.0f}, {kCx + 44.0f, 256.0f}}, k.jacket_dark);
    // Mirrored gold epaulettes across each shoulder, from 50 to 96 pixels out from kCx, each with
    // a dark stroke along its length.
    for (const float side : {-1.0f, 1.0f}) {
        c.polygon({{kCx + side * 50.0f, 222.0f},
                   {kCx + side * 92.0f, 238.0f},
                   {kCx + side * 96.0f, 250.0f},
                   {kCx + side * 52.0f, 236.0f}},
                  kGold);
        c.stroke({kCx + side * 56.0f, 231.0f}, {kCx + side * 90.0f, 243.0f}, 1.4f, kGoldDark);
    }
    // Two-stripe ribbon bar with a gold divider on the viewer's left; the gold disc with a dark
    // centre sits opposite on the right.
    c.rect(kCx - 56.0f, 262.0f, kCx - 28.0f, 268.0f, {150, 40, 40});
    c.rect(kCx - 56.0f, 269.0f, kCx - 28.0f, 275.0f, {40, 80, 140});
    c.rect(kCx - 42.0f, 262.0f, kCx - 38.0f, 275.0f, kGold);
    c.disc(kCx + 42.0f, 268.0f, 8.0f, kGold);
    c.disc(kCx + 42.0f, 268.0f, 4.0f, kGoldDark);

    // Grey hair at the temples, then the face.
    c.ellipse(kCx - 44.0f, 118.0f, 12.0f, 22.0f, kGrey);
    c.ellipse(kCx + 44.0f, 118.0f, 12.0f, 22.0f, kGrey);
    draw_face(c, k, 3.0f);
    // Lines of a long career.
    for (const float y : {100.0f, 106.0f}) {
        c.stroke({kCx - 22.0f, y}, {kCx + 22.0f, y}, 1.2f, k.skin_shade);
    }
    for (const float side : {-1.0f, 1.0f}) {
        c.stroke({kCx + side * 14.0f, 150.0f}, {kCx + side * 22.0f, 178.0f}, 1.3f, k.skin_shade);
    }
    // Walrus moustache over a stern mouth.
    c.stroke({kCx - 12.0f, 180.0f}, {kCx + 12.0f, 180.0f}, 2.4f, {120, 70, 60});
    c.polygon({{kCx, 160.0f},
               {kCx + 14.0f, 161.0f},
               {kCx + 28.0f, 170.0f},
               {kCx + 30.0f, 182.0f},
               {kCx + 20.0f, 176.0f},
               {kCx, 173.0f},
               {kCx - 20.0f, 176.0f},
               {kCx - 30.0f, 182.0f},
               {kCx - 28.0f, 170.0f},
               {kCx - 14.0f, 161.0f}},
              kGrey);
    // Darker band on the moustache's underside, sharing the outer polygon's lower edge so only its
    // lower half is shaded.
    c.polygon({{kCx, 168.0f},
               {kCx + 20.0f, 172.0f},
               {kCx + 28.0f, 180.0f},
               {kCx + 20.0f, 176.0f},
               {kCx, 173.0f},
               {kCx - 20.0f, 176.0f},
               {kCx - 28.0f, 180.0f},
               {kCx - 20.0f, 172.0f}},
              kGreyDark);

    // Campaign hat: wide brim, pinched crown, band with the corps badge.
    constexpr Rgb kHat{150, 110, 62};
    constexpr Rgb kHatDark{100, 70, 38};
    constexpr Rgb kHatLight{190, 152, 98};
    // The dark ellipse reaches y 112 while the lit brim above it ends at y 106, which leaves a
    // 6-pixel dark lip under the brim.
    c.ellipse(kCx, 90.0f, 104.0f, 22.0f, kHatDark);
    c.lit_ellipse(kCx, 86.0f, 102.0f, 20.0f, kHatDark, kHat, kHatLight);
    // Crown rising from the brim line at y 88 to two peaks at y 20, with the centre dipping to 28.
    // The next polygon lights its left part, and the stroke marks the centre crease.
    c.polygon({{kCx - 48.0f, 88.0f},
               {kCx - 40.0f, 34.0f},
               {kCx - 14.0f, 20.0f},
               {kCx, 28.0f},
               {kCx + 14.0f, 20.0f},
               {kCx + 40.0f, 34.0f},
               {kCx + 48.0f, 88.0f}},
              kHat);
    c.polygon({{kCx - 48.0f, 88.0f},
               {kCx - 40.0f, 34.0f},
               {kCx - 14.0f, 20.0f},
               {kCx - 12.0f, 50.0f},
               {kCx - 24.0f, 88.0f}},
              kHatLight);
    c.stroke({kCx, 30.0f}, {kCx, 62.0f}, 3.0f, kHatDark);
    // Band from y 68 to 84; the badge drawn over it reaches above the band to y 62.
    c.rect(kCx - 48.0f, 68.0f, kCx + 48.0f, 84.0f, {58, 36, 22});
    c.polygon({{kCx, 62.0f},
               {kCx + 11.0f, 70.0f},
               {kCx + 8.0f, 86.0f},
               {kCx - 8.0f, 86.0f},
               {kCx - 11.0f, 70.0f}},
              kGold);
    c.triangle({kCx, 67.0f}, {kCx - 5.0f, 80.0f}, {kCx + 5.0f, 80.0f}, {40, 96, 48});
}

// Sergeant Bracken: auburn hair under a patrol cap, freckles, a scar, chevrons on the sleeve.
void draw_sergeant(Canvas& c)
{
    const Look k{{232, 188, 150}, {190, 142, 108}, {248, 214, 182}, {150, 72, 36}, {76, 120, 70},
                 {92, 98, 58},    {62, 66, 38},    {128, 134, 86},  {120, 124, 80}};
    constexpr Rgb kHair{168, 80, 38};
    constexpr Rgb kHairDark{118, 52, 24};
    draw_shoulders(c, k);
    // Dog tags on their chain, name tape and pocket.
    c.polyline({{kCx - 24.0f, 214.0f},
                {kCx - 10.0f, 246.0f},
                {kCx, 252.0f},
                {kCx + 10.0f, 246.0f},
                {kCx + 24.0f, 214.0f}},
               1.4f, {170, 170, 166});
    c.rect(kCx - 6.0f, 252.0f, kCx + 6.0f, 266.0f, {190, 190, 184});
    // Name tape on the viewer's right. The next four calls build the left pocket: its body, a
    // lighter flap, a dark flap edge and a button.
    c.rect(kCx + 30.0f, 246.0f, kCx + 76.0f, 254.0f, {60, 64, 36});
    c.rect(kCx - 74.0f, 256.0f, kCx - 36.0f, 292.0f, scaled(k.jacket, 0.85f));
    c.rect(kCx - 76.0f, 254.0f, kCx - 34.0f, 266.0f, k.jacket_light);
    c.rect(kCx - 76.0f, 266.0f, kCx - 34.0f, 268.0f, k.jacket_dark);
    c.disc(kCx - 55.0f, 262.0f, 2.2f, {60, 56, 40});
    // Sergeant's three chevrons on each shoulder.
    for (const float side : {-1.0f, 1.0f}) {
        // Three inverted Vs per shoulder at x 26 and 194, stacked at y 238, 247 and 256.
        for (int i = 0; i < 3; ++i) {
            const float y = 238.0f + i * 9.0f;
            const float x = kCx + side * 84.0f;
            c.polyline({{x - 9.0f, y + 6.0f}, {x, y}, {x + 9.0f, y + 6.0f}}, 3.0f, kGold);
        }
    }

    // Hair behind the ears, the face, then the fringe and the cap.
    c.ellipse(kCx - 46.0f, 140.0f, 14.0f, 30.0f, kHairDark);
    c.ellipse(kCx + 46.0f, 140.0f, 14.0f, 30.0f, kHairDark);
    draw_face(c, k, -1.5f);
    Rng rng(5150u);
    // Even i go to the left cheek and odd i to the right, 13 freckles each, placed 10 to 32 pixels
    // from kCx and between y 142 and 160.
    for (int i = 0; i < 26; ++i) {
        const float side = i % 2 ? 1.0f : -1.0f;
        c.disc(kCx + side * rng.uniform(10.0f, 32.0f), rng.uniform(142.0f, 160.0f), 1.0f,
               {196, 128, 88});
    }
    // Pale scar on the right cheek, drawn after the freckles so it crosses them.
    c.stroke({kCx + 26.0f, 146.0f}, {kCx + 36.0f, 166.0f}, 1.6f, {244, 206, 186});
    // The right end sits at y 178 against 180 on the left, giving a lopsided mouth.
    c.polyline({{kCx - 14.0f, 180.0f}, {kCx, 182.0f}, {kCx + 15.0f, 178.0f}}, 2.6f, {166, 92, 80});
    // Fringe drawn after the face, so its jagged lower edge, from y 98 to 112, lies over the
    // forehead.
    c.polygon({{kCx - 46.0f, 110.0f},
               {kCx - 34.0f, 86.0f},
               {kCx + 38.0f, 86.0f},
               {kCx + 48.0f, 112.0f},
               {kCx + 30.0f, 100.0f},
               {kCx + 20.0f, 108.0f},
               {kCx + 6.0f, 98.0f},
               {kCx - 10.0f, 106.0f},
               {kCx - 24.0f, 98.0f},
               {kCx - 34.0f, 110.0f}},
              kHair);

    // Patrol cap with its bill and a small corps badge.
    constexpr Rgb kCap{96, 104, 60};
    constexpr Rgb kCapDark{62, 68, 38};
    // Crown from y 40 to 92 with a lighter left panel from offset. A dark band covers the top, and
    // two ellipses below form the bill with a darker underside.
    c.polygon(
        {{kCx - 54.0f, 92.0f}, {kCx - 48.0f, 40.0f}, {kCx + 48.0f, 40.0f}, {kCx + 54.0f, 92.0f}},
        kCap);
    c.polygon(
        {{kCx - 54.0f, 92.0f}, {kCx - 48.0f, 40.0f}, {kCx - 30.0f, 40.0f}, {kCx - 34.0f, 92.0f}},
        offset(kCap, 22));
    c.rect(kCx - 48.0f, 36.0f, kCx + 48.0f, 44.0f, kCapDark);
    c.ellipse(kCx, 96.0f, 60.0f, 11.0f, kCapDark);
    c.ellipse(kCx, 93.0f, 58.0f, 7.0f, scaled(kCapDark, 0.8f));
    c.disc(kCx, 66.0f, 9.0f, kGold);
    c.triangle({kCx, 59.0f}, {kCx - 6.0f, 72.0f}, {kCx + 6.0f, 72.0f}, {40, 96, 48});
}

// A portrait with its dark outline.
Bitmap portrait(const std::function<void(Canvas&)>& draw)
{
    // The outline is added to the bitmap that draw_supersampled returns.
    Bitmap picture = draw_supersampled(kPortraitWidth, kPortraitHeight, kScale, draw);
    outline_sprite(picture.get(), kOutline);
    return picture;
}

} // namespace

// chef.bmp.
Bitmap make_chief_portrait()
{
    return portrait(draw_chief);
}

// sergent.bmp.
Bitmap make_sergeant_portrait()
{
    return portrait(draw_sergeant);
}
