// Colour decoding, frame drawing, presentation and the image table.
#pragma once

#include <allegro.h>

#include "game.h"

void test_circle_pixel(BITMAP* bmp, int x, int y, int pixel_test);
void get_object_type(int pixel, int* current_object_type, int* current_objet_number);
void display_bitmap_from_map(t_environment* environment, t_display* displayed);
void blit_frame(t_environment* environment);
void import_bitmap(BITMAP** type, int level);

// Prints the debug line into `text` (size `size`); the line itself is
// printed on the bitmaps by blit_frame.
void format_debug_line(const t_environment* environment, int mouse_x_now, int mouse_y_now,
                       char* text, int size);
