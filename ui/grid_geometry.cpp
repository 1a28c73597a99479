/*
 * Turns a GridLayout, the sizes and scroll state of a grid, into pixel positions, hit tests,
 * scroll limits and a paint plan. Nothing here keeps state: each function takes the layout by
 * const reference and returns plain values, apart from the wheel remainder, which the caller holds
 * between calls. Small helpers settle the row pitch, column starts and number of fixed rows, and
 * painting, hit testing and scrolling all build on them, so they agree on where a cell lies. Key
 * and wheel handling return a clamped new position, which the caller has to store back into its
 * layout.
 */
#include "ui/grid_geometry.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace talmod::ui {

namespace {

// Distance from one row's top to the next: a height of 24 gives 25. A negative height counts as 0,
// so the pitch is at least 1 and the divisions by it below cannot divide by zero.
int Pitch(const GridLayout& g) {
    return std::max(g.rowHeight, 0) + kGridLineWidth;
}

int ColumnCount(const GridLayout& g) {
    return static_cast<int>(g.colWidths.size());
}

int ColumnWidth(const GridLayout& g, int col) {
    return ShownColumnWidth(g.colWidths[col]);
}

// Left edge of a column before horizontal scrolling. Summed in 64 bits and capped, so that no
// number of columns can wrap it round.
int ColumnStart(const GridLayout& g, int col) {
    // For col equal to the column count the sum covers all columns, which is how TotalWidth uses
    // it. The cap at half the int range leaves room for callers to add a column width or subtract
    // a scroll offset.
    long long x = 0;
    for (int c = 0; c < col && c < ColumnCount(g); ++c) {
        x += ColumnWidth(g, c) + kGridLineWidth;
    }
    return static_cast<int>(std::min<long long>(x, std::numeric_limits<int>::max() / 2));
}

// The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when its
// bounds are reversed. With 3 fixed rows but only 2 rows in total, 2 are shown.
int FixedRowsShown(const GridLayout& g) {
    return std::clamp(g.fixedRows, 0, std::max(g.rowCount, 0));
}

}  // namespace

int ShownColumnWidth(int width) {
    return std::clamp(width, 0, kMaxShownColWidth);
}

int ColumnLeft(const GridLayout& g, int col) {
    return ColumnStart(g, col) - g.scrollX;
}

int TotalWidth(const GridLayout& g) {
    return ColumnStart(g, ColumnCount(g));
}

int FixedHeight(const GridLayout& g) {
    return FixedRowsShown(g) * Pitch(g);
}

int ColumnBorderAt(const GridLayout& g, int x, int y) {
    if (y < 0 || y >= FixedHeight(g)) {
        return -1;
    }
    int best = -1;
    // Starts one past the tolerance, so the second test in the loop is what rejects a border 4
    // pixels away.
    int bestDistance = kBorderGrabTolerance + 1;
    for (int c = 0; c < ColumnCount(g); ++c) {
        // The border is the grid line right of the cell.
        const int border = ColumnLeft(g, c) + ColumnWidth(g, c);
        const int distance = std::abs(x - border);
        // The <= lets a later column replace an equally near one. With widths 100 and 1 the
        // borders are at 100 and 102; at x = 101 both are 1 away and column 1 is returned.
        if (distance <= bestDistance && distance <= kBorderGrabTolerance) {
            best = c;
            bestDistance = distance;
        }
    }
    return best;
}

int DragColumnWidth(int startWidth, int startX, int x) {
    // Widened before adding, so extreme mouse coordinates cannot overflow. A start width of 64
    // dragged from 100 to 130 gives 94; dragged far to the left it stops at kMinColWidth.
    const long long width = static_cast<long long>(startWidth) + x - startX;
    return static_cast<int>(std::clamp<long long>(width, kMinColWidth, kMaxColWidth));
}

int RowAt(const GridLayout& g, int y) {
    if (y < 0 || g.rowCount <= 0) {
        return -1;
    }
    const int pitch = Pitch(g);
    const int fixedHeight = FixedHeight(g);
    // Fixed rows do not scroll, so topRow plays no part for them. A row's grid line counts as part
    // of that row.
    if (y < fixedHeight) {
        return y / pitch;
    }
    // With a pitch of 25, one fixed row and topRow 5, y = 60 gives 5 + (60 - 25) / 25 = row 6.
    const int row = g.topRow + (y - fixedHeight) / pitch;
    return row < g.rowCount ? row : -1;
}

