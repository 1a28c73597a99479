/*
 * Checks what FillResultGrid writes into a GridModel from a ModuleList. Each test starts from a
 * grid with a header row, loads records through AddAll, runs the fill and reads cells back, singly
 * or as a whole column. Expected Check values are mostly rebuilt as Hex4(Hash16(text)) from the
 * joined input texts. Two tests fill the same grid more than once, so cells left from an earlier
 * fill can be told from newly written ones.
 */
#include "app/result_grid.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/errors.h"
#include "inspect/fingerprint.h"
#include "inspect/test/test_locales.h"

namespace talmod {
namespace {

// Passed to each fill as a constant, so no result depends on the day the tests run.
constexpr int kYear = 2026;

// Initialised by position in the tests. Five strings stand side by side, so two swapped values
// still compile and only show up as a wrong cell.
struct Row {
    std::string name, product, path, fileVersion, productVersion;
    int32_t size;
    std::string date, time;
};

// Adds the records in the order given, so a test can hand in unsorted rows. The name serves both
// as the list key and as the ModuleName of the record.
void AddAll(ModuleList& list, const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        auto record = std::make_unique<ModuleRecord>();
        record->ModuleName = r.name;
        record->ProductName = r.product;
        record->Path = r.path;
        record->FileVersion = r.fileVersion;
        record->ProductVersion = r.productVersion;
        record->Size = r.size;
        record->DateText = r.date;
        record->TimeText = r.time;
        // The list takes ownership here, and record is empty afterwards.
        list.Add(r.name, std::move(record));
    }
}

// Starts at row 1 to skip the header, so a grid with only a header gives an empty vector. Cell
// takes the column first, then the row.
std::vector<std::string> Column(const GridModel& grid, int col) {
    std::vector<std::string> cells;
    for (int row = 1; row < grid.RowCount(); ++row) {
        cells.push_back(grid.Cell(col, row));
    }
    return cells;
}

// Four digits and the terminator fill the buffer exactly. Short values are padded, so 0x6C0
// becomes "06C0".
std::string Hex4(uint16_t value) {
    char text[5];
    snprintf(text, sizeof text, "%04X", value);
    return text;
}

// The title in column 0 lets a test see that the header survives a fill.
GridModel HeadedGrid() {
    GridModel grid(8, 2, 1);
    grid.SetCell(0, 0, "Name");
    grid.SetCell(7, 0, "Check");
    return grid;
}

TEST(FillResultGrid, RowsSortedByNameIgnoringCaseWithAllColumns) {
    ModuleList list;
    AddAll(list,
           {
               {"zlib1.dll", "zlib", "C:\\P\\zlib1.dll", "1.2.13", "1.2.13", 119808, "3/14/2024", "9:05 AM"},
               {"App.exe", "App", "C:\\P\\App.exe", "", "", -5, "???", "???"},
               {"bcrypt.DLL", "Wine", "C:\\windows\\system32\\bcrypt.DLL", "8.0", "8.0", 0, "12/1/1999",
                "11:59 PM"},
           });
    GridModel grid = HeadedGrid();
    FillResultGrid(list, grid, LocaleSettings(), kYear);

    EXPECT_TRUE(list.Sorted());
    // Three modules and the header make four rows. The cell checks below rely on this count, so a
    // mismatch ends the test.
    ASSERT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.Cell(0, 0), "Name");
    EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"App.exe", "bcrypt.DLL", "zlib1.dll"}));
    EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"App", "Wine", "zlib"}));
    EXPECT_EQ(Column(grid, 2),
              (std::vector<std::string>{"C:\\P\\App.exe", "C:\\windows\\system32\\bcrypt.DLL",
                                        "C:\\P\\zlib1.dll"}));
    EXPECT_EQ(Column(grid, 3), (std::vector<std::string>{"", "8.0", "1.2.13"}));
    EXPECT_EQ(Column(grid, 4), (std::vector<std::string>{"-5", "0", "119808"}));
    EXPECT_EQ(Column(grid, 5), (std::vector<std::string>{"???", "12/1/1999", "3/14/2024"}));
    EXPECT_EQ(Column(grid, 6), (std::vector<std::string>{"???", "11:59 PM", "9:05 AM"}));
    // The product version is in no column, yet it counts in the Check.
    EXPECT_EQ(grid.Cell(7, 1), Hex4(Hash16("-5")));
    // Row 3 is zlib1.dll, which has a real date and time; only the length of its Check is tested.
    EXPECT_EQ(grid.Cell(7, 3).size(), 4u);
}

