// Briefing portraits, drawn masked in the lower left corner of the screen.
#pragma once

#include "canvas.h"

constexpr int kPortraitWidth = 220;
constexpr int kPortraitHeight = 300;

Bitmap make_chief_portrait();
Bitmap make_sergeant_portrait();
