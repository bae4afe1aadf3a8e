// Panels and item boards shared by Grovefire's menu, pause, briefing and end pictures.
#pragma once

#include "canvas.h"
#include "text.h"

#include <algorithm>
#include <string>

// Screen rectangle with inclusive corners, as the game's hit boxes are given.
struct Rect {
    int x0;
    int y0;
    int x1;
    int y1;
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
    int centre_x() const { return (x0 + x1 + 1) / 2; }
    int centre_y() const { return (y0 + y1 + 1) / 2; }
    bool contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    // Distance in pixels from an inside point to the nearest edge (0 on the edge).
    int inset(int x, int y) const
    {
        return std::min(std::min(x - x0, x1 - x), std::min(y - y0, y1 - y));
    }
};

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// Colour of wood grain at (x, y): streaks along x around the base colour.
Rgb wood_grain(int x, int y, Rgb base, uint32_t seed);

// Dark plank panel with a bevelled frame and iron corner plates (pause and end screens).
void draw_wood_panel(BITMAP* dst, const Rect& r, uint32_t seed);

// Sheet of parchment in a thin wooden border (briefing speech).
void draw_parchment(BITMAP* dst, const Rect& r, uint32_t seed);

// A wooden sign board filling r with its label centred. A lit board glows like embers,
// with flame markers beside the label, so the item under the pointer is plain to see.
void draw_item_board(BITMAP* dst, const Rect& r, const std::string& label, int text_scale, bool lit,
                     uint32_t seed);

// Small flame icon standing on (x, base_y), h pixels tall (used as a marker and for fires).
void draw_flame_icon(BITMAP* dst, int x, int base_y, int h);

// Checks on finished screen pictures; they throw std::runtime_error naming `what`.
// Every pixel of r is opaque (pictures copied whole, or panels the game redraws over items).
void require_opaque(BITMAP* picture, const Rect& r, const std::string& what);
// Every pixel outside r is mask (a highlight that must not spill over its item).
void require_mask_outside(BITMAP* picture, const Rect& r, const std::string& what);

// Title lettering: fire colours with a dark outline and shadow.
TextStyle fire_title_style(int scale);
// Body lettering on dark wood: cream with a dark outline.
TextStyle panel_text_style(int scale);
