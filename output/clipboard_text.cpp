#include "output/clipboard_text.h"

namespace talmod {

namespace {
constexpr int kColumns = 8;
}

std::string ClipboardText(const GridModel& grid) {
    // Sized first, so that the whole grid goes into one buffer without regrowing.
    size_t size = 0;
    for (int row = 0; row < grid.RowCount(); ++row) {
        for (int col = 0; col < kColumns; ++col) {
            size += grid.Cell(col, row).size() + 1;  // the cell and its TAB, or the CR of the line
        }
        size += 1;  // LF
    }
    std::string text;
    text.reserve(size);
    for (int row = 0; row < grid.RowCount(); ++row) {
        for (int col = 0; col < kColumns; ++col) {
            if (col > 0) {
                text += '\t';
            }
            text += grid.Cell(col, row);
        }
        text += "\r\n";
    }
    return text;
}

}  // namespace talmod