TEST(FillResultGrid, CheckOfAModuleWithoutFileOrDateCoversVersionsAndSize) {
    struct Case {
        std::string fileVersion, productVersion;
        int32_t size;
        std::string check;
    };
    // The hashed text is file version, product version and size with no separator: "1.0", "" and 7
    // give "1.07". The two literal results pin the hash itself, while the others only pin which
    // text goes into it.
    const Case cases[] = {
        {"", "", 0, "B401"},  // a missing file without version data
        {"", "", 1, "06C0"},
        {"a", "b", 12, Hex4(Hash16("ab12"))},
        {"1.0", "", 7, Hex4(Hash16("1.07"))},
        {"", "2.5", 7, Hex4(Hash16("2.57"))},
    };
    for (const Case& c : cases) {
        ModuleList list;
        AddAll(list, {{"m.dll", "", "C:\\m.dll", c.fileVersion, c.productVersion, c.size, "???", "???"}});
        GridModel grid = HeadedGrid();
        FillResultGrid(list, grid, LocaleSettings(), kYear);
        EXPECT_EQ(grid.Cell(7, 1), c.check) << c.fileVersion << "|" << c.productVersion << "|" << c.size;
    }
}

TEST(FillResultGrid, CheckLeavesDateAndTimeOutWhenEitherIsTheMarker) {
    const LocaleSettings locale;
    // Builds a new list and grid on each call, so no Check can carry over from the call before.
    auto checkOf = [&](const std::string& date, const std::string& time) {
        ModuleList list;
        AddAll(list, {{"m.dll", "", "C:\\m.dll", "1", "2", 3, date, time}});
        GridModel grid = HeadedGrid();
        FillResultGrid(list, grid, locale, kYear);
        return grid.Cell(7, 1);
    };
    // Versions "1" and "2" and size 3, joined.
    const std::string without = Hex4(Hash16("123"));
    EXPECT_EQ(checkOf("???", "???"), without);
    EXPECT_EQ(checkOf("???", "1:00 PM"), without);
    EXPECT_EQ(checkOf("1/2/2020", "???"), without);
    const std::string with = checkOf("1/2/2020", "1:00 PM");
    // The inequality checks compare 16-bit hashes, which can collide. Other sample texts could
    // fail here although the date does count.
    EXPECT_NE(with, without);
    // A minute later is another Check; the same texts give the same Check.
    EXPECT_NE(checkOf("1/2/2020", "1:01 PM"), with);
    EXPECT_EQ(checkOf("1/2/2020", "1:00 PM"), with);
}

