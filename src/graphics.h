// Colour decoding, frame drawing, presentation and the image table.
#pragma once

#include <allegro.h>

#include "game.h"
#include "monster.h"
#include "shot.h"
#include "tree.h"

/*
 * read_probe_colour: what a probe makes of one colour: a shot, a tree, a
 * monster or a wall. Writes the kind and number met into *found and
 * returns true, or returns false and leaves *found alone for any other
 * colour (ground, markers, white). The four tests exclude one another.
 * Inline so that the probe's fast path reads its rows at no extra cost.
 */
inline bool read_probe_colour(int r, int g, int b, t_test* found)
{
    if ((r | g) == 0)
        return false; // black ground: the commonest case
    if (r == 1 && g != 0) {
        found->nb = shot_number(r, g, b);
        found->type = SHOT;
        return true;
    }
    if (g != 0 && r == 0) {
        found->nb = tree_number(r, g, b);
        found->type = TREE;
        return true;
    }
    if (r != 0 && g == 0) {
        found->nb = monster_number(r, g, b);
        found->type = MONSTER;
        return true;
    }
    if (r == 254 && g == 254 && b == 254) {
        found->nb = 0;
        found->type = UNCROSSABLE;
        return true;
    }
    return false;
}

void test_circle_pixel(BITMAP* bmp, int x, int y, int pixel_test);
void get_object_type(int pixel, int* current_object_type, int* current_objet_number);
void display_bitmap_from_map(t_environment* environment, t_display* displayed);
void blit_frame(t_environment* environment);
void import_bitmap(BITMAP** type, int level);

// Prints the debug line into `text` (size `size`); the line itself is
// printed on the bitmaps by blit_frame.
void format_debug_line(const t_environment* environment, int mouse_x_now, int mouse_y_now,
                       char* text, int size);
