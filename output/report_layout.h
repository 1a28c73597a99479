#pragma once

#include <string>

#include "ui/grid_model.h"

namespace talmod {

struct ReportFont {
    std::string name;
    int points = 0;
    bool bold = false;
    bool underline = false;
};

// What the report needs of a printer: the document, the printable area and text output.
class ReportCanvas {
  public:
    virtual ~ReportCanvas() = default;
    virtual void BeginDoc() = 0;
    virtual void NewPage() = 0;
    virtual int PageWidth() = 0;
    virtual int PageHeight() = 0;
    // The right and bottom edges of the printable area's clip rectangle.
    virtual int ClipRight() = 0;
    virtual int ClipBottom() = 0;
    virtual void SetFont(const ReportFont& font) = 0;
    virtual int TextWidth(const std::string& text) = 0;
    virtual int TextHeight(const std::string& text) = 0;
    // Top-left corner at (x, y), on an opaque white background.
    virtual void TextOutAt(int x, int y, const std::string& text) = 0;
};

constexpr int kReportColumns = 8;

// The report's layout units: a virtual page 6768 wide and 4752 high.
int XScale(int clipRight, int units);
int YScale(int clipBottom, int units);

int ReportColumnUnits(int column);
const char* ReportHeading(int column, int languageCode);
std::string MakeReportTitle(int languageCode, const std::string& programName);

// The title of the last print; it stays until the next one.
const std::string& ReportTitle();
void SetReportTitle(int languageCode, const std::string& programName);

ReportFont TitleFont();
ReportFont HeadingFont();
ReportFont LineFont();

// Title and headings on the current page; leaves the canvas at the lines' font.
void PrintPageHeader(ReportCanvas& canvas, int languageCode);

// Begins the document and prints every grid row below the heading row, with a page break
// whenever a line would reach below the page height. The caller ends the document.
void PrintReportPages(ReportCanvas& canvas, const GridModel& grid, int languageCode);

}  // namespace talmod
