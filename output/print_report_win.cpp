#include "output/print_report.h"

#include "output/report_layout.h"
#include "ui/printer.h"
#include "ui/screen.h"

namespace talmod {

namespace {

class PrinterCanvas : public ReportCanvas {
  public:
    explicit PrinterCanvas(ui::Printer& printer) : printer_(printer) {}

    void BeginDoc() override { printer_.BeginDoc(); }
    void NewPage() override { printer_.NewPage(); }
    int PageWidth() override { return printer_.PageWidth(); }
    int PageHeight() override { return printer_.PageHeight(); }
    int ClipRight() override { return printer_.ClipRight(); }
    int ClipBottom() override { return printer_.ClipBottom(); }
    void SetFont(const ReportFont& font) override {
        printer_.SetFont({font.name, font.points, font.bold, font.underline});
    }
    int TextWidth(const std::string& text) override { return printer_.TextWidth(text); }
    int TextHeight(const std::string& text) override { return printer_.TextHeight(text); }
    void TextOutAt(int x, int y, const std::string& text) override { printer_.TextOutAt(x, y, text); }

  private:
    ui::Printer& printer_;
};

// A document that fails half-way is aborted rather than left open, or every later print
// would fail with "printing in progress". The orientation and the cursor stay as they are.
class AbortUnlessEnded {
  public:
    explicit AbortUnlessEnded(ui::Printer& printer) : printer_(printer) {}
    ~AbortUnlessEnded() { printer_.Abort(); }
    AbortUnlessEnded(const AbortUnlessEnded&) = delete;
    AbortUnlessEnded& operator=(const AbortUnlessEnded&) = delete;

  private:
    ui::Printer& printer_;
};

}  // namespace

void PrintReport(const GridModel& grid, const std::string& programName, int languageCode) {
    ui::Printer& printer = ui::Printer::Instance();
    // Reading the orientation is what fails first when there is no usable printer.
    (void)printer.Orientation();
    printer.SetOrientation(ui::PrinterOrientation::Landscape);
    SetReportTitle(languageCode, programName);
    ui::SetScreenCursor(ui::CursorShape::Hourglass);
    {
        AbortUnlessEnded guard(printer);
        PrinterCanvas canvas(printer);
        PrintReportPages(canvas, grid, languageCode);
        printer.EndDoc();
    }
    printer.SetOrientation(ui::PrinterOrientation::Portrait);
    ui::SetScreenCursor(ui::CursorShape::Default);
}

}  // namespace talmod
