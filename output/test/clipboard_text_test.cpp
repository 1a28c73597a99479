/*
 * Checks the text that ClipboardText builds from a grid: its line and TAB structure, the headings
 * in both languages, and cells copied unchanged. Each test fills a GridModel and compares the
 * returned text, either whole or cut up by Lines. Where headings matter, ApplyLanguage sends them
 * through HeadingRow into row 0 first, because ClipboardText treats that row like the others.
 */
#include "output/clipboard_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/language.h"

namespace talmod {
namespace {

// Splits on the CR LF pair only, so a lone CR or LF stays inside its line, where a test can still
// find it. Text after the last pair is reported as a failure and left out of the result.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "text after the last CR LF";
    return lines;
}

// Row 0 as the main window writes it when it applies the language.
class HeadingRow : public LanguageTarget {
  public:
    // Keeps a reference, so the grid has to outlive this object.
    explicit HeadingRow(GridModel& grid) : grid_(grid) {}
    void SetWindowCaption(const std::string&) override {}
    void SetCaption(CaptionItem, const std::string&) override {}
    void SetHeading(int column, const std::string& heading) override { grid_.SetCell(column, 0, heading); }

  private:
    GridModel& grid_;
};

TEST(ClipboardText, OneLinePerRowWithSevenTabs) {
    GridModel grid(8, 13, 1);
    HeadingRow headings(grid);
    ApplyLanguage(1, headings);
    for (int row = 1; row <= 12; ++row) {
        grid.SetCell(0, row, "mod" + std::to_string(row) + ".dll");
        grid.SetCell(2, row, "C:\\windows\\system32\\mod" + std::to_string(row) + ".dll");
        grid.SetCell(4, row, std::to_string(row * 1000));
        grid.SetCell(7, row, "B401");
    }
    const std::string text = ClipboardText(grid);
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 13u);
    for (const std::string& line : lines) {
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 7) << line;
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    }
    // rfind from position 0 can match only at index 0, which makes this a prefix test.
    EXPECT_EQ(lines[0].rfind("Name\tProduktname\t", 0), 0u);
    // Columns 1, 3, 5 and 6 were not set and come out empty, which leaves two, two and three TABs
    // between the filled cells.
    EXPECT_EQ(lines[5], "mod5.dll\t\tC:\\windows\\system32\\mod5.dll\t\t5000\t\t\tB401");
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST(ClipboardText, HeadingLineFollowsTheLanguage) {
    const std::pair<int, std::string> cases[] = {{1, "Name\tProduktname\t"}, {2, "Name\tProductname\t"}};
    for (const auto& [language, start] : cases) {
        GridModel grid(8, 1, 0);
        HeadingRow headings(grid);
        ApplyLanguage(language, headings);
        const std::string text = ClipboardText(grid);
        EXPECT_EQ(text.rfind(start, 0), 0u) << language;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 7);
    }
}

TEST(ClipboardText, CellsAreCopiedAsTheyStand) {
    struct Case {
        std::string cell;
        std::string line;
    };
    // Only column 0 is filled, so each line ends in the seven separators; the first case has eight
    // TABs, one of them from the cell itself.
    const Case cases[] = {
        {"a\tb", "a\tb\t\t\t\t\t\t\t"},
        {"\"quoted\"", "\"quoted\"\t\t\t\t\t\t\t"},
        {"semi;colon,comma", "semi;colon,comma\t\t\t\t\t\t\t"},
        {"gr\xF6\xDF", "gr\xF6\xDF\t\t\t\t\t\t\t"},
        {"", "\t\t\t\t\t\t\t"},
    };
    for (const Case& c : cases) {
        GridModel grid(8, 1, 0);
        grid.SetCell(0, 0, c.cell);
        EXPECT_EQ(ClipboardText(grid), c.line + "\r\n") << c.cell;
    }
}

TEST(ClipboardText, EveryRowOfALargeGridInOrder) {
    const int rows = 5000;
    GridModel grid(8, rows, 1);
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < 8; ++col) {
            // Letter and length tell the column, the number tells the row: column 2 of row 0 is
            // ccc0.
            grid.SetCell(col, row,
                         std::string(static_cast<size_t>(col + 1), static_cast<char>('a' + col)) +
                             std::to_string(row));
        }
    }
    const std::vector<std::string> lines = Lines(ClipboardText(grid));
    ASSERT_EQ(lines.size(), static_cast<size_t>(rows));
    EXPECT_EQ(lines[0], "a0\tbb0\tccc0\tdddd0\teeeee0\tffffff0\tggggggg0\thhhhhhhh0");
    EXPECT_EQ(lines[rows - 1],
              "a4999\tbb4999\tccc4999\tdddd4999\teeeee4999\tffffff4999\tggggggg4999\thhhhhhhh4999");
}

}  // namespace
}  // namespace talmod
