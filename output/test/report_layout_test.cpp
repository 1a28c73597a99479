/*
 * Checks the geometry and paging of the printed report without a printer. RecordingCanvas stands
 * in for the device: the layout functions draw on it, and it stores each text with its page, font
 * and position for the tests to compare with values worked out by hand. The title is state shared
 * by the whole program, so each test calls SetReportTitle before it prints a header. The tests
 * also lean on the drawing order within a page: title, eight headings, then eight cells per line.
 */
#include "output/report_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talmod {
namespace {

// One TextOutAt call, with the page and font in force at that moment. The font is a copy, so a
// later SetFont doesn't change entries already recorded.
struct Drawn {
    int page;
    ReportFont font;
    int x;
    int y;
    std::string text;
};

// Records what the report draws. Text widths and heights depend on the font, so a layout that
// measures in the wrong font lands elsewhere: a character is `points` wide, and a line is 50
// high at 12 points, 30 at 8 points.
class RecordingCanvas : public ReportCanvas {
  public:
    // The clip edges start out equal to the page size; a test that needs them to differ overwrites
    // the public fields.
    RecordingCanvas(int width, int height)
        : pageWidth(width), pageHeight(height), clipRight(width), clipBottom(height) {}

    void BeginDoc() override {
        ++begun;
        // Pages count from 1 once the document has begun. Tests that call PrintPageHeader alone
        // never get here, so their entries carry page 0.
        page = 1;
    }
    void NewPage() override { ++page; }
    int PageWidth() override { return pageWidth; }
    int PageHeight() override { return pageHeight; }
    int ClipRight() override { return clipRight; }
    int ClipBottom() override { return clipBottom; }
    void SetFont(const ReportFont& f) override { font = f; }
    int TextWidth(const std::string& text) override { return static_cast<int>(text.size()) * font.points; }
    int TextHeight(const std::string&) override {
        // The 1000 is for any other size, including the 0 of a font not yet set, so that a
        // measurement in the wrong font throws the lines far off.
        return font.points == 12 ? 50 : font.points == 8 ? 30 : 1000;
    }
    void TextOutAt(int x, int y, const std::string& text) override {
        drawn.push_back({page, font, x, y, text});
    }

    // Keeps the drawing order, since the tests find title, headings and cells by index.
    std::vector<Drawn> OnPage(int p) const {
        std::vector<Drawn> result;
        for (const Drawn& d : drawn) {
            if (d.page == p) {
                result.push_back(d);
            }
        }
        return result;
    }

