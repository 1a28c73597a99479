#include "ui/grid_model.h"

#include <algorithm>

#include "ui/grid_geometry.h"

namespace talmod {

namespace {
const std::string kEmpty;
}

GridModel::GridModel(int colCount, int rowCount, int fixedRows)
    : colCount_(std::max(colCount, 1)), rowCount_(0), fixedRows_(0), colWidths_(colCount_, 64) {
    SetRowCount(rowCount);
    SetFixedRows(fixedRows);
}

void GridModel::SetRowCount(int rows) {
    rows = std::max(rows, 1);
    rowCount_ = rows;
    rows_.resize(rows, std::vector<std::string>(colCount_));
    if (fixedRows_ >= rowCount_) {
        fixedRows_ = rowCount_ - 1;
    }
}

void GridModel::SetFixedRows(int rows) {
    fixedRows_ = std::clamp(rows, 0, rowCount_ - 1);
}

const std::string& GridModel::Cell(int col, int row) const {
    if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_) {
        return kEmpty;
    }
    return rows_[row][col];
}

void GridModel::SetCell(int col, int row, const std::string& text) {
    if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_) {
        return;
    }
    rows_[row][col] = text;
}

void GridModel::SetColWidth(int col, int width) {
    if (col >= 0 && col < colCount_) {
        colWidths_[col] = ui::ShownColumnWidth(width);
    }
}

}  // namespace talmod
