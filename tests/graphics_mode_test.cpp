// The game's graphics mode: its fall-back and its messages when no mode can
// be set. Without a display every mode fails, so both attempts are made.
#include <cstdlib>

#include <unistd.h>

#include <gtest/gtest.h>

#include "common.h"

namespace {

TEST(secured_allegro_init, says_which_mode_failed_then_that_the_fall_back_failed_and_goes_on)
{
    struct row {
        int fullscreen;
        const char* messages;
    };
    // The windowed text has lost a letter, as it always has.
    const row rows[] = {
        {0, "^prb gfx mode, back to defaut resolution\\s*"
            "prb gfx mode : cant run specified resolution\\s*$"},
        {1, "^prb gfx mode, back to default resolution\\s*"
            "prb gfx mode : cant run specified resolution\\s*$"},
    };
    for (const row& r : rows) {
        // allegro_message prints on standard output without a display; the
        // death test reads standard error. Status 0: the set-up goes on.
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);
                secured_allegro_init(r.fullscreen, 1024, 768);
                fflush(stdout);
                _exit(0);
            },
            ::testing::ExitedWithCode(0), ::testing::ContainsRegex(r.messages))
            << "fullscreen " << r.fullscreen;
    }
}

} // namespace
