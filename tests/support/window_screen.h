// Reading the real screen back in window tests, where the game's waits run
// on another thread and draw when they get to it.
#pragma once

#include <chrono>
#include <functional>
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

// A colour that none of the window tests' pictures paints.
const rgb unpainted = {1, 2, 3};

// Paints (x, y) with `unpainted` and waits, within five seconds and while
// the screen has not `ended`, for it to draw over it: a pass of a screen's
// loop that draws there began after this call.
inline bool screen_draws_over(
    int x, int y, const std::function<bool()>& ended = [] { return false; })
{
    putpixel(screen, x, y, makecol(unpainted.r, unpainted.g, unpainted.b));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (on_screen(x, y) == unpainted) {
        if (ended() || std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// For a screen whose loop draws (x, y) on every pass: true once it has drawn
// there twice after this call. The first of those passes began after the
// call, so it read the keys and buttons held at the call, and the second
// shows that it went round instead of ending on them.
inline bool screen_goes_round(
    int x, int y, const std::function<bool()>& ended = [] { return false; })
{
    return screen_draws_over(x, y, ended) && screen_draws_over(x, y, ended);
}
