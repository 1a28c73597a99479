/*
 * Pins the width of a drop-down list: the longest entry plus margins, held to the screen, then
 * raised to the box's own width if that is larger.
 */
#include "app/drop_down_width.h"

#include <gtest/gtest.h>

namespace talmod {
namespace {

TEST(DropDownWidth, FitsTheLongestEntryWithinTheScreen) {
    struct Case {
        const char* what;
        int longest, margins, box, screen;
        int width;
    };
    // 700 + 24 gives 724, and 3000 + 24 is cut to 1280. On a screen of 200 the cut gives 200,
    // below the box, so 257 wins.
    const Case cases[] = {
        {"short entries keep the box's width", 100, 24, 257, 1280, 257},
        {"an entry as wide as the box, with margins", 257, 24, 257, 1280, 281},
        {"a deep path", 700, 24, 257, 1280, 724},
        {"exactly the screen", 1256, 24, 257, 1280, 1280},
        {"wider than the screen", 3000, 24, 257, 1280, 1280},
        {"no entries", 0, 24, 257, 1280, 257},
        {"a screen narrower than the box keeps the box", 3000, 24, 257, 200, 257},
        {"nonsense measures count as none", -50, -3, 257, 1280, 257},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DropDownWidth(c.longest, c.margins, c.box, c.screen), c.width) << c.what;
    }
}

}  // namespace
}  // namespace talmod
