/*
 * Stores the texts and dimensions of a grid in one row-by-row vector, with Index as the single
 * bounds check for reading and writing cells. Cell positions outside the grid read as an empty
 * string and ignore writes. At least one column and one row exist at any time, and the fixed rows
 * stay fewer than the rows.
 */
#include "ui/grid_model.h"

#include <algorithm>
#include <utility>

#include "ui/grid_geometry.h"

namespace talmod {

namespace {
// Gives Cell something lasting to refer to when the position lies outside the grid.
const std::string kEmpty;
}

GridModel::GridModel(int colCount, int rowCount, int fixedRows)
    : colCount_(std::max(colCount, 1)), rowCount_(0), fixedRows_(0), colWidths_(colCount_, 64) {
    // The rows come first, because SetFixedRows clamps against the row count.
    SetRowCount(rowCount);
    SetFixedRows(fixedRows);
}

void GridModel::SetRowCount(int rows) {
    rows = std::max(rows, 1);
    rowCount_ = rows;
    // The column count never changes after construction, so resizing at the end leaves the
    // remaining cells at their old indexes.
    cells_.resize(static_cast<size_t>(rows) * static_cast<size_t>(colCount_));
    if (fixedRows_ >= rowCount_) {
        fixedRows_ = rowCount_ - 1;
    }
}

void GridModel::SetFixedRows(int rows) {
    fixedRows_ = std::clamp(rows, 0, rowCount_ - 1);
}

size_t GridModel::Index(int col, int row) const {
    if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_) {
        return kNoCell;
    }
    return static_cast<size_t>(row) * static_cast<size_t>(colCount_) + static_cast<size_t>(col);
}

const std::string& GridModel::Cell(int col, int row) const {
    const size_t at = Index(col, row);
    return at == kNoCell ? kEmpty : cells_[at];
}

void GridModel::SetCell(int col, int row, const std::string& text) {
    const size_t at = Index(col, row);
    if (at != kNoCell) {
        cells_[at] = text;
    }
}

// text is moved from only when the cell exists; outside the grid the caller's string keeps its
// content.
void GridModel::SetCell(int col, int row, std::string&& text) {
    const size_t at = Index(col, row);
    if (at != kNoCell) {
        cells_[at] = std::move(text);
    }
}

void GridModel::SetColWidth(int col, int width) {
    if (col >= 0 && col < colCount_) {
        colWidths_[col] = ui::ShownColumnWidth(width);
    }
}

}  // namespace talmod
