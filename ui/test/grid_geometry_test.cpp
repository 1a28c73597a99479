#include "ui/grid_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace talmod::ui {
namespace {

// Three columns (borders at x = 50, 81 and 122 before scrolling), rows 10 pixels high plus
// their line, 20 rows of which the first is fixed, a client area of 100 x 100: eight
// scrolling rows fit below the fixed one.
GridLayout Sample() {
    GridLayout g;
    g.colWidths = {50, 30, 40};
    g.rowHeight = 10;
    g.rowCount = 20;
    g.fixedRows = 1;
    g.clientWidth = 100;
    g.clientHeight = 100;
    g.topRow = 1;
    return g;
}

TEST(GridGeometry, ColumnBorderHitTest) {
    struct Case {
        int scrollX;
        int x;
        int y;
        int column;
    } cases[] = {
        {0, 50, 5, 0},                                     // on the line
        {0, 47, 5, 0},                                     // within the tolerance on the left
        {0, 53, 5, 0},                                     // and on the right
        {0, 46, 5, -1},                                    // just outside it
        {0, 54, 5, -1},  {0, 81, 0, 1},  {0, 122, 10, 2},  // the fixed row's last pixel
        {0, 50, 11, -1},                  // a data row: borders are dragged in the heading row only
        {0, 50, -1, -1}, {10, 40, 5, 0},  // scrolled: the border moved left with the columns
        {10, 50, 5, -1},
    };
    for (const Case& c : cases) {
        GridLayout g = Sample();
        g.scrollX = c.scrollX;
        EXPECT_EQ(ColumnBorderAt(g, c.x, c.y), c.column)
            << "scrollX " << c.scrollX << " x " << c.x << " y " << c.y;
    }
}

TEST(GridGeometry, NarrowColumnsLeaveTheRightBorderGrabbable) {
    GridLayout g = Sample();
    g.colWidths = {1, 1, 40};  // borders at 1 and 3
    EXPECT_EQ(ColumnBorderAt(g, 2, 5), 1);
    EXPECT_EQ(ColumnBorderAt(g, 1, 5), 0);
    EXPECT_EQ(ColumnBorderAt(g, 0, 5), 0);
}

TEST(GridGeometry, NoFixedRowNoBorderToDrag) {
    GridLayout g = Sample();
    g.fixedRows = 0;
    EXPECT_EQ(ColumnBorderAt(g, 50, 5), -1);
}

TEST(GridGeometry, DraggedWidthIsClamped) {
    struct Case {
        int startWidth;
        int startX;
        int x;
        int width;
    } cases[] = {
        {64, 100, 120, 84},
        {64, 100, 90, 54},
        {64, 100, 37, 1},  // past the column's left edge
        {64, 100, 36, kMinColWidth},
        {64, 100, 100000, kMaxColWidth},
        {64, 100, -2147483647, kMinColWidth},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DragColumnWidth(c.startWidth, c.startX, c.x), c.width) << c.startX << " -> " << c.x;
    }
}

TEST(GridGeometry, RowFromY) {
    struct Case {
        int topRow;
        int rowCount;
        int y;
        int row;
    } cases[] = {
        {1, 20, 0, 0},   {1, 20, 10, 0},  // the fixed row and its line
        {1, 20, 11, 1},  {1, 20, 21, 1},  {1, 20, 22, 2},
        {5, 20, 11, 5},  {5, 20, 98, 12}, {5, 20, 99, 13},  // scrolled: the top row comes first
        {1, 3, 32, 2},   {1, 3, 33, -1},                    // below the last row
        {1, 20, -1, -1},
    };
    for (const Case& c : cases) {
        GridLayout g = Sample();
        g.topRow = c.topRow;
        g.rowCount = c.rowCount;
        EXPECT_EQ(RowAt(g, c.y), c.row) << "top " << c.topRow << " y " << c.y;
    }
}

TEST(GridGeometry, ColumnFromX) {
    const GridLayout g = Sample();
    EXPECT_EQ(ColumnAt(g, 0), 0);
    EXPECT_EQ(ColumnAt(g, 50), 0);  // its line belongs to it
    EXPECT_EQ(ColumnAt(g, 51), 1);
    EXPECT_EQ(ColumnAt(g, 122), 2);
    EXPECT_EQ(ColumnAt(g, 123), -1);
}

