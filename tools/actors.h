// Single cells of the actors' sheets, for screens that show the ranger or a thornling
// outside the game (title menu, end pictures).
#pragma once

#include "canvas.h"

// Monster cell (32 x 42) of the given sheet row (state * 4 + facing) and animation frame.
Bitmap make_thornling(int row, int frame);

// Ranger cell (100 x 137, feet at (50, 127)) of the given sheet row (0 down, 1 left,
// 2 right, 3 up) and walk frame; `aiming` picks the shooting sheet.
Bitmap make_ranger(int row, int frame, bool aiming);
