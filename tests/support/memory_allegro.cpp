// Starts Allegro without a display for tests that work on memory bitmaps
// at 32 bits per pixel.
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include <allegro.h>
#include <gtest/gtest.h>

namespace {

class memory_allegro : public ::testing::Environment {
  public:
    void SetUp() override
    {
        if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
            throw std::runtime_error("Allegro did not start");
        set_color_depth(32);
    }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new memory_allegro);

} // namespace
