// Starts Allegro on the X display named by DISPLAY with an 800x600 window,
// for tests of rules that read the screen or draw on it. The input state is
// the tests' own.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <allegro.h>
#include <gtest/gtest.h>

namespace {

// A program that cannot start Allegro ends here with a failing status. A
// failed assertion in an environment's SetUp would instead mark every test
// skipped, and ctest counts skipped tests as passing.
[[noreturn]] void fail_to_start(const char* step, const char* why)
{
    std::fprintf(stderr, "window tests could not start: %s: %s\n", step,
                 why[0] != '\0' ? why : "Allegro gave no reason");
    std::exit(1);
}

class window_allegro : public ::testing::Environment {
  public:
    void SetUp() override
    {
        if (getenv("DISPLAY") == nullptr)
            fail_to_start("DISPLAY", "not set: these tests need an X display (Xvfb)");
        // An X server that resets when its last client leaves refuses the
        // clients that come during the reset: run Xvfb with -noreset, as the
        // test command does.
        if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0)
            fail_to_start("install_allegro", allegro_error[0] != '\0'
                                                 ? allegro_error
                                                 : "no X display (an Xvfb without -noreset "
                                                   "may be resetting)");
        // No keyboard or mouse driver: the tests write key[], mouse_x, mouse_y
        // and mouse_b themselves, and real X events (windows of other tests
        // appearing under the pointer) must not overwrite them.
        install_timer();
        set_color_depth(desktop_color_depth());
        if (desktop_color_depth() != 32)
            fail_to_start("desktop_color_depth", "not 32: run Xvfb with a 24-bit screen");
        if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 800, 600, 0, 0) != 0)
            fail_to_start("set_gfx_mode", allegro_error);
    }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new window_allegro);

} // namespace
