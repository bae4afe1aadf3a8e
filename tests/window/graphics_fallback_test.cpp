// The graphics-mode start-up: a mode that cannot be opened is reported and
// the game falls back to an 800x600 window.
#include <cstdlib>
#include <string>

#include <allegro.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "common.h"

namespace {

// allegro_message shows its text with xmessage, which waits for a click, when
// it is on PATH; with PATH naming only an empty folder it prints the text on
// standard output instead, where the test reads it.
struct no_xmessage {
    no_xmessage() : old_path(getenv("PATH") != nullptr ? getenv("PATH") : "")
    {
        char name[] = "/tmp/grovefire_no_xmessage_XXXXXX";
        folder = mkdtemp(name) != nullptr ? name : "/nonexistent";
        setenv("PATH", folder.c_str(), 1);
    }
    ~no_xmessage()
    {
        setenv("PATH", old_path.c_str(), 1);
        rmdir(folder.c_str());
    }
    std::string old_path, folder;
};

TEST(graphics_fallback, a_mode_that_cannot_open_is_reported_and_an_800x600_window_opens_instead)
{
    // Allegro's X driver opens any positive size, full screen or windowed,
    // on Xvfb; a negative one it refuses.
    struct row {
        const char* what;
        int fullscreen;
        const char* message;
    };
    const row rows[] = {
        {"full screen", 1, "prb gfx mode, back to default resolution"},
        {"windowed", 0, "prb gfx mode, back to defaut resolution"},
    };
    for (const row& r : rows) {
        no_xmessage path;
        testing::internal::CaptureStdout();
        secured_allegro_init(r.fullscreen, -640, -480);
        const std::string said = testing::internal::GetCapturedStdout();
        ASSERT_NE(screen, nullptr) << r.what;
        EXPECT_EQ(SCREEN_W, 800) << r.what;
        EXPECT_EQ(SCREEN_H, 600) << r.what;
        EXPECT_EQ(is_windowed_mode(), TRUE) << r.what;
        EXPECT_NE(said.find(r.message), std::string::npos) << r.what << ": " << said;
        EXPECT_EQ(said.find("cant run specified resolution"), std::string::npos)
            << r.what << ": " << said;
    }
}

TEST(graphics_fallback, a_mode_that_opens_is_kept_and_nothing_is_said)
{
    no_xmessage path;
    testing::internal::CaptureStdout();
    secured_allegro_init(0, 640, 480);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(SCREEN_W, 640);
    EXPECT_EQ(SCREEN_H, 480);
    EXPECT_EQ(said.find("prb gfx mode"), std::string::npos) << said;
    // The other window tests of this program expect the 800x600 window.
    ASSERT_EQ(set_gfx_mode(GFX_AUTODETECT_WINDOWED, 800, 600, 0, 0), 0) << allegro_error;
}

} // namespace
