#include "output/print_report.h"

namespace talmod {

void PrintReport(const GridModel& grid, const std::string& programName, int languageCode) {
    (void)grid;
    (void)programName;
    (void)languageCode;
}

}  // namespace talmod