TEST(GridGeometry, ScrollRanges) {
    GridLayout g = Sample();
    EXPECT_EQ(FixedHeight(g), 11);
    EXPECT_EQ(FullyVisibleRows(g), 8);
    EXPECT_EQ(MinTopRow(g), 1);
    EXPECT_EQ(MaxTopRow(g), 12);  // rows 12..19 fill the view
    EXPECT_EQ(ClampTopRow(g, 0), 1);
    EXPECT_EQ(ClampTopRow(g, 100), 12);
    EXPECT_EQ(TotalWidth(g), 123);
    EXPECT_EQ(MaxScrollX(g), 23);
    EXPECT_EQ(ClampScrollX(g, -5), 0);
    EXPECT_EQ(ClampScrollX(g, 50), 23);

    g.rowCount = 5;  // everything fits
    EXPECT_EQ(MaxTopRow(g), 1);
    g.clientWidth = 500;
    EXPECT_EQ(MaxScrollX(g), 0);

    g.clientHeight = 5;  // not even one row fits: still one page of one row
    EXPECT_EQ(FullyVisibleRows(g), 1);
}

TEST(GridGeometry, SingleRowWithoutFixedRowScrollsAndSelects) {
    GridLayout g = Sample();
    g.rowCount = 1;
    g.fixedRows = 0;
    g.topRow = 0;
    EXPECT_EQ(FirstSelectableRow(g), 0);
    EXPECT_EQ(MinTopRow(g), 0);
    EXPECT_EQ(RowAt(g, 0), 0);
    EXPECT_EQ(ClampSelectedRow(g, 5), 0);
    const PaintPlan plan = PlanPaint(g, 0);
    EXPECT_EQ(plan.fixedArea, GridRect{});
    ASSERT_FALSE(plan.cells.empty());
    EXPECT_FALSE(plan.cells[0].fixed);
    EXPECT_TRUE(plan.cells[0].selected);
    EXPECT_TRUE(
        std::none_of(plan.lines.begin(), plan.lines.end(), [](const GridLine& l) { return l.fixed; }));
}

TEST(GridGeometry, TopRowShowingMovesLeast) {
    struct Case {
        int topRow;
        int row;
        int expected;
    } cases[] = {
        {1, 5, 1},               // already in view
        {1, 9, 2},               // one below the view: scroll by one
        {5, 2, 2},               // above the view
        {1, 19, 12}, {3, 0, 3},  // a fixed row is always in view
    };
    for (const Case& c : cases) {
        GridLayout g = Sample();
        g.topRow = c.topRow;
        EXPECT_EQ(TopRowShowing(g, c.row), c.expected) << "top " << c.topRow << " row " << c.row;
    }
}

TEST(GridGeometry, KeysMoveSelectionAndView) {
    struct Case {
        const char* name;
        int selected;
        int topRow;
        int scrollX;
        GridKey key;
        GridPosition expected;
    } cases[] = {
        {"down", 1, 1, 0, GridKey::Down, {2, 1, 0}},
        {"up at the first data row", 1, 1, 0, GridKey::Up, {1, 1, 0}},
        {"down off the view", 8, 1, 0, GridKey::Down, {9, 2, 0}},
        {"down at the last row", 19, 12, 0, GridKey::Down, {19, 12, 0}},
        {"page down", 1, 1, 0, GridKey::PageDown, {9, 9, 0}},
        {"page down near the end", 15, 9, 0, GridKey::PageDown, {19, 12, 0}},
        {"page up", 19, 12, 0, GridKey::PageUp, {11, 4, 0}},
        {"page up near the start", 3, 2, 0, GridKey::PageUp, {1, 1, 0}},
        {"end", 1, 1, 0, GridKey::End, {19, 12, 0}},
        {"home", 19, 12, 0, GridKey::Home, {1, 1, 0}},
        {"up into view", 5, 8, 0, GridKey::Up, {4, 4, 0}},
    };
    for (const Case& c : cases) {
        GridLayout g = Sample();
        g.topRow = c.topRow;
        g.scrollX = c.scrollX;
        EXPECT_EQ(NavigateByKey(g, c.selected, c.key), c.expected) << c.name;
    }
}

TEST(GridGeometry, LeftAndRightScrollByColumns) {
    GridLayout g = Sample();
    g.clientWidth = 60;  // columns start at 0, 51 and 82; at most 63 can be scrolled
    struct Case {
        int scrollX;
        GridKey key;
        int expected;
    } cases[] = {
        {0, GridKey::Right, 51}, {51, GridKey::Right, 63}, {63, GridKey::Right, 63}, {63, GridKey::Left, 51},
        {51, GridKey::Left, 0},  {20, GridKey::Left, 0},   {0, GridKey::Left, 0},
    };
    for (const Case& c : cases) {
        g.scrollX = c.scrollX;
        const GridPosition pos = NavigateByKey(g, 3, c.key);
        EXPECT_EQ(pos.scrollX, c.expected) << c.scrollX;
        EXPECT_EQ(pos.selectedRow, 3);
        EXPECT_EQ(pos.topRow, 1);
    }
}

