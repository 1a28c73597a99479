/*
 * Copies the module records into the grid as text and derives each row's Check from that text.
 * FillResultGrid sorts the list first, then finishes one row before starting the next.
 * FingerprintOfRow reads file version, size, date and time back from the cells, not from the
 * record, so it can only run on a row already filled.
 */
#include "app/result_grid.h"

#include "inspect/fingerprint.h"

namespace talmod {

namespace {
// The values are the grid's column indexes, so their order fixes the layout: kName is 0, kCheck is
// 7.
enum Column { kName, kProduct, kPath, kFileVersion, kSize, kDate, kTime, kCheck };
}

std::string FingerprintOfRow(const GridModel& grid,
                             int row,
                             const std::string& productVersion,
                             const LocaleSettings& locale,
                             int currentYear) {
    return ModuleFingerprint(grid.Cell(kFileVersion, row), productVersion, grid.Cell(kSize, row),
                             grid.Cell(kDate, row), grid.Cell(kTime, row), locale, currentYear);
}

void FillResultGrid(ModuleList& list, GridModel& grid, const LocaleSettings& locale, int currentYear) {
    list.SetSorted();
    // The extra row is for the headings: 5 records need 6 rows, and an empty list still keeps row
    // 0.
    grid.SetRowCount(static_cast<int>(list.Count()) + 1);
    for (size_t i = 0; i < list.Count(); ++i) {
        const ModuleRecord& record = list.Record(i);
        const int row = static_cast<int>(i) + 1;
        grid.SetCell(kName, row, record.ModuleName);
        grid.SetCell(kProduct, row, record.ProductName);
        grid.SetCell(kPath, row, record.Path);
        grid.SetCell(kFileVersion, row, record.FileVersion);
        grid.SetCell(kSize, row, std::to_string(record.Size));
        grid.SetCell(kDate, row, record.DateText);
        grid.SetCell(kTime, row, record.TimeText);
        // A row whose fingerprint fails must not keep the Check of whatever stood there before.
        grid.SetCell(kCheck, row, std::string());
        grid.SetCell(kCheck, row, FingerprintOfRow(grid, row, record.ProductVersion, locale, currentYear));
    }
}

}  // namespace talmod
