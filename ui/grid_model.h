#pragma once

#include <string>
#include <vector>

namespace talmod {

// The cells and dimensions of a string grid, without any window. Cells are addressed
// (column, row) as in the designer's grids; row 0 is the heading row while FixedRows() is 1.
class GridModel {
public:
    GridModel(int colCount, int rowCount, int fixedRows);

    int ColCount() const { return colCount_; }
    int RowCount() const { return rowCount_; }
    // Rows beyond the new count disappear; new rows are empty. A count of 1 with one fixed row
    // drops the fixed rows to 0: the grid keeps no fixed row that would cover all of its rows.
    void SetRowCount(int rows);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int rows);

    const std::string& Cell(int col, int row) const;
    void SetCell(int col, int row, const std::string& text);
    void SetCell(int col, int row, std::string&& text);

    int ColWidth(int col) const { return colWidths_[col]; }
    // The column takes the width it can be shown with (ui::ShownColumnWidth): 0 for a negative
    // one, at most 32767, so that what is read back is what the grid shows.
    void SetColWidth(int col, int width);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int height) { defaultRowHeight_ = height; }

private:
    static constexpr size_t kNoCell = static_cast<size_t>(-1);
    // The cell's place in cells_, or kNoCell outside the grid.
    size_t Index(int col, int row) const;

    int colCount_;
    int rowCount_;
    int fixedRows_;
    int defaultRowHeight_ = 24;
    std::vector<int> colWidths_;
    std::vector<std::string> cells_;  // row by row: cells_[row * colCount_ + col]
};

}  // namespace talmod
