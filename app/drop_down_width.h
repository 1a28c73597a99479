#pragma once

namespace talmod {

// The width of Text1's drop-down list: wide enough for its longest entry and the list's own
// margins, never narrower than the box, never wider than the screen.
int DropDownWidth(int longestEntry, int margins, int boxWidth, int screenWidth);

}  // namespace talmod
