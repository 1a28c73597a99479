// Prints a made-up module list through PrintReport, as the main window's Print command does.
//   print_host LANGUAGE ROWS PROGRAM [--landscape-before] [--twice]
// Writes the printer object's orientation and the mouse cursor afterwards to stdout. A printer error is shown
// the way the application's default handler shows it, and the host exits with 3.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/errors.h"
#include "output/print_report.h"
#include "ui/grid_model.h"
#include "ui/printer.h"
#include "ui/screen.h"

namespace {

talmod::GridModel MadeUpModules(int rows) {
    talmod::GridModel grid(8, rows + 1, 1);
    char buffer[160];
    for (int row = 1; row <= rows; ++row) {
        std::snprintf(buffer, sizeof buffer, "mod%03d.dll", row);
        grid.SetCell(0, row, buffer);
        std::snprintf(buffer, sizeof buffer, "Product %03d", row);
        grid.SetCell(1, row, buffer);
        std::snprintf(buffer, sizeof buffer, "C:\\windows\\system32\\mod%03d.dll", row);
        grid.SetCell(2, row, buffer);
        std::snprintf(buffer, sizeof buffer, "1.0.%d", row);
        grid.SetCell(3, row, buffer);
        std::snprintf(buffer, sizeof buffer, "%d", 1000 + row);
        grid.SetCell(4, row, buffer);
        grid.SetCell(5, row, "12/1/2026");
        grid.SetCell(6, row, "10:00 AM");
        std::snprintf(buffer, sizeof buffer, "C%03X", row);
        grid.SetCell(7, row, buffer);
    }
    return grid;
}

const char* CursorName() {
    return talmod::ui::ScreenCursor() == talmod::ui::CursorShape::Hourglass ? "hourglass" : "default";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: print_host LANGUAGE ROWS PROGRAM [--landscape-before] [--twice]\n");
        return 2;
    }
    int language = std::atoi(argv[1]);
    int rows = std::atoi(argv[2]);
    std::string program = argv[3];
    bool landscapeBefore = false;
    int prints = 1;
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--landscape-before") == 0) {
            landscapeBefore = true;
        } else if (std::strcmp(argv[i], "--twice") == 0) {
            prints = 2;
        }
    }
    // rows 0 stands for the grid before any check: a heading row and one empty row.
    talmod::GridModel grid = rows > 0 ? MadeUpModules(rows) : talmod::GridModel(8, 2, 1);
    try {
        auto& printer = talmod::ui::Printer::Instance();
        if (landscapeBefore) {
            printer.SetOrientation(talmod::ui::PrinterOrientation::Landscape);
        }
        for (int i = 0; i < prints; ++i) {
            talmod::PrintReport(grid, program, language);
        }
        bool portrait = printer.Orientation() == talmod::ui::PrinterOrientation::Portrait;
        std::printf("orientation after: %s\n", portrait ? "portrait" : "landscape");
        std::printf("cursor after: %s\n", CursorName());
    } catch (const talmod::PlatformError& e) {
        std::string text = std::string(e.what()) + ".";
        MessageBoxA(nullptr, text.c_str(), "TALMOD", MB_ICONERROR | MB_OK);
        std::printf("error: %s\n", e.what());
        std::printf("cursor after: %s\n", CursorName());
        std::fflush(stdout);
        return 3;
    }
    std::fflush(stdout);
    return 0;
}
