#pragma once

#include <memory>
#include <string>

namespace talmod::ui {

enum class PrinterOrientation { Portrait, Landscape };

struct PrinterFont {
    std::string name = "Arial";
    int points = 10;
    bool bold = false;
    bool underline = false;
};

// The application's printer object over GDI printing on the default printer. It keeps its own
// copy of the printer's settings (DEVMODE) for the jobs it prints: setting the orientation here
// never changes the printer's system-wide defaults. Failures raise talmod::PlatformError with
// the platform's messages.
class Printer {
  public:
    // The one printer object of the program, created on first use.
    static Printer& Instance();

    Printer();
    ~Printer();  // aborts a document begun and not ended
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    PrinterOrientation Orientation();
    void SetOrientation(PrinterOrientation orientation);
    // The printer the object works on; empty before the first use.
    std::string PrinterName() const;

    // The job gets no document name.
    void BeginDoc();
    void NewPage();
    void EndDoc();
    void Abort();
    bool Printing() const;

    // The printable area in device pixels, and its clip rectangle's right and bottom edges.
    int PageWidth();
    int PageHeight();
    int ClipRight();
    int ClipBottom();

    void SetFont(const PrinterFont& font);
    const PrinterFont& Font() const;
    int TextWidth(const std::string& text);
    int TextHeight(const std::string& text);
    // The text's top-left corner at (x, y), on an opaque white background.
    void TextOutAt(int x, int y, const std::string& text);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace talmod::ui