int ColumnAt(const GridLayout& g, int x) {
    // A column's hit area includes the grid line on its right, so neighbouring columns leave no
    // gap and even a column of width 0 can be hit on its line.
    for (int c = 0; c < ColumnCount(g); ++c) {
        const int left = ColumnLeft(g, c);
        if (x >= left && x < left + ColumnWidth(g, c) + kGridLineWidth) {
            return c;
        }
    }
    return -1;
}

int FullyVisibleRows(const GridLayout& g) {
    // A client height of 130 with one fixed row of pitch 25 leaves 105 pixels, so 4 full rows. The
    // minimum of 1 keeps paging moving in a window too low for even one row.
    return std::max(1, (g.clientHeight - FixedHeight(g)) / Pitch(g));
}

int MinTopRow(const GridLayout& g) {
    return FixedRowsShown(g);
}

int MaxTopRow(const GridLayout& g) {
    // With 20 rows of which 4 fit, the last top row is 16, showing 16 to 19. When all rows fit,
    // the limit falls back to MinTopRow, which also keeps the bounds in ClampTopRow in order.
    return std::max(MinTopRow(g), g.rowCount - FullyVisibleRows(g));
}

int ClampTopRow(const GridLayout& g, int topRow) {
    return std::clamp(topRow, MinTopRow(g), MaxTopRow(g));
}

int MaxScrollX(const GridLayout& g) {
    return std::max(0, TotalWidth(g) - std::max(g.clientWidth, 0));
}

int ClampScrollX(const GridLayout& g, int scrollX) {
    return std::clamp(scrollX, 0, MaxScrollX(g));
}

int TopRowShowing(const GridLayout& g, int row) {
    int top = g.topRow;
    // Fixed rows are in view whatever the top row is, so they cause no scrolling.
    if (row >= FixedRowsShown(g)) {
        const int visible = FullyVisibleRows(g);
        if (row < top) {
            top = row;
        } else if (row >= top + visible) {
            // Puts row at the bottom of the view: with top 5 and 4 visible rows, row 10 gives 10 -
            // 4 + 1 = 7, so rows 7 to 10 show.
            top = row - visible + 1;
        }
    }
    return ClampTopRow(g, top);
}

int FirstSelectableRow(const GridLayout& g) {
    return FixedRowsShown(g);
}

int ClampSelectedRow(const GridLayout& g, int row) {
    // If there are no rows below the fixed ones, the result is FirstSelectableRow, which then
    // equals the row count and is not an existing row. Callers must not take it as proof that a
    // row is there.
    return std::clamp(row, FirstSelectableRow(g), std::max(FirstSelectableRow(g), g.rowCount - 1));
}

GridPosition NavigateByKey(const GridLayout& g, int selectedRow, GridKey key) {
    // Starts from clamped values, so a selection or scroll offset left over from a larger grid is
    // brought back into range before the key is applied.
    GridPosition pos{ClampSelectedRow(g, selectedRow), ClampTopRow(g, g.topRow), ClampScrollX(g, g.scrollX)};
    const int page = FullyVisibleRows(g);
    GridLayout moved = g;
    switch (key) {
        case GridKey::Up:
            pos.selectedRow = ClampSelectedRow(g, pos.selectedRow - 1);
            break;
        case GridKey::Down:
            pos.selectedRow = ClampSelectedRow(g, pos.selectedRow + 1);
            break;
        case GridKey::PageUp:
            // Selection and view move by the same page, so the selected row keeps its place in the
            // window until one of them reaches its limit.
            pos.selectedRow = ClampSelectedRow(g, pos.selectedRow - page);
            pos.topRow = ClampTopRow(g, pos.topRow - page);
            break;
        case GridKey::PageDown:
            pos.selectedRow = ClampSelectedRow(g, pos.selectedRow + page);
            pos.topRow = ClampTopRow(g, pos.topRow + page);
            break;
        case GridKey::Home:
            pos.selectedRow = FirstSelectableRow(g);
            break;
        case GridKey::End:
            pos.selectedRow = ClampSelectedRow(g, g.rowCount - 1);
            break;
        case GridKey::Left: {
            // Finds the last column start left of the current offset. With starts 0, 101 and 152
            // and an offset of 120, the target is 101, and pressing again gives 0.
            int target = 0;
            for (int c = 0; c < ColumnCount(g); ++c) {
                if (ColumnStart(g, c) < pos.scrollX) {
                    target = ColumnStart(g, c);
                }
            }
            pos.scrollX = ClampScrollX(g, target);
            // Returns before the vertical adjustment, so scrolling sideways does not pull a
            // selected row that is out of sight back into view.
            return pos;
        }
        case GridKey::Right: {
            // Runs from the right so that the nearest start beyond the offset is the last one
            // stored: starts 0, 101 and 152 with offset 120 give 152. If there is none, the view
            // goes to its right limit.
            int target = MaxScrollX(g);
            for (int c = ColumnCount(g) - 1; c >= 0; --c) {
                if (ColumnStart(g, c) > pos.scrollX) {
                    target = ColumnStart(g, c);
                }
            }
            pos.scrollX = ClampScrollX(g, target);
            return pos;
        }
    }
    // TopRowShowing measures from the layout's own topRow, so it gets a copy holding the top row
    // already paged; passing g would undo the page movement.
    moved.topRow = pos.topRow;
    pos.topRow = TopRowShowing(moved, pos.selectedRow);
    return pos;
}

