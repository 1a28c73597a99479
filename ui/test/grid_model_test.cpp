/*
 * Checks the grid's cell storage without a window: how a change of the row count affects the fixed
 * row and the stored cells, what access outside the grid does, and which column widths are kept.
 */
#include "ui/grid_model.h"

#include <gtest/gtest.h>

namespace talmod {
namespace {

TEST(GridModel, RowCountOfOneDropsTheFixedRow) {
    GridModel grid(8, 2, 1);
    grid.SetCell(0, 0, "Name");
    grid.SetRowCount(1);
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.FixedRows(), 0);
    EXPECT_EQ(grid.Cell(0, 0), "Name");
    // Growing again does not bring the fixed row back.
    grid.SetRowCount(5);
    EXPECT_EQ(grid.FixedRows(), 0);
}

TEST(GridModel, ShrinkingDropsTheRowsBeyond) {
    GridModel grid(8, 4, 1);
    grid.SetCell(3, 3, "x");
    grid.SetRowCount(3);
    // Growing back to four rows makes row 3 valid again, so an empty read shows that shrinking
    // discarded the text and did not just hide it.
    grid.SetRowCount(4);
    EXPECT_EQ(grid.Cell(3, 3), "");
}

TEST(GridModel, CellsOutsideTheGridReadEmptyAndIgnoreWrites) {
    GridModel grid(2, 2, 1);
    grid.SetCell(2, 0, "x");
    grid.SetCell(0, -1, "x");
    EXPECT_EQ(grid.Cell(2, 0), "");
    EXPECT_EQ(grid.Cell(0, 2), "");
}

TEST(GridModel, ColumnWidthsAreWhatTheGridCanShow) {
    const std::pair<int, int> cases[] = {{78, 78}, {0, 0}, {1, 1}, {-5, 0}, {32767, 32767}, {2000000000, 32767}};
    GridModel grid(8, 2, 1);
    for (const auto& [given, kept] : cases) {
        grid.SetColWidth(3, given);
        EXPECT_EQ(grid.ColWidth(3), kept) << given;
    }
}

}  // namespace
}  // namespace talmod