TEST(FillResultGrid, RowCountFollowsTheListAndDropsTheFixedRowWhenEmpty) {
    GridModel grid = HeadedGrid();
    ModuleList list;
    AddAll(list, {{"a.dll", "", "", "", "", 0, "???", "???"},
                  {"b.dll", "", "", "", "", 0, "???", "???"},
                  {"c.dll", "", "", "", "", 0, "???", "???"}});
    FillResultGrid(list, grid, LocaleSettings(), kYear);
    ASSERT_EQ(grid.RowCount(), 4);

    list.Clear();
    AddAll(list, {{"d.dll", "", "", "", "", 0, "???", "???"}});
    // The grid still holds three module rows from the first fill, so this one has to shrink it
    // from 4 rows to 2.
    FillResultGrid(list, grid, LocaleSettings(), kYear);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(Column(grid, 0), std::vector<std::string>{"d.dll"});

    list.Clear();
    FillResultGrid(list, grid, LocaleSettings(), kYear);
    EXPECT_EQ(grid.RowCount(), 1);
    // Only the header row is left, and it no longer counts as fixed.
    EXPECT_EQ(grid.FixedRows(), 0);
    EXPECT_EQ(grid.Cell(0, 0), "Name");
    // Row 1 is now past the row count. It reads as empty text, not as the "d.dll" of the fill
    // before.
    EXPECT_EQ(grid.Cell(0, 1), "");
}

TEST(FillResultGrid, ConversionErrorStopsTheFillAtItsRow) {
    GridModel grid = HeadedGrid();
    ModuleList list;
    AddAll(list, {{"a.dll", "", "", "", "", 1, "???", "???"},
                  {"b.dll", "", "", "", "", 2, "1/2/2020", "1:00 PM"},
                  {"c.dll", "", "", "", "", 3, "1/2/2020", "1:00 PM"}});
    FillResultGrid(list, grid, LocaleSettings(), kYear);
    const std::string oldCheck = grid.Cell(7, 2);
    // The old Check must not be empty, or the empty cell expected after the error would prove
    // nothing.
    ASSERT_FALSE(oldCheck.empty());

    // A German date under an English locale: the parser cannot read it.
    list.Clear();
    AddAll(list, {{"a.dll", "", "", "", "", 1, "???", "???"},
                  {"b.dll", "", "", "", "", 9, "31.12.2020", "1:00 PM"},
                  {"c.dll", "", "", "", "", 8, "1/2/2020", "1:00 PM"}});
    try {
        FillResultGrid(list, grid, LocaleSettings(), kYear);
        // FAIL leaves the test at once, so the cell checks below run only after the expected
        // error.
        FAIL() << "no ConversionError";
    } catch (const ConversionError& e) {
        EXPECT_EQ(std::string(e.what()), "'31.12.2020' is not a valid date");
    }
    EXPECT_EQ(grid.RowCount(), 4);
    // The row before the error is complete, with the Check of size 1.
    EXPECT_EQ(grid.Cell(7, 1), "06C0");
    // Size and date text of the failing row are new, so they are written before the date is parsed
    // for the Check.
    EXPECT_EQ(grid.Cell(4, 2), "9");
    EXPECT_EQ(grid.Cell(5, 2), "31.12.2020");
    // The row of the error has no Check rather than the one of the module that stood there.
    EXPECT_EQ(grid.Cell(7, 2), "");
    // The rows after it were not written.
    EXPECT_EQ(grid.Cell(4, 3), "3");
}

TEST(FillResultGrid, GermanLocaleTexts) {
    const LocaleSettings german = GermanPaddedLocale();
    ModuleList list;
    // Day first: 2 January 2020, the same day as "1/2/2020" in the English list below, and 13:00
    // is 1:00 PM.
    AddAll(list, {{"m.dll", "", "", "1", "2", 3, "02.01.2020", "13:00"}});
    GridModel grid = HeadedGrid();
    FillResultGrid(list, grid, german, kYear);
    ModuleList english;
    AddAll(english, {{"m.dll", "", "", "1", "2", 3, "1/2/2020", "1:00 PM"}});
    GridModel other = HeadedGrid();
    FillResultGrid(english, other, LocaleSettings(), kYear);
    // The same file date and time give the same Check in either locale.
    EXPECT_EQ(grid.Cell(7, 1), other.Cell(7, 1));
    // Without this, two Checks that both left the date out would also be equal and pass.
    EXPECT_NE(grid.Cell(7, 1), Hex4(Hash16("123")));
}

}  // namespace
}  // namespace talmod