    int pageWidth, pageHeight, clipRight, clipBottom;
    int begun = 0;
    int page = 0;
    ReportFont font;
    std::vector<Drawn> drawn;
};

// ReportFont has no operator== of its own, so the four fields are compared here.
bool SameFont(const ReportFont& a, const ReportFont& b) {
    return a.name == b.name && a.points == b.points && a.bold == b.bold && a.underline == b.underline;
}

// Left edges of the eight columns on a printable area 3508 pixels wide (A4 landscape at
// 300 dpi), worked out by hand: 3508 * units / 6768, truncated.
const int kColumnsAt3508[kReportColumns] = {5, 233, 1140, 2047, 2228, 2384, 2591, 2695};

// Row 0 stays unset, because the report takes its headings from ReportHeading and prints the grid
// from row 1 on. The cell in row 3, column 0 reads r3c0, so a skipped, repeated or misplaced cell
// shows up in the text.
GridModel NumberedGrid(int lines) {
    GridModel grid(8, lines + 1, 1);
    for (int row = 1; row <= lines; ++row) {
        for (int col = 0; col < 8; ++col) {
            grid.SetCell(col, row, "r" + std::to_string(row) + "c" + std::to_string(col));
        }
    }
    return grid;
}

TEST(ReportLayout, ScalesTruncateTheProductOfTheExtendedReciprocals) {
    struct Case {
        bool horizontal;
        int edge;
        int units;
        int expected;
        const char* why;
    };
    // The edges include some where the exact quotient is a whole number, as in 7144 * 450 / 6768 =
    // 475, because there the smallest rounding error decides the truncated result. The expected
    // values rest on a long double wider than double.
    const Case cases[] = {
        {true, 3508, 2200, 1140, "1140.3 truncated"},
        {true, 0, 5200, 0, "an empty area"},
        {true, 6768, 5200, 5200, "the virtual page itself"},
        {true, 7144, 450, 474, "exactly 475, the reciprocal's rounding truncates to 474"},
        {true, 5640, 450, 375, "exactly 375; double precision would give 374"},
        {false, 2479, 190, 99, "99.1 truncated"},
        {false, 2479, 80, 41, "41.7 truncated"},
        {false, 4752, 190, 189, "exactly 190 on the virtual page, 189 through the reciprocal"},
        {false, 4752, 80, 79, "exactly 80 on the virtual page, 79 through the reciprocal"},
        {false, 297, 80, 4, "exactly 5, 4 through the reciprocal"},
    };
    for (const Case& c : cases) {
        int got = c.horizontal ? XScale(c.edge, c.units) : YScale(c.edge, c.units);
        EXPECT_EQ(got, c.expected) << (c.horizontal ? "XScale(" : "YScale(") << c.edge << ", " << c.units
                                   << "): " << c.why;
    }
}

TEST(ReportLayout, TitleIsCentredOnThePrintableWidth) {
    struct Case {
        int pageWidth;
        std::string program;
        int expectedX;
    };
    const std::string longPath = "C:\\" + std::string(297, 'p');  // title 318 characters, 3816 wide
    // Each character is 12 wide in the title font, so the first x is (3508 - 276) / 2 = 1616. The
    // last case has 1 left over, and 1 / 2 gives 0.
    const Case cases[] = {
        {3508, "a.exe", 1616},  // 23 characters, 276 wide
        {3508, longPath, -154},
        // -309 / 2 rounds toward zero, not down to -155.
        {3507, longPath, -154},
        {3817, longPath, 0},
    };
    for (const Case& c : cases) {
        RecordingCanvas canvas(c.pageWidth, 2479);
        // PrintPageHeader doesn't take the title as an argument but reads the stored one, which
        // would otherwise still be that of the previous case.
        SetReportTitle(2, c.program);
        PrintPageHeader(canvas, 2);
        ASSERT_FALSE(canvas.drawn.empty());
        const Drawn& title = canvas.drawn.front();
        EXPECT_EQ(title.text, "Modules in use by " + c.program);
        EXPECT_EQ(title.x, c.expectedX) << "page width " << c.pageWidth << ", title " << title.text.size();
        EXPECT_EQ(title.y, 41);
        EXPECT_TRUE(SameFont(title.font, {"Arial", 12, true, true}));
    }
}

TEST(ReportLayout, TitleAndHeadingsByLanguage) {
    struct Case {
        int languageCode;
        const char* title;
        std::vector<std::string> headings;
    };
    const std::vector<std::string> german = {"Name",      "Produktname", "Filename", "File Ver.",
                                             "Gr\xF6sse", "Datum",       "Zeit",     "Check"};
    const std::vector<std::string> english = {"Name", "Productname", "Filename", "Filever.",
                                              "Size", "Date",        "Time",     "Check"};
    // Only code 1 selects German; 0 and 7 stand for the other codes, which fall back to English.
    const Case cases[] = {
        {1, "Benutzte Module f\xFCr C:\\tools\\app.exe", german},
        {2, "Modules in use by C:\\tools\\app.exe", english},
        {0, "Modules in use by C:\\tools\\app.exe", english},
        {7, "Modules in use by C:\\tools\\app.exe", english},
    };
    for (const Case& c : cases) {
        RecordingCanvas canvas(3508, 2479);
        SetReportTitle(c.languageCode, "C:\\tools\\app.exe");
        EXPECT_EQ(ReportTitle(), c.title);
        PrintPageHeader(canvas, c.languageCode);
        // One title and eight headings. The loop below indexes up to 8, so a wrong count has to
        // stop the test here.
        ASSERT_EQ(canvas.drawn.size(), 9u) << "language " << c.languageCode;
        EXPECT_EQ(canvas.drawn[0].text, c.title);
        for (int col = 0; col < kReportColumns; ++col) {
            const Drawn& h = canvas.drawn[1 + col];
            EXPECT_EQ(h.text, c.headings[col]) << "language " << c.languageCode << " column " << col;
            EXPECT_EQ(h.x, kColumnsAt3508[col]) << "column " << col;
            EXPECT_EQ(h.y, 99);
            EXPECT_TRUE(SameFont(h.font, {"Arial", 8, true, true})) << "column " << col;
        }
        // PrintReportPages sets no font itself before it measures and draws the lines, so the
        // header has to leave this one behind.
        EXPECT_TRUE(SameFont(canvas.font, {"Arial", 8, false, false}));
    }
}

TEST(ReportLayout, PrintingBeforeAnyCheckGivesOneEmptyLine) {
    // Two rows are the heading row and one blank line. The blank line is still drawn, as eight
    // empty texts.
    GridModel grid(8, 2, 1);
    RecordingCanvas canvas(3508, 2479);
    SetReportTitle(1, "");
    PrintReportPages(canvas, grid, 1);
    EXPECT_EQ(canvas.begun, 1);
    EXPECT_EQ(canvas.page, 1);
    ASSERT_EQ(canvas.drawn.size(), 9u + 8u);
    for (int col = 0; col < kReportColumns; ++col) {
        const Drawn& cell = canvas.drawn[9 + col];
        EXPECT_EQ(cell.text, "");
        EXPECT_EQ(cell.x, kColumnsAt3508[col]);
        // Two line heights (30 at 8 points) below the headings' top at 99.
        EXPECT_EQ(cell.y, 159);
        EXPECT_TRUE(SameFont(cell.font, {"Arial", 8, false, false}));
    }
}

// Lines sit at 30 * (k + 1) + 99: 159, 189, 219, 249, 279, 309, ..., each 30 high. A line moves to
// the next page when its bottom would lie below the page height; one that only fits with its
// top would be clipped away at the edge.
TEST(ReportLayout, PageBreaksRepeatTheHeaderAndSkipNoRow) {
    struct Case {
        int pageHeight;
        int lines;
        std::vector<int> linesPerPage;
    };
    // The fifth line runs from 279 to 309, so a page height of 309 keeps it and 308 moves it on.
    // At 188 even the first line, ending at 189, is too low; after a page break the line is drawn
    // without a second check, so the report moves on instead of breaking forever.
    const Case cases[] = {
        {309, 12, {5, 5, 2}},  // the fifth line ends exactly at the page height: it stays
        {308, 12, {4, 4, 4}},
        {290, 5, {4, 1}},  // the fifth line's top (279) fits, its bottom does not
        {338, 5, {5}},
        {188,
         3,
         {0, 1, 1, 1}},  // not even one line fits: page one keeps only its header, each line gets a page
    };
    for (const Case& c : cases) {
        RecordingCanvas canvas(3508, c.pageHeight);
        // Held fixed while the page height varies, so that the headings stay at 99 and the first
        // line at 159. With a clip bottom of 309 the headings would move up to 12.
        canvas.clipBottom = 2479;
        SetReportTitle(2, "C:\\a.exe");
        GridModel grid = NumberedGrid(c.lines);
        PrintReportPages(canvas, grid, 2);
        // Has to stop the test on a mismatch, because the page number indexes linesPerPage below.
        ASSERT_EQ(canvas.page, static_cast<int>(c.linesPerPage.size())) << "page height " << c.pageHeight;
        int row = 1;
        for (int p = 1; p <= canvas.page; ++p) {
            std::vector<Drawn> onPage = canvas.OnPage(p);
            ASSERT_EQ(onPage.size(), 9u + 8u * c.linesPerPage[p - 1]) << "page " << p;
            EXPECT_EQ(onPage[0].text, "Modules in use by C:\\a.exe") << "page " << p;
            EXPECT_EQ(onPage[1].text, "Name");
            EXPECT_EQ(onPage[8].text, "Check");
            // line restarts on each page while row runs on, so the texts must continue across the
            // break as the y positions begin again at 159.
            for (int line = 0; line < c.linesPerPage[p - 1]; ++line, ++row) {
                for (int col = 0; col < kReportColumns; ++col) {
                    const Drawn& cell = onPage[9 + 8 * line + col];
                    EXPECT_EQ(cell.text, "r" + std::to_string(row) + "c" + std::to_string(col));
                    EXPECT_EQ(cell.x, kColumnsAt3508[col]);
                    EXPECT_EQ(cell.y, 159 + 30 * line) << "page " << p << " line " << line;
                }
            }
        }
        // row advances only by the counts in linesPerPage, so this also holds the table to its own
        // total: 5 + 5 + 2 lines end at row 13.
        EXPECT_EQ(row, c.lines + 1) << "every row printed once";
        EXPECT_EQ(canvas.begun, 1);
    }
}

}  // namespace
}  // namespace talmod
