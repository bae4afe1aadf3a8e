// Panels and item boards shared by Grovefire's menu, pause, briefing and end pictures.
#include "ui.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

constexpr Rgb kFrameDark{52, 33, 18};
constexpr Rgb kFrameLight{138, 98, 58};
constexpr Rgb kIron{74, 74, 78};
constexpr Rgb kIronLight{130, 130, 136};
// Width of a flame icon as a fraction of its height.
constexpr float kFlameIconAspect = 0.64f;

// True when (x, y) lies inside r with its corners rounded by radius.
bool inside_rounded(const Rect& r, int x, int y, int radius)
{
    const int cx = std::clamp(x, r.x0 + radius, r.x1 - radius);
    const int cy = std::clamp(y, r.y0 + radius, r.y1 - radius);
    const int dx = x - cx;
    const int dy = y - cy;
    return dx * dx + dy * dy <= radius * radius;
}

// Planked wooden surface with a bevelled frame of width `frame`, corners rounded.
void fill_planks(BITMAP* dst, const Rect& r, Rgb wood, int plank, int frame, int radius,
                 uint32_t seed)
{
    for (int y = r.y0; y <= r.y1; ++y) {
        for (int x = r.x0; x <= r.x1; ++x) {
            if (!inside_rounded(r, x, y, radius)) {
                continue;
            }
            const int edge = r.inset(x, y);
            Rgb c = wood_grain(x, y, wood, seed);
            if ((y - r.y0) % plank == 0) {
                c = scaled(c, 0.62f);
            }
            if (edge < frame) {
                const bool upper_left = (x - r.x0) + (y - r.y0) < (r.x1 - x) + (r.y1 - y);
                c = wood_grain(x, y, upper_left ? kFrameLight : scaled(kFrameLight, 0.7f),
                               seed + 7);
                if (edge == 0 || edge == frame - 1) {
                    c = kFrameDark;
                }
            }
            put_px(dst, x, y, to_colour(c));
        }
    }
}

// A round nail head or rivet.
void draw_rivet(BITMAP* dst, int x, int y, int r)
{
    circlefill(dst, x, y, r, to_colour(scaled(kIron, 0.7f)));
    circlefill(dst, x - r / 3, y - r / 3, std::max(1, r / 2), to_colour(kIronLight));
}

// Square iron plate with a rivet in the middle, top-left corner at (x, y).
void draw_iron_plate(BITMAP* dst, int x, int y, int size)
{
    rectfill(dst, x, y, x + size, y + size, to_colour(kIron));
    rect(dst, x, y, x + size, y + size, to_colour(scaled(kIron, 0.55f)));
    draw_rivet(dst, x + size / 2, y + size / 2, 4);
}

} // namespace

// Grain streaks and flecks over a base wood colour.
Rgb wood_grain(int x, int y, Rgb base, uint32_t seed)
{
    const float streak = fractal_noise(x * 0.018f, y * 0.42f, 3, seed);
    const float fleck = value_noise(x * 0.5f, y * 0.9f, seed + 3);
    return scaled(base, 0.78f + 0.36f * streak + 0.08f * fleck);
}

// Dark plank panel with iron corner plates.
void draw_wood_panel(BITMAP* dst, const Rect& r, uint32_t seed)
{
    fill_planks(dst, r, {66, 45, 28}, 22, 8, 10, seed);
    constexpr int kPlate = 22;
    for (const int x : {r.x0 + 4, r.x1 - 4 - kPlate}) {
        for (const int y : {r.y0 + 4, r.y1 - 4 - kPlate}) {
            draw_iron_plate(dst, x, y, kPlate);
        }
    }
}

// Parchment with mottled ageing inside a thin wooden border.
void draw_parchment(BITMAP* dst, const Rect& r, uint32_t seed)
{
    constexpr Rgb kPaper{224, 210, 172};
    constexpr Rgb kBorder{92, 60, 34};
    for (int y = r.y0; y <= r.y1; ++y) {
        for (int x = r.x0; x <= r.x1; ++x) {
            if (!inside_rounded(r, x, y, 12)) {
                continue;
            }
            const int edge = r.inset(x, y);
            Rgb c;
            if (edge < 4) {
                c = wood_grain(x, y, kBorder, seed);
            } else {
                const float mottle = fractal_noise(x * 0.02f, y * 0.02f, 4, seed + 1);
                c = scaled(kPaper, 0.9f + 0.12f * mottle);
                c = scaled(c, 1.0f - 0.12f * (1.0f - smoothstep(4.0f, 18.0f, edge)));
                if (edge == 5) {
                    c = scaled(c, 0.8f);
                }
            }
            put_px(dst, x, y, to_colour(c));
        }
    }
}

