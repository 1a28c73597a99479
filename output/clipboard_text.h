#pragma once

#include <string>

#include "ui/grid_model.h"

namespace talmod {

// The clipboard text of the grid: one line per row from row 0 (the headings) on, the eight
// cells joined by TAB as they stand (no quoting), every line ending in CR LF.
std::string ClipboardText(const GridModel& grid);

}  // namespace talmod