TEST(GridGeometry, WheelScrollsThreeRowsPerNotch) {
    GridLayout g = Sample();
    int remainder = 0;
    EXPECT_EQ(TopRowAfterWheel(g, -kWheelDelta, remainder), 4);
    EXPECT_EQ(TopRowAfterWheel(g, kWheelDelta, remainder), 1);  // already at the top
    EXPECT_EQ(TopRowAfterWheel(g, -10 * kWheelDelta, remainder), 12);

    // Half notches add up.
    g.topRow = 5;
    remainder = 0;
    EXPECT_EQ(TopRowAfterWheel(g, -kWheelDelta / 2, remainder), 5);
    EXPECT_EQ(remainder, -kWheelDelta / 2);
    EXPECT_EQ(TopRowAfterWheel(g, -kWheelDelta / 2, remainder), 8);
    EXPECT_EQ(remainder, 0);
}

TEST(GridGeometry, PaintPlanOfASmallGrid) {
    GridLayout g;
    g.colWidths = {20, 30};
    g.rowHeight = 10;
    g.rowCount = 3;
    g.fixedRows = 1;
    g.clientWidth = 100;
    g.clientHeight = 100;
    g.topRow = 1;
    const PaintPlan plan = PlanPaint(g, 1);

    ASSERT_EQ(plan.cells.size(), 6u);
    const PaintCell& heading = plan.cells[0];
    EXPECT_EQ(heading.col, 0);
    EXPECT_EQ(heading.row, 0);
    EXPECT_EQ(heading.rect, (GridRect{0, 0, 20, 10}));
    EXPECT_TRUE(heading.fixed);
    EXPECT_FALSE(heading.selected);
    const PaintCell& selected = plan.cells[3];
    EXPECT_EQ(selected.col, 1);
    EXPECT_EQ(selected.row, 1);
    EXPECT_EQ(selected.rect, (GridRect{21, 11, 51, 21}));
    EXPECT_TRUE(selected.selected);
    EXPECT_FALSE(plan.cells[5].selected);

    EXPECT_EQ(plan.cellsRight, 52);
    EXPECT_EQ(plan.cellsBottom, 33);
    EXPECT_EQ(plan.fixedArea, (GridRect{0, 0, 52, 11}));

    auto has = [&](GridRect r, bool fixed) {
        return std::any_of(plan.lines.begin(), plan.lines.end(),
                           [&](const GridLine& l) { return l.rect == r && l.fixed == fixed; });
    };
    // Around the fixed row, then between the data cells.
    EXPECT_TRUE(has({0, 10, 52, 11}, true));
    EXPECT_TRUE(has({20, 0, 21, 11}, true));
    EXPECT_TRUE(has({51, 0, 52, 11}, true));
    EXPECT_TRUE(has({20, 11, 21, 33}, false));
    EXPECT_TRUE(has({0, 21, 52, 22}, false));
    EXPECT_TRUE(has({0, 32, 52, 33}, false));
    EXPECT_EQ(plan.lines.size(), 7u);
}

TEST(GridGeometry, PaintPlanSkipsWhatIsOutOfView) {
    GridLayout g = Sample();
    g.scrollX = 60;  // column 0 (and its line at 50) is out of view, column 1 partly
    g.topRow = 4;
    const PaintPlan plan = PlanPaint(g, 2);
    for (const PaintCell& cell : plan.cells) {
        EXPECT_NE(cell.col, 0);
        EXPECT_TRUE(cell.row == 0 || (cell.row >= 4 && cell.row <= 12)) << cell.row;
        EXPECT_FALSE(cell.selected);  // row 2 is scrolled away
        EXPECT_LT(cell.rect.left, g.clientWidth);
        EXPECT_LT(cell.rect.top, g.clientHeight);
    }
    // Row 12 is the last one that shows, cut at the bottom.
    EXPECT_EQ(
        std::count_if(plan.cells.begin(), plan.cells.end(), [](const PaintCell& c) { return c.row == 12; }),
        2);
    EXPECT_EQ(plan.cells.front().rect.left, 51 - 60);
    for (const GridLine& line : plan.lines) {
        EXPECT_GE(line.rect.left, 0);
        EXPECT_LE(line.rect.right, g.clientWidth);
    }
}

}  // namespace
}  // namespace talmod::ui

