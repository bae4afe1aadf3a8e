// Reading the real screen back in window tests, where the game's waits run
// on another thread and draw when they get to it.
#pragma once

#include <chrono>
#include <thread>

#include <allegro.h>

#include "allegro_fixture.h"

inline rgb on_screen(int x, int y)
{
    return pixel_rgb(screen, x, y);
}

// Waits, within five seconds, for the screen to show `colour` at (x, y).
inline bool screen_shows(int x, int y, rgb colour)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!(on_screen(x, y) == colour)) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