int TopRowAfterWheel(const GridLayout& g, int wheelDelta, int& remainder) {
    // A remainder of 50 and a delta of 100 make 150: one notch, 3 rows up, and 30 carried over.
    // Division truncates towards zero, so -150 gives one notch down and carries -30.
    const long long total = static_cast<long long>(remainder) + wheelDelta;
    const long long notches = total / kWheelDelta;
    remainder = static_cast<int>(total % kWheelDelta);
    const long long top = static_cast<long long>(g.topRow) - notches * kWheelRowsPerNotch;
    const long long clamped = std::clamp<long long>(top, MinTopRow(g), MaxTopRow(g));
    return static_cast<int>(clamped);
}

PaintPlan PlanPaint(const GridLayout& g, int selectedRow) {
    PaintPlan plan;
    const int pitch = Pitch(g);
    const int height = std::max(g.rowHeight, 0);
    const int fixedRows = FixedRowsShown(g);

    // The rows shown, top to bottom, with their top edges.
    std::vector<std::pair<int, int>> rows;
    // Shared by both loops, so the scrolling rows continue directly below the last fixed row. Each
    // loop stops at the first row that would start below the client area; the last one may be cut
    // off.
    int y = 0;
    for (int r = 0; r < fixedRows && y < g.clientHeight; ++r, y += pitch) {
        rows.emplace_back(r, y);
    }
    for (int r = std::max(g.topRow, fixedRows); r < g.rowCount && y < g.clientHeight; ++r, y += pitch) {
        rows.emplace_back(r, y);
    }
    plan.cellsBottom = rows.empty() ? 0 : rows.back().second + pitch;
    plan.cellsRight = TotalWidth(g) - g.scrollX;
    // Counts only fixed rows that were placed. Three fixed rows of pitch 25 in a client height of
    // 40 have a full height of 75, but only two are placed, ending at 50.
    const int fixedHeight = std::min(FixedHeight(g), plan.cellsBottom);
    if (fixedHeight > 0) {
        plan.fixedArea =
            GridRect{std::max(0, -g.scrollX), 0, std::min(plan.cellsRight, g.clientWidth), fixedHeight};
    }

    for (const auto& [row, top] : rows) {
        const bool fixed = row < fixedRows;
        for (int c = 0; c < ColumnCount(g); ++c) {
            const int left = ColumnLeft(g, c);
            const int right = left + ColumnWidth(g, c);
            // Skips a column only when its grid line is also out of view on the left. The break
            // below relies on left edges never decreasing from column to column.
            if (right + kGridLineWidth <= 0) {
                continue;
            }
            if (left >= g.clientWidth) {
                break;
            }
            plan.cells.push_back(PaintCell{c, row, GridRect{left, top, right, top + height}, fixed,
                                           !fixed && row == selectedRow});
        }
        const GridRect line{std::max(0, -g.scrollX), top + height, std::min(plan.cellsRight, g.clientWidth),
                            top + height + kGridLineWidth};
        // Nothing is left of the line when the client area has no width or the columns end left of
        // it.
        if (line.left < line.right) {
            plan.lines.push_back(GridLine{line, fixed});
        }
    }

    const int bottom = std::min(plan.cellsBottom, g.clientHeight);
    for (int c = 0; c < ColumnCount(g); ++c) {
        const int x = ColumnLeft(g, c) + ColumnWidth(g, c);
        if (x < 0 || x >= g.clientWidth) {
            continue;
        }
        // Each column line is split where the fixed rows end, so that the upper part carries the
        // fixed flag and the lower part does not.
        if (fixedHeight > 0) {
            plan.lines.push_back(GridLine{GridRect{x, 0, x + kGridLineWidth, fixedHeight}, true});
        }
        if (bottom > fixedHeight) {
            plan.lines.push_back(GridLine{GridRect{x, fixedHeight, x + kGridLineWidth, bottom}, false});
        }
    }
    return plan;
}

}  // namespace talmod::ui
