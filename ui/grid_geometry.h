#pragma once

#include <vector>

namespace talmod::ui {

// Pixel geometry of the string grid, kept apart from the window so that it can be tested
// without one. Every cell is followed by a grid line on its right and at its bottom. Rows
// scroll by whole rows below the fixed rows; columns scroll by pixels, the fixed rows with them.
constexpr int kGridLineWidth = 1;
// How far from a column border in a fixed row the mouse may be to grab it.
constexpr int kBorderGrabTolerance = 3;
constexpr int kMinColWidth = 1;
// The widest a dragged border makes a column.
constexpr int kMaxColWidth = 4096;
// The widest a column is shown, whatever width it was given: the widths of all columns then add
// up without overflow, and every edge stays within what GDI and the scroll bars take.
constexpr int kMaxShownColWidth = 32767;
constexpr int kWheelRowsPerNotch = 3;
constexpr int kWheelDelta = 120;

struct GridRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const GridRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

struct GridLayout {
    std::vector<int> colWidths;  // below 0 counts as 0, above kMaxShownColWidth as that
    int rowHeight = 24;
    int rowCount = 1;
    int fixedRows = 0;
    int clientWidth = 0;
    int clientHeight = 0;
    int scrollX = 0;  // pixels scrolled to the left
    int topRow = 0;   // first scrolling row shown below the fixed rows
};

// Left edge of a column in client coordinates (after horizontal scrolling).
int ColumnLeft(const GridLayout& g, int col);
// The width a column is shown with: its width, clamped to 0 ... kMaxShownColWidth.
int ShownColumnWidth(int width);
// Width of all columns with their grid lines.
int TotalWidth(const GridLayout& g);
int FixedHeight(const GridLayout& g);

// The column whose right border lies within kBorderGrabTolerance of x, when y lies in a fixed
// row; -1 elsewhere. Of two borders equally near, the right one wins, so that a column dragged
// down to its minimum can still be widened again.
int ColumnBorderAt(const GridLayout& g, int x, int y);
// The width of a column while its border is dragged from startX to x.
int DragColumnWidth(int startWidth, int startX, int x);

// The row under y, -1 below the last row shown.
int RowAt(const GridLayout& g, int y);
// The column under x, -1 right of the last one.
int ColumnAt(const GridLayout& g, int x);

// Scrolling rows that fit completely below the fixed rows; at least 1.
int FullyVisibleRows(const GridLayout& g);
int MinTopRow(const GridLayout& g);
int MaxTopRow(const GridLayout& g);
int ClampTopRow(const GridLayout& g, int topRow);
int MaxScrollX(const GridLayout& g);
int ClampScrollX(const GridLayout& g, int scrollX);
// The top row that brings row fully into view with the least movement from g.topRow.
int TopRowShowing(const GridLayout& g, int row);

// The first row that can be selected (the grid selects whole rows, never fixed ones).
int FirstSelectableRow(const GridLayout& g);
int ClampSelectedRow(const GridLayout& g, int row);

enum class GridKey { Up, Down, PageUp, PageDown, Home, End, Left, Right };

struct GridPosition {
    int selectedRow = 0;
    int topRow = 0;
    int scrollX = 0;
    bool operator==(const GridPosition& o) const {
        return selectedRow == o.selectedRow && topRow == o.topRow && scrollX == o.scrollX;
    }
};

// Where a key moves the selection and the view. Up/Down step one row, PageUp/PageDown a page,
// Home/End go to the first and last row; Left/Right scroll to the previous or next column start.
GridPosition NavigateByKey(const GridLayout& g, int selectedRow, GridKey key);
// The top row after wheel movement; remainder carries the part of a notch not yet used.
int TopRowAfterWheel(const GridLayout& g, int wheelDelta, int& remainder);

struct PaintCell {
    int col = 0;
    int row = 0;
    GridRect rect;  // the cell without its grid lines; may reach past the client area
    bool fixed = false;
    bool selected = false;
};

struct GridLine {
    GridRect rect;       // one pixel wide or high
    bool fixed = false;  // a line of the fixed rows, drawn darker
};

struct PaintPlan {
    std::vector<PaintCell> cells;  // only cells that intersect the client area
    std::vector<GridLine> lines;
    GridRect fixedArea;   // the fixed rows' cells with their lines (may be empty)
    int cellsRight = 0;   // right end of the last column's line
    int cellsBottom = 0;  // bottom end of the last visible row's line
};

PaintPlan PlanPaint(const GridLayout& g, int selectedRow);

}  // namespace talmod::ui
