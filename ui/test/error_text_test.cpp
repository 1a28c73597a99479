/*
 * Checks with a small table that ErrorBoxText adds a full stop to a message that lacks one and
 * leaves a message already ending in one as it is.
 */
#include "ui/error_text.h"

#include <gtest/gtest.h>

namespace talmod::ui {
namespace {

TEST(ErrorText, MessageIsFollowedByOneFullStop) {
    struct Case {
        const char* message;
        const char* shown;
    } cases[] = {
        {"'x' is not a valid integer value", "'x' is not a valid integer value."},
        {"There is no default printer currently selected", "There is no default printer currently selected."},
        {"Already complete.", "Already complete."},
        {"", "."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorBoxText(c.message), c.shown);
    }
}

}  // namespace
}  // namespace talmod::ui
