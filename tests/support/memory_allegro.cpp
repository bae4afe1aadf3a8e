// Starts Allegro without a display for tests that work on memory bitmaps
// at 32 bits per pixel.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <allegro.h>
#include <gtest/gtest.h>

namespace {

class memory_allegro : public ::testing::Environment {
  public:
    void SetUp() override
    {
        // A program that cannot start Allegro ends with a failing status,
        // so that its tests are counted failed rather than skipped.
        if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
            std::fprintf(stderr, "Allegro did not start: %s\n", allegro_error);
            std::exit(1);
        }
        set_color_depth(32);
    }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new memory_allegro);

} // namespace