namespace talmod::ui {
namespace {

// The main window's grid after a check: eight columns, 30 rows of which the first is fixed,
// 617 x 345 pixels with its borders, rows 16 high. Stored widths of any size are given to one
// column (0, which pushes all others right) or to all eight.
GridLayout MainGrid(int width, bool allColumns) {
    GridLayout g;
    g.colWidths = {78, 120, 87, 81, 64, 60, 48, 52};
    for (int c = 0; c < (allColumns ? 8 : 1); ++c) {
        g.colWidths[c] = width;
    }
    g.rowHeight = 16;
    g.rowCount = 30;
    g.fixedRows = 1;
    g.clientWidth = 596;
    g.clientHeight = 324;
    g.topRow = 1;
    return g;
}

TEST(GridGeometry, AnyStoredWidthLeavesHeadingsRowsAndScrollingInPlace) {
    const int widths[] = {0, 1, -5, 32767, 2000000000};
    for (const bool all : {false, true}) {
        for (const int width : widths) {
            SCOPED_TRACE((all ? "all eight columns " : "column 0 ") + std::to_string(width));
            GridLayout g = MainGrid(width, all);
            const int shown = std::clamp(width, 0, kMaxShownColWidth);
            long long expectedTotal = 0;
            for (int c = 0; c < 8; ++c) {
                expectedTotal += (c < (all ? 8 : 1) ? shown : g.colWidths[c]) + 1;
            }
            EXPECT_EQ(TotalWidth(g), expectedTotal);
            EXPECT_EQ(MaxScrollX(g), std::max<long long>(0, expectedTotal - g.clientWidth));

            // The headings and the rows are in the plan, the fixed area and the row lines too.
            PaintPlan plan = PlanPaint(g, 1);
            EXPECT_GT(plan.fixedArea.right, plan.fixedArea.left);
            EXPECT_GT(plan.fixedArea.bottom, 0);
            EXPECT_TRUE(std::any_of(plan.cells.begin(), plan.cells.end(), [](const PaintCell& c) { return c.fixed; }));
            EXPECT_TRUE(std::any_of(plan.cells.begin(), plan.cells.end(), [](const PaintCell& c) { return c.row == 18; }));
            EXPECT_GE(std::count_if(plan.lines.begin(), plan.lines.end(),
                                    [](const GridLine& l) { return l.rect.bottom - l.rect.top == 1; }),
                      19);
            EXPECT_GT(plan.cellsRight, 0);

            // Rows scroll; columns scroll when they are wider than the grid, and the far end
            // still shows cells.
            EXPECT_GT(NavigateByKey(g, 1, GridKey::PageDown).topRow, 1);
            const GridPosition right = NavigateByKey(g, 1, GridKey::Right);
            EXPECT_EQ(right.scrollX > 0, expectedTotal > g.clientWidth);
            g.scrollX = MaxScrollX(g);
            plan = PlanPaint(g, 1);
            EXPECT_FALSE(plan.cells.empty());
            EXPECT_GT(plan.cellsRight, 0);

            // Column 0's border can be grabbed once it is in view and dragged back to 100.
            const int border = shown;
            g.scrollX = ClampScrollX(g, border - g.clientWidth / 2);
            const int x = border - g.scrollX;
            ASSERT_GE(x, 0);
            ASSERT_LT(x, g.clientWidth);
            if (all && shown <= 1) {
                // Eight narrow columns: the nearest border wins, the right one of a tie.
                EXPECT_GE(ColumnBorderAt(g, x, 5), 0);
            } else {
                EXPECT_EQ(ColumnBorderAt(g, x, 5), 0);
            }
            EXPECT_EQ(DragColumnWidth(shown, x, x + 100 - shown), 100);
        }
    }
}

TEST(GridGeometry, ColumnsBeyondWhatAScreenShowsAreShownAtTheirLimit) {
    EXPECT_EQ(ShownColumnWidth(-5), 0);
    EXPECT_EQ(ShownColumnWidth(0), 0);
    EXPECT_EQ(ShownColumnWidth(32767), 32767);
    EXPECT_EQ(ShownColumnWidth(32768), kMaxShownColWidth);
    EXPECT_EQ(ShownColumnWidth(2147483647), kMaxShownColWidth);
    // However many columns, their sum does not wrap round.
    GridLayout g = MainGrid(2000000000, true);
    g.colWidths.assign(70000, 2000000000);
    EXPECT_GT(TotalWidth(g), 0);
    EXPECT_GT(ColumnLeft(g, 69999), 0);
}

}  // namespace
}  // namespace talmod::ui
