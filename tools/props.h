// Solid props of level 1: each is a sprite stamped into the background, and every pixel it
// covers becomes wall in the collision picture, so what the player sees is what blocks him.
#pragma once

#include "canvas.h"

// The ranger's jeep, parked nose north: 48 x 84.
Bitmap make_jeep();
// Supply crates stacked beside the depot: 72 x 118.
Bitmap make_crate_stack();
// A rail fence seen from the south running `length` pixels east-west (height 16).
Bitmap make_fence_east_west(int length);
// A rail fence running `length` pixels north-south (width 8).
Bitmap make_fence_north_south(int length);
// A fallen trunk from (0, 0)-relative point a to b inside a w x h picture.
Bitmap make_fallen_log(int w, int h, Point a, Point b);
