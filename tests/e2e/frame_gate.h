// The frame gate: what the end-to-end harness and the game share through a small file mapped
// into both. The game runs with frame_gate.cpp preloaded, which reads the frame clock off each
// debug line the game prints and, when the harness asks, holds the game there: the pass has
// run its rules, its picture is not yet on the screen, and the frame before stays shown. The
// harness lets the held game run a counted number of frames, so its looks are paced by the
// game's own clock, not by milliseconds. (The window cuts the debug line off before its frame
// clock, so the harness reads the clock here rather than on the screen.)
#pragma once

#include <atomic>
#include <cstdint>

namespace e2e {

// The environment that hands the gate its file, and the seed time() answers with.
constexpr const char* frame_gate_variable = "GROVEFIRE_E2E_GATE";
constexpr const char* seed_variable = "GROVEFIRE_E2E_SEED";

constexpr std::int64_t hold_nowhere = INT64_MAX;
constexpr int gate_keys = 128; // Allegro's key[] has KEY_MAX (127) entries
constexpr int gate_line_size = 256;
constexpr std::int32_t rest_nowhere = INT32_MAX;
constexpr int gate_rests = 64; // the rests whose length is kept: the briefing has 17 pages

struct FrameGate {
    // Written by the game.
    std::atomic<std::int64_t> printed; // the frame of the last debug line printed; -1 before any
    std::atomic<std::int64_t> held;    // the frame whose debug line it waits at; -1 while it runs
    std::atomic<std::int32_t> seeded;  // 1 once the game has asked time() for its seed
    // Allegro's input state as the game reads it, kept current from the game's first picture
    // on, every millisecond or so.
    std::atomic<std::int32_t> mouse_x;
    std::atomic<std::int32_t> mouse_y;
    std::atomic<std::int32_t> mouse_b;
    std::atomic<std::uint8_t> key[gate_keys];
    // The whole debug line of the held frame (it runs past the window's right edge), valid
    // while the game is held.
    char line[gate_line_size];
    // The pictures the game has loaded, and the last one's path: outside its set-up, a picture
    // loaded is a screen of its own opening (the pause screen, an end picture).
    std::atomic<std::int32_t> loads;
    char loaded[gate_line_size];
    // The processor time the game's main thread has spent, in nanoseconds, kept current with
    // the input state (-1 until the first picture is loaded). A screen that polls in a loop of
    // its own spends it polling: a millisecond of it is a great many passes of its loop.
    std::atomic<std::int64_t> main_cpu_ns;
    // The rests the game's main thread began and ended, the one it is held in (0 when none),
    // and for each of the first gate_rests rests the milliseconds asked and how long the real
    // rest lasted, measured in the game, in microseconds (-1 until it ended). rest_end_cpu_ns
    // is the main thread's processor time when its last rest ended.
    std::atomic<std::int32_t> rests_begun;
    std::atomic<std::int32_t> rests_ended;
    std::atomic<std::int32_t> rest_held;
    std::atomic<std::int32_t> rest_asked_ms[gate_rests];
    std::atomic<std::int64_t> rest_lasted_us[gate_rests];
    std::atomic<std::int64_t> rest_end_cpu_ns;

    // Written by the harness: the game waits at the debug line of this frame or any later one.
    std::atomic<std::int64_t> hold;
    // Written by the harness: the game waits inside rest number rest_hold (counted from 1) or
    // any later one, before the real rest begins.
    std::atomic<std::int32_t> rest_hold;
};

static_assert(std::atomic<std::int64_t>::is_always_lock_free,
              "the gate is shared between processes: its counters must be lock-free");

} // namespace e2e
