// Lettering for Grovefire's pictures: Allegro's 8x8 font enlarged with crisp edges, with
// optional outline, drop shadow and vertical colour ramp.
#pragma once

#include "canvas.h"

#include <string>

enum class Align { Left, Centre, Right };

struct TextStyle {
    int scale = 2;               // final pixels per font pixel
    Rgb fill{236, 226, 196};     // colour at the top of the letters
    Rgb fill_bottom{-1, -1, -1}; // colour at the bottom; negative red means "same as fill"
    int outline = 0;             // outline thickness in pixels, 0 for none
    Rgb outline_colour{20, 14, 8};
    int shadow = 0; // drop shadow offset in pixels (down and right), 0 for none
    Rgb shadow_colour{12, 8, 4};
};

constexpr int kFontCell = 8;

int text_width(const std::string& s, int scale);

// Draws s with its top edge at y; x is the left edge, centre or right edge depending on align.
void draw_text(BITMAP* dst, const std::string& s, int x, int y, const TextStyle& style,
               Align align = Align::Left);
