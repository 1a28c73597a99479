#include "base/errors.h"

#include <gtest/gtest.h>

namespace talmod {
namespace {

TEST(FormatMessageWith, PutsTheTextInPlaceOfTheMarker) {
    EXPECT_EQ(FormatMessageWith("'%s' is not a valid integer value", "2x"), "'2x' is not a valid integer value");
    EXPECT_EQ(FormatMessageWith("'%s' is not a valid date", ""), "'' is not a valid date");
    // A %s inside the text itself is not expanded again.
    EXPECT_EQ(FormatMessageWith("'%s' x", "%s"), "'%s' x");
}

}  // namespace
}  // namespace talmod
