// Picture loading, graphics set-up, the circle probe and table helpers.
#pragma once

#include <memory>

#include <allegro.h>

#include "game.h"

// The finding of the probe under way, written by its pixel callback.
extern t_test temp_test;

// Owns a bitmap for the length of a screen.
struct bitmap_deleter {
    void operator()(BITMAP* bitmap) const { destroy_bitmap(bitmap); }
};
using unique_bitmap = std::unique_ptr<BITMAP, bitmap_deleter>;

BITMAP* load_picture(const char* pictureName);
BITMAP* load_bitmap_check(const char* pictureName);
void secured_allegro_init(int fullscreen, int width_screen, int height_screen);
void extend_do_circle(BITMAP* bmp, float x, float y, int radius, t_test* test);
void init_test(t_test* test);
void init_tab(void** tab, int max);

/* free_slot: the lowest empty slot of an actor table, or -1 when all 1000 are live. */
template <typename Actor> int free_slot(Actor* const* table)
{
    for (int i = 0; i < ACTOR_SLOTS; i++)
        if (table[i] == NULL)
            return i;
    return -1;
}
