// Fire spreading from a burning tree.
#pragma once

#include "game.h"

void test_burn(t_environment* environment, int i);
