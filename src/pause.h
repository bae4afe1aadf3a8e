// The pause screen.
#pragma once

#include "game.h"

void menu(t_environment* environment);
