// The picture families of Grovefire: each function draws its pictures and saves them below
// the output root through the writer.
#pragma once

#include "canvas.h"

#include <vector>

void make_tree_pictures(const PictureWriter& writer);
void make_shot_pictures(const PictureWriter& writer);
void make_monster_pictures(const PictureWriter& writer);
void make_player_pictures(const PictureWriter& writer);
// What the briefing shows of level 1 on the map on the command table.
struct LevelMap {
    Bitmap background;
    std::vector<Point> route; // the ranger's trail from the start to the depot, map pixels
    Point start;
    Point depot;
    Point tower;
};
LevelMap make_level_pictures(const PictureWriter& writer);
void make_menu_pictures(const PictureWriter& writer);
void make_pause_pictures(const PictureWriter& writer);
void make_end_pictures(const PictureWriter& writer);
void make_briefing_pictures(const PictureWriter& writer, const LevelMap& level);
