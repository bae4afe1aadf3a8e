// The briefing loads all twenty of its pictures before it draws a page: the
// first missing one, in the order of loading, ends the program. There is no
// display here, so a page drawn before that would fail on the missing screen.
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "allegro_fixture.h"
#include "introduction.h"

namespace {

TEST(briefing_loading, the_first_missing_picture_in_the_order_of_loading_ends_the_program)
{
    std::vector<std::string> order = {"picture/game/intro/chef.bmp",
                                      "picture/game/intro/sergent.bmp",
                                      "picture/game/intro/background.bmp"};
    for (int n = 1; n <= 17; n++)
        order.push_back("picture/game/intro/" + std::to_string(n) + ".bmp");
    // Each case keeps the files before the missing one; the last speech page
    // is missing alone in the last case.
    struct row {
        size_t missing;
        bool later_present;
    };
    const row rows[] = {{0, false},  {1, false}, {2, false}, {3, false},
                        {10, false}, {11, true}, {19, false}};
    ASSERT_EQ(screen, nullptr);
    for (const row& r : rows) {
        scratch_folder folder;
        for (size_t n = 0; n < order.size(); n++)
            if (n < r.missing || (r.later_present && n > r.missing))
                folder.write_picture(order[n], 4, 4, {0, 10, 0});
        const std::string message = "^cant find " + order[r.missing] + "$";
        // allegro_message prints on standard output without a display; the
        // death test reads standard error.
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);
                introduction();
            },
            ::testing::ExitedWithCode(1), ::testing::ContainsRegex(message))
            << order[r.missing];
    }
}

} // namespace
