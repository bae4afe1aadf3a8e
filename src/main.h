// Entry point and title menu.
#pragma once

#include <allegro.h>

// Items of the title menu.
enum title_item { TITLE_NONE = 0, TITLE_PLAY = 1, TITLE_QUIT = 2 };

// The item whose hover rectangle holds the pointer at (x, y), screen pixels.
int title_item_at(int x, int y);

// Runs the title menu until play or quit is chosen; returns that choice.
int title_menu(BITMAP* menu, BITMAP* play, BITMAP* quit);
