#pragma once

#include <string>

#include "ui/grid_model.h"

namespace talmod {

// The printed module report of the result grid on the default printer, in landscape; the
// title names programName. Printer failures raise PlatformError with the platform's message.
void PrintReport(const GridModel& grid, const std::string& programName, int languageCode);

}  // namespace talmod
