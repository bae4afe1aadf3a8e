// Lettering for Grovefire's pictures.
#include "text.h"

#include <vector>

namespace {

// The font pixels of s at 1x: cover[y][x] is true where a letter covers the pixel.
std::vector<std::vector<bool>> glyph_pixels(const std::string& s)
{
    const int w = text_length(font, s.c_str());
    const int h = text_height(font);
    Bitmap glyphs = make_bitmap(w, h);
    textout_ex(glyphs.get(), font, s.c_str(), 0, 0, to_colour({250, 250, 250}), -1);
    std::vector<std::vector<bool>> cover(h, std::vector<bool>(w, false));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            cover[y][x] = !is_mask(get_px(glyphs.get(), x, y));
        }
    }
    return cover;
}

// Paints every covered font pixel as a block `scale` wide, grown by `grow` on each side.
void paint_blocks(BITMAP* dst, const std::vector<std::vector<bool>>& cover, int x, int y, int scale,
                  int grow, Rgb colour)
{
    const int c = to_colour(colour);
    for (size_t gy = 0; gy < cover.size(); ++gy) {
        for (size_t gx = 0; gx < cover[gy].size(); ++gx) {
            if (cover[gy][gx]) {
                const int px = x + static_cast<int>(gx) * scale;
                const int py = y + static_cast<int>(gy) * scale;
                rectfill(dst, px - grow, py - grow, px + scale - 1 + grow, py + scale - 1 + grow,
                         c);
            }
        }
    }
}

} // namespace

// Width of s in pixels at the given scale.
int text_width(const std::string& s, int scale)
{
    return static_cast<int>(s.size()) * kFontCell * scale;
}

// Enlarged font text with outline, shadow and colour ramp.
void draw_text(BITMAP* dst, const std::string& s, int x, int y, const TextStyle& style, Align align)
{
    if (s.empty()) {
        return;
    }
    const int width = text_width(s, style.scale);
    if (align == Align::Centre) {
        x -= width / 2;
    } else if (align == Align::Right) {
        x -= width;
    }
    const auto cover = glyph_pixels(s);
    const int scale = style.scale;
    if (style.shadow > 0) {
        paint_blocks(dst, cover, x + style.shadow, y + style.shadow, scale, style.outline,
                     style.shadow_colour);
    }
    if (style.outline > 0) {
        paint_blocks(dst, cover, x, y, scale, style.outline, style.outline_colour);
    }
    const bool ramp = style.fill_bottom.r >= 0;
    const int height = kFontCell * scale;
    for (size_t gy = 0; gy < cover.size(); ++gy) {
        for (size_t gx = 0; gx < cover[gy].size(); ++gx) {
            if (!cover[gy][gx]) {
                continue;
            }
            const int px = x + static_cast<int>(gx) * scale;
            const int py = y + static_cast<int>(gy) * scale;
            for (int row = 0; row < scale; ++row) {
                const float t = static_cast<float>(py + row - y) / static_cast<float>(height - 1);
                const Rgb c = ramp ? mix(style.fill, style.fill_bottom, t) : style.fill;
                hline(dst, px, py + row, px + scale - 1, to_colour(c));
            }
        }
    }
}
