// Scenery shared by the level, the title menu and the end screens: grass, trees in their
// burning stages, flames and the ranger's lookout tower.
#pragma once

#include "canvas.h"

#include <vector>

// Tree pictures: the game centres one on the tree's spot with its bottom 26 px below it.
constexpr int kTreeWidth = 64;
constexpr int kTreeHeight = 80;
constexpr float kTreeSpotX = 32.0f;
constexpr float kTreeSpotY = kTreeHeight - 26.0f;

enum class TreeStage { Healthy, SmallFlames, BigFlames, Charred };

// A tree whose trunk stands on (x, y), in the given stage of burning.
void draw_tree(Canvas& canvas, float x, float y, TreeStage stage, uint32_t seed);
Bitmap make_tree_picture(TreeStage stage);

// A tongue of flame standing on (x, base_y), w wide and h tall.
void draw_flame(Canvas& canvas, float x, float base_y, float w, float h);
// A jet of flame hanging down from (x, top_y), w wide and h long (rocket exhaust).
void draw_flame_down(Canvas& canvas, float x, float top_y, float w, float h);

// Lookout tower picture: legs standing on kTowerSpot, cabin, roof and the ranger flag.
constexpr int kTowerWidth = 100;
constexpr int kTowerHeight = 262;
constexpr Point kTowerSpot{50.0f, 250.0f};
Bitmap make_tower_picture();

// Meadow colour at map pixel (x, y): broad patches of lush and dry grass with fine texture.
Rgb grass_colour(int x, int y, uint32_t seed);

// Smooth curve through the control points (Catmull-Rom), as a dense polyline.
std::vector<Point> smooth_curve(const std::vector<Point>& ctrl);

// Adds a trail along the curve through ctrl to a width x height cover map (0..1 per pixel,
// the strongest trail wins), with a ragged edge.
void add_trail_cover(std::vector<float>& cover, int width, int height,
                     const std::vector<Point>& ctrl, float half_width, float strength);

// Trodden dirt of a trail at (x, y).
Rgb trail_dirt(int x, int y);

// Sprinkles tufts, flowers and pebbles over a grass area; keep(x, y) says where they may go.
void scatter_meadow_details(BITMAP* dst, int x0, int y0, int x1, int y1, int count, uint32_t seed,
                            const std::function<bool(int, int)>& keep);
