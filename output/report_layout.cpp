#include "output/report_layout.h"

#include <algorithm>

namespace talmod {

namespace {

// The reciprocals in extended precision and multiplied in this order: the truncated results
// differ from an exact quotient for some page sizes, and the printed positions follow these.
const long double kXUnit = 1.0L / 6768.0L;
const long double kYUnit = 1.0L / 4752.0L;

const int kColumnUnits[kReportColumns] = {10, 450, 2200, 3950, 4300, 4600, 5000, 5200};

const char* const kGermanHeadings[kReportColumns] = {"Name",      "Produktname", "Filename", "File Ver.",
                                                     "Gr\xF6sse", "Datum",       "Zeit",     "Check"};
const char* const kEnglishHeadings[kReportColumns] = {"Name", "Productname", "Filename", "Filever.",
                                                      "Size", "Date",        "Time",     "Check"};

const int kTitleTop = 80;
const int kHeadingTop = 190;

std::string& StoredTitle() {
    static std::string title;
    return title;
}

}  // namespace

int XScale(int clipRight, int units) {
    return static_cast<int>(static_cast<long double>(clipRight) * kXUnit * static_cast<long double>(units));
}

int YScale(int clipBottom, int units) {
    return static_cast<int>(static_cast<long double>(clipBottom) * kYUnit * static_cast<long double>(units));
}

int ReportColumnUnits(int column) {
    return column >= 0 && column < kReportColumns ? kColumnUnits[column] : 0;
}

const char* ReportHeading(int column, int languageCode) {
    if (column < 0 || column >= kReportColumns) {
        return "";
    }
    return languageCode == 1 ? kGermanHeadings[column] : kEnglishHeadings[column];
}

std::string MakeReportTitle(int languageCode, const std::string& programName) {
    return (languageCode == 1 ? "Benutzte Module f\xFCr " : "Modules in use by ") + programName;
}

const std::string& ReportTitle() {
    return StoredTitle();
}

void SetReportTitle(int languageCode, const std::string& programName) {
    StoredTitle() = MakeReportTitle(languageCode, programName);
}

ReportFont TitleFont() {
    return {"Arial", 12, true, true};
}

ReportFont HeadingFont() {
    return {"Arial", 8, true, true};
}

ReportFont LineFont() {
    return {"Arial", 8, false, false};
}

void PrintPageHeader(ReportCanvas& canvas, int languageCode) {
    canvas.SetFont(TitleFont());
    const std::string& title = ReportTitle();
    // C++ division truncates toward zero, so a title wider than the page starts at a negative x.
    int x = (canvas.PageWidth() - canvas.TextWidth(title)) / 2;
    canvas.TextOutAt(x, YScale(canvas.ClipBottom(), kTitleTop), title);

    canvas.SetFont(HeadingFont());
    int right = canvas.ClipRight();
    int top = YScale(canvas.ClipBottom(), kHeadingTop);
    for (int column = 0; column < kReportColumns; ++column) {
        canvas.TextOutAt(XScale(right, kColumnUnits[column]), top, ReportHeading(column, languageCode));
    }
    canvas.SetFont(LineFont());
}

void PrintReportPages(ReportCanvas& canvas, const GridModel& grid, int languageCode) {
    canvas.BeginDoc();
    PrintPageHeader(canvas, languageCode);
    int k = 1;
    for (int row = 1; row < grid.RowCount(); ++row) {
        int h = canvas.TextHeight("M");
        int y = h * (k + 1) + YScale(canvas.ClipBottom(), kHeadingTop);
        // A line whose top still fits but whose bottom does not would be clipped at the edge of
        // the printable area, and with it the module it names: it goes to the next page.
        if (y + h > canvas.PageHeight()) {
            canvas.NewPage();
            PrintPageHeader(canvas, languageCode);
            k = 1;
            h = canvas.TextHeight("M");
            y = h * (k + 1) + YScale(canvas.ClipBottom(), kHeadingTop);
        }
        int right = canvas.ClipRight();
        for (int column = 0; column < kReportColumns; ++column) {
            canvas.TextOutAt(XScale(right, kColumnUnits[column]), y, grid.Cell(column, row));
        }
        ++k;
    }
}

}  // namespace talmod