// Wooden item board, plain or lit.
void draw_item_board(BITMAP* dst, const Rect& r, const std::string& label, int text_scale, bool lit,
                     uint32_t seed)
{
    const Rgb wood = lit ? Rgb{170, 104, 48} : Rgb{112, 76, 44};
    const int radius = std::min(8, r.height() / 4);
    fill_planks(dst, r, wood, std::max(10, r.height() / 3), 3, radius, seed);
    if (lit) {
        // An ember glow creeping in from the edges.
        for (int y = r.y0; y <= r.y1; ++y) {
            for (int x = r.x0; x <= r.x1; ++x) {
                if (!inside_rounded(r, x, y, radius)) {
                    continue;
                }
                const int edge = r.inset(x, y);
                if (edge < 3) {
                    put_px(dst, x, y, to_colour(edge == 1 ? Rgb{255, 210, 90} : Rgb{232, 120, 30}));
                } else if (edge < 12) {
                    blend_px(dst, x, y, {255, 150, 40}, 0.45f * (1.0f - (edge - 3) / 9.0f));
                }
            }
        }
    }
    const int nail = std::max(2, r.height() / 16);
    for (const int x : {r.x0 + 3 + nail, r.x1 - 3 - nail}) {
        for (const int y : {r.y0 + 3 + nail, r.y1 - 3 - nail}) {
            draw_rivet(dst, x, y, nail);
        }
    }

    TextStyle style = panel_text_style(text_scale);
    if (lit) {
        style.fill = {255, 246, 170};
        style.fill_bottom = {255, 170, 60};
        style.outline_colour = {70, 22, 6};
    }
    const int text_h = kFontCell * text_scale;
    const int y = r.centre_y() - text_h / 2;
    draw_text(dst, label, r.centre_x(), y, style, Align::Centre);
    if (lit) {
        // Flame markers centred in the free margin on each side of the label, as big as fits.
        const int margin = (r.width() - text_width(label, text_scale)) / 2;
        const int flame_h = std::min(
            {text_h + 6, r.height() - 10, static_cast<int>((margin - 5) / kFlameIconAspect)});
        if (flame_h >= 12) {
            const int base = r.centre_y() + flame_h / 2;
            const int inset = margin / 2 + 1;
            draw_flame_icon(dst, r.x0 + inset, base, flame_h);
            draw_flame_icon(dst, r.x1 - inset, base, flame_h);
        }
    }
}

// Teardrop flame: red edge, orange body, yellow heart.
void draw_flame_icon(BITMAP* dst, int x, int base_y, int h)
{
    const Rgb layers[] = {{150, 30, 10}, {236, 96, 24}, {255, 176, 52}, {255, 232, 140}};
    for (int i = 0; i < 4; ++i) {
        const float k = 1.0f - i * 0.22f;
        const float w = h * kFlameIconAspect * 0.5f * k;
        const float bottom = static_cast<float>(base_y) - i * h * 0.04f;
        const float top = bottom - h * k;
        const int cy = static_cast<int>(bottom - w);
        circlefill(dst, x, cy, static_cast<int>(w), to_colour(layers[i]));
        ::triangle(dst, x - static_cast<int>(w), cy, x + static_cast<int>(w), cy, x,
                   static_cast<int>(top), to_colour(layers[i]));
    }
}

// Fails on the first mask pixel inside r.
void require_opaque(BITMAP* picture, const Rect& r, const std::string& what)
{
    for (int y = r.y0; y <= r.y1; ++y) {
        for (int x = r.x0; x <= r.x1; ++x) {
            if (is_mask(get_px(picture, x, y))) {
                throw std::runtime_error(what + ": see-through pixel at (" + std::to_string(x) +
                                         ", " + std::to_string(y) + ")");
            }
        }
    }
}

// Fails on the first drawn pixel outside r.
void require_mask_outside(BITMAP* picture, const Rect& r, const std::string& what)
{
    for (int y = 0; y < picture->h; ++y) {
        for (int x = 0; x < picture->w; ++x) {
            if (!r.contains(x, y) && !is_mask(get_px(picture, x, y))) {
                throw std::runtime_error(what + ": drawn pixel outside its item at (" +
                                         std::to_string(x) + ", " + std::to_string(y) + ")");
            }
        }
    }
}

// Yellow to red lettering, outlined and shadowed.
TextStyle fire_title_style(int scale)
{
    TextStyle style;
    style.scale = scale;
    style.fill = {255, 232, 120};
    style.fill_bottom = {222, 64, 18};
    style.outline = std::max(2, scale / 2);
    style.outline_colour = {34, 14, 6};
    style.shadow = std::max(2, scale / 2);
    style.shadow_colour = {10, 6, 4};
    return style;
}

// Cream lettering, outlined and shadowed.
TextStyle panel_text_style(int scale)
{
    TextStyle style;
    style.scale = scale;
    style.fill = {238, 222, 180};
    style.outline = std::max(1, scale / 2);
    style.outline_colour = {30, 18, 8};
    style.shadow = std::max(1, scale / 2);
    style.shadow_colour = {16, 10, 4};
    return style;
}
