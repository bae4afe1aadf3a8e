// Starts Allegro on the X display named by DISPLAY with an 800x600 window,
// for tests of rules that read the screen or draw on it. The input state is
// the tests' own.
#include <cerrno>
#include <cstdlib>

#include <allegro.h>
#include <gtest/gtest.h>

namespace {

class window_allegro : public ::testing::Environment {
  public:
    void SetUp() override
    {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "these tests need an X display (Xvfb)";
        ASSERT_EQ(install_allegro(SYSTEM_AUTODETECT, &errno, atexit), 0) << allegro_error;
        // No keyboard or mouse driver: the tests write key[], mouse_x, mouse_y
        // and mouse_b themselves, and real X events (windows of other tests
        // appearing under the pointer) must not overwrite them.
        install_timer();
        set_color_depth(desktop_color_depth());
        ASSERT_EQ(desktop_color_depth(), 32) << "run Xvfb with a 24-bit screen";
        ASSERT_EQ(set_gfx_mode(GFX_AUTODETECT_WINDOWED, 800, 600, 0, 0), 0) << allegro_error;
    }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new window_allegro);

} // namespace
