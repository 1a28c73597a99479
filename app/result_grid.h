#pragma once

#include <string>

#include "inspect/locale_format.h"
#include "inspect/module_list.h"
#include "ui/grid_model.h"

namespace talmod {

// Writes one grid row per entry of list, sorted by module name: row 0 keeps the headings, row
// i + 1 holds entry i (name, product, path, file version, size, date, time, Check). Switches
// the list to sorted mode. A date or time text that cannot be parsed raises ConversionError;
// the fill stops at that row, the rows before it are complete.
void FillResultGrid(ModuleList& list, GridModel& grid, const LocaleSettings& locale, int currentYear);

// The Check column of a filled row: the fingerprint over the file version, size, date and time
// texts as they stand in the row, with the record's product version, which the grid lacks.
std::string FingerprintOfRow(const GridModel& grid,
                             int row,
                             const std::string& productVersion,
                             const LocaleSettings& locale,
                             int currentYear);

}  // namespace talmod
