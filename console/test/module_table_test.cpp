// The console edition's lists: csv and json of awkward texts, and the set value.
#include "console/module_table.h"

#include <gtest/gtest.h>

#include "console/compare.h"
#include "console/json.h"
#include "console/text_codec.h"
#include "output/clipboard_text.h"

namespace talmod::console {
namespace {

// Expects rows of eight cells in column order, as each index from 0 to 7 is read unchecked. Grid
// row 0 is for the headings, so rows[0] lands in grid row 1 while its facts are facts[0].
ModuleTable Table(std::vector<std::vector<std::string>> rows, int languageCode = 2) {
    ModuleTable table;
    table.languageCode = languageCode;
    SetHeadings(table.grid, languageCode);
    table.grid.SetRowCount(static_cast<int>(rows.size()) + 1);
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < 8; ++c) {
            table.grid.SetCell(c, static_cast<int>(r) + 1, rows[r][static_cast<size_t>(c)]);
        }
        RowFacts facts;
        facts.productVersion = rows[r][3];
        facts.fileFound = rows[r][5] != "???";
        // Fixed for each row whatever its date and time texts say, which lets a test change those
        // texts and keep the UTC time.
        facts.lastWriteUtc = CivilDateTime{2024, 3, 5, 6, 9, 0};
        table.facts.push_back(facts);
    }
    return table;
}

// The comma and the quotes strain csv, and the path has a tab inside it. F6, DF and 80 are
// Windows-1252 for two German letters and the euro sign. The literal is split after \xDF because
// the escape would take the following e as one more hex digit.
const std::vector<std::string> kAwkward = {"we,ird \"one\".dll", "Gr\xF6\xDF" "e \x80 AG", "C:\\a\tb\\x.dll",
                                           "1.0", "100", "3/5/2024", "7:09 AM", "ABCD"};
const std::vector<std::string> kPlain = {"a.dll", "A", "C:\\a.dll", "2.0", "200", "3/5/2024", "7:09 AM", "1234"};

TEST(ModuleTable, TsvWithoutTheWatchIsTheClipboardText) {
    const ModuleTable table = Table({kPlain}, 1);
    EXPECT_EQ(TsvText(table), ClipboardText(table.grid));
    EXPECT_EQ(TsvText(table).substr(0, 19), "Name\tProduktname\tFi");
}

TEST(ModuleTable, CsvAndJsonOfAwkwardTextsReadBackAsTheSameRows) {
    Windows1252Codec codec;
    const ModuleTable table = Table({kAwkward, kPlain});
    for (const std::string& text : {CsvText(table), JsonText(table, codec)}) {
        // The call is not told the format, so it has to recognise csv and json from the text
        // itself.
        const auto rows = ReadBaseline(text, codec);
        ASSERT_EQ(rows.size(), 2u) << text;
        EXPECT_EQ(std::vector<std::string>(rows[0].cells.begin(), rows[0].cells.end()), kAwkward) << text;
        EXPECT_FALSE(Compare(RowsOf(table), rows, {}).Any()) << text;
    }
}

TEST(ModuleTable, JsonIsUtf8AndParses) {
    Windows1252Codec codec;
    const std::string text = JsonText(Table({kAwkward}), codec);
    // F6 becomes C3 B6, DF becomes C3 9F and 80, the euro sign, becomes E2 82 AC.
    EXPECT_NE(text.find("Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC AG"), std::string::npos) << text;
    const JsonValue json = ParseJson(text);
    EXPECT_EQ(json.Member("modules")->items[0].Member("path")->text, "C:\\a\tb\\x.dll");
}

TEST(ModuleTable, WatchAddsTheSeenColumnToTsvAndCsv) {
    ModuleTable table = Table({kPlain});
    table.watch = true;
    table.facts[0].seen = SeenTimes{0.25, 1.5, true};
    // Cutting from the check value to the end of the text pins the seen times as the last column,
    // with two decimals and CR LF after them.
    EXPECT_EQ(TsvText(table).substr(TsvText(table).find("1234\t")), "1234\t0.25-1.50 unloaded\r\n");
    EXPECT_NE(CsvText(table).find(",Check,Seen (s)\r\n"), std::string::npos);
    EXPECT_NE(CsvText(table).find(",1234,0.25-1.50 unloaded\r\n"), std::string::npos);
    Windows1252Codec codec;
    EXPECT_EQ(ReadBaseline(TsvText(table), codec).size(), 1u) << "a watch list serves as a baseline too";
    EXPECT_EQ(ReadBaseline(CsvText(table), codec).size(), 1u);
}

TEST(SetValue, LeavesOutPathsAndLocalTimesAndTheOrder) {
    const std::string value = SetValue(Table({kPlain, kAwkward}));
    ASSERT_EQ(value.size(), 8u);
    EXPECT_EQ(value.find_first_not_of("0123456789ABCDEF"), std::string::npos);

    std::vector<std::string> elsewhere = kPlain;
    elsewhere[2] = "D:\\Programme\\a.dll";
    elsewhere[5] = "5.3.2024";   // another locale's date
    elsewhere[6] = "07:09";      // and time
    elsewhere[7] = "FFFF";
    // The name differs in case alone, and the two rows are swapped below; productVersion is taken
    // from cell 3 and stays 2.0.
    elsewhere[0] = "A.DLL";
    EXPECT_EQ(SetValue(Table({kAwkward, elsewhere})), value);
}

TEST(SetValue, ChangesWithEveryValueItCovers) {
    const std::string value = SetValue(Table({kPlain}));
    struct Change {
        const char* label;
        void (*apply)(ModuleTable&);
    };
    const Change changes[] = {
        {"name", [](ModuleTable& t) { t.grid.SetCell(0, 1, "b.dll"); }},
        {"file version", [](ModuleTable& t) { t.grid.SetCell(3, 1, "2.1"); }},
        {"product version", [](ModuleTable& t) { t.facts[0].productVersion = "2.1"; }},
        {"size", [](ModuleTable& t) { t.grid.SetCell(4, 1, "201"); }},
        {"UTC time by two seconds", [](ModuleTable& t) { t.facts[0].lastWriteUtc.second = 2; }},
        {"file missing", [](ModuleTable& t) { t.facts[0].fileFound = false; }},
        {"a module more", [](ModuleTable& t) {
             // Three rows are the headings, the plain row and the new one. The facts need an entry
             // as well, since facts[1] belongs to grid row 2.
             t.grid.SetRowCount(3);
             t.grid.SetCell(0, 2, "c.dll");
             t.facts.push_back(RowFacts());
         }},
    };
    for (const Change& change : changes) {
        // A fresh table for each change, so a difference comes from that change alone.
        ModuleTable table = Table({kPlain});
        change.apply(table);
        EXPECT_NE(SetValue(table), value) << change.label;
    }
}

}  // namespace
}  // namespace talmod::console
