#include "base/version.h"

#include <gtest/gtest.h>

#include <string>

namespace talmod {
namespace {

// The resource scripts take the numbers, the texts take the text: they must say the same.
TEST(ProductVersion, TextIsMajorDotMinor) {
    EXPECT_EQ(std::string(TALMOD_VERSION_TEXT),
              std::to_string(TALMOD_VERSION_MAJOR) + "." + std::to_string(TALMOD_VERSION_MINOR));
}

}  // namespace
}  // namespace talmod
