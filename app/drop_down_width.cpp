/*
 * Computes a list width in which the box's own width outranks the screen limit.
 */
#include "app/drop_down_width.h"

#include <algorithm>

namespace talmod {

int DropDownWidth(int longestEntry, int margins, int boxWidth, int screenWidth) {
    const int wanted = std::max(longestEntry, 0) + std::max(margins, 0);
    return std::max(boxWidth, std::min(wanted, screenWidth));
}

}  // namespace talmod
