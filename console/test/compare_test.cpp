// Reading saved lists in every format, and the comparison of two lists.
#include "console/compare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/module_table.h"
#include "console/text_codec.h"

namespace talmod::console {
namespace {

// The order of the titles is the order of the cells: cells[0] is the name, cells[2] the path and
// cells[7] the check.
const std::string kEnglishTsv = "Name\tProductname\tFilename\tFileversion\tFilesize\tFiledate\tFiletime\tCheck\r\n";
// F6 is the single Windows-1252 byte of the o with two dots; in UTF-8 it would be two bytes.
const std::string kGermanTsv =
    "Name\tProduktname\tFilename\tFileversion\tFilegr\xF6sse\tFiledatum\tFilezeit\tCheck\r\n";
const std::string kCsvHeading = "Name,Productname,Filename,Fileversion,Filesize,Filedate,Filetime,Check\r\n";

// Product, date, time and check are the same in all rows, so two rows can differ only in what the
// caller passes.
CompareRow Row(const std::string& name, const std::string& path, const std::string& version = "1.0",
               const std::string& size = "100") {
    CompareRow row;
    row.cells = {name, "Prod", path, version, size, "3/5/2024", "7:09 AM", "ABCD"};
    return row;
}

TEST(ReadBaseline, ReadsTheWindowEditionsClipboardTextInBothLanguages) {
    Windows1252Codec codec;
    for (const std::string& heading : {kEnglishTsv, kGermanTsv}) {
        // The second row has an empty product and version and question marks for date and time:
        // missing values must still be read as cells.
        const auto rows = ReadBaseline(heading + "a.dll\tA\tC:\\a.dll\t1.0\t100\t3/5/2024\t7:09 AM\tABCD\r\n"
                                                 "b.dll\t\tC:\\b.dll\t\t0\t???\t???\tB401\r\n",
                                       codec);
        // ASSERT rather than EXPECT, because the lines below index the rows and would read past
        // the end if there were fewer.
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].cells[2], "C:\\a.dll");
        EXPECT_EQ(rows[1].cells[5], "???");
        EXPECT_EQ(rows[1].line, 3);
    }
}

TEST(ReadBaseline, ReadsCsvWithQuotedFieldsAcrossLines) {
    Windows1252Codec codec;
    // Covers a comma, doubled quotes and a line end inside quotes, and a last row without a line
    // end.
    const auto rows = ReadBaseline(kCsvHeading +
                                       "\"a,b.dll\",\"say \"\"hi\"\"\",C:\\a.dll,1.0,100,3/5/2024,7:09 AM,ABCD\r\n"
                                       "c.dll,\"two\r\nlines\",C:\\c.dll,1.0,100,3/5/2024,7:09 AM,ABCD\r\n"
                                       "d.dll,D,C:\\d.dll,1.0,100,3/5/2024,7:09 AM,ABCD",
                                   codec);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].cells[0], "a,b.dll");
    EXPECT_EQ(rows[0].cells[1], "say \"hi\"");
    EXPECT_EQ(rows[1].cells[1], "two\r\nlines");
    EXPECT_EQ(rows[2].line, 5) << "line numbers count the line ends inside quotes";
}

TEST(ReadBaseline, ReadsJsonAndTurnsItsTextsIntoTheCodePage) {
    Windows1252Codec codec;
    const auto rows = ReadBaseline(
        "{\"modules\": [\n"
        " {\"name\": \"gr\\u00f6\xC3\x9F" "e.dll\", \"product\": \"\", \"path\": \"C:\\\\x.dll\", \"fileVersion\": \"1\","
        " \"size\": 12, \"date\": \"???\", \"time\": \"???\", \"check\": \"B401\"}]}",
        codec);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cells[0], "gr\xF6\xDF" "e.dll");
    EXPECT_EQ(rows[0].cells[2], "C:\\x.dll");
    EXPECT_EQ(rows[0].cells[4], "12");
    EXPECT_EQ(rows[0].line, 2);
}

// message is only a fragment that the error text must contain, while line must match exactly.
struct BadBaseline {
    const char* label;
    std::string text;
    int line;
    const char* message;
};

TEST(ReadBaseline, NamesTheFirstBadLine) {
    const std::string good = "a.dll\tA\tC:\\a.dll\t1.0\t100\t3/5/2024\t7:09 AM\tABCD\r\n";
    const BadBaseline cases[] = {
        {"empty", "", 1, "empty"},
        {"not a heading", "Modul\tPfad\r\n" + good, 1, "heading"},
        {"wrong heading text", "Name\tProduct\tFilename\tFileversion\tFilesize\tFiledate\tFiletime\tCheck\r\n", 1,
         "heading"},
        {"short row", kEnglishTsv + good + good + "x.dll\tX\r\n" + good, 4, "2 columns, not 8"},
        {"long row", kEnglishTsv + "x.dll\tX\t\t\t\t\t\t\t\r\n", 2, "9 columns, not 8"},
        {"empty line inside", kEnglishTsv + good + "\r\n" + good, 3, "1 columns"},
        {"row without name", kEnglishTsv + "\tA\tC:\\a.dll\t1.0\t100\t3/5/2024\t7:09 AM\tABCD\r\n", 2, "no module name"},
        {"csv quote not closed", kCsvHeading + "a.dll,\"open,C:\\a.dll\r\nmore\r\n", 2, "not closed"},
        {"csv stray quote", kCsvHeading + "a.dll,A\"B,C:\\a.dll,1,2,3,4,5\r\n", 2, "quote inside"},
        {"csv short row", kCsvHeading + "a.dll,A,C:\\a.dll,1,2,3,4,5\r\nb.dll,B\r\n", 3, "2 columns"},
        {"json syntax", "{\"modules\": [\n{\"name\": \"a\",\n\"size\": 1,,}]}", 3, "json"},
        {"json without modules", "{\"programs\": []}", 1, "\"modules\""},
        {"json module without size", "{\"modules\": [\n{\"name\": \"a\", \"product\": \"\", \"path\": \"\","
                                     " \"fileVersion\": \"\", \"date\": \"\", \"time\": \"\", \"check\": \"\"}]}",
         2, "\"size\""},
        {"json size not whole", "{\"modules\": [{\"name\": \"a\", \"product\": \"\", \"path\": \"\","
                                " \"fileVersion\": \"\",\n \"size\": 1.5, \"date\": \"\", \"time\": \"\","
                                " \"check\": \"\"}]}",
         2, "\"size\""},
    };
    Windows1252Codec codec;
    for (const BadBaseline& c : cases) {
        try {
            ReadBaseline(c.text, codec);
            // Without this a text that is accepted by mistake would pass unnoticed. It does not
            // stop the loop, so the remaining cases still run.
            ADD_FAILURE() << c.label << ": read without an error";
        } catch (const BaselineError& e) {
            EXPECT_EQ(e.line, c.line) << c.label << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.label << ": " << e.what();
        }
    }
}

TEST(ReadBaseline, TakesAByteOrderMarkLineFeedsAndTrailingEmptyLines) {
    Windows1252Codec codec;
    // The mark stands directly before "Name" and must be removed before the heading is compared.
    // Empty lines are accepted here because no row follows them.
    const auto rows = ReadBaseline(
        "\xEF\xBB\xBFName\tProductname\tFilename\tFileversion\tFilesize\tFiledate\tFiletime\tCheck\n"
        "a.dll\tA\tC:\\a.dll\t1.0\t100\t3/5/2024\t7:09 AM\tABCD\n\n\n",
        codec);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cells[7], "ABCD");
}

// An empty lines means that the two lists count as equal.
struct CompareCase {
    const char* label;
    std::vector<CompareRow> current;
    std::vector<CompareRow> baseline;
    std::set<Column> ignore;
    std::vector<std::string> lines;
};

TEST(Compare, MatchesByNameIgnoringCaseAndByPathAmongTwins) {
    // Changes read from baseline to current, as in "1.0 -> 1.1". In "twins matched by path" the
    // two lists have opposite orders: pairing by position would report two moved files, pairing by
    // path leaves just the version of the one in C:\two. With a third twin, the row without a
    // partner is reported as only here.
    const CompareCase cases[] = {
        {"same", {Row("a.dll", "C:\\a.dll")}, {Row("A.DLL", "c:\\a.dll")}, {}, {}},
        {"version and size",
         {Row("a.dll", "C:\\a.dll", "1.1", "120")},
         {Row("a.dll", "C:\\a.dll")},
         {},
         {"changed\ta.dll\tversion: 1.0 -> 1.1\tsize: 100 -> 120"}},
        {"moved, path ignored", {Row("a.dll", "D:\\a.dll")}, {Row("a.dll", "C:\\a.dll")}, {Column::Path}, {}},
        {"moved", {Row("a.dll", "D:\\a.dll")}, {Row("a.dll", "C:\\a.dll")}, {},
         {"changed\ta.dll\tpath: C:\\a.dll -> D:\\a.dll"}},
        {"only here and only in baseline",
         {Row("a.dll", "C:\\a.dll"), Row("c.dll", "C:\\c.dll")},
         {Row("a.dll", "C:\\a.dll"), Row("b.dll", "C:\\b.dll")},
         {},
         {"only in baseline\tb.dll\tC:\\b.dll", "only here\tc.dll\tC:\\c.dll"}},
        {"twins matched by path",
         {Row("x.dll", "C:\\two\\x.dll", "2.0"), Row("x.dll", "C:\\one\\x.dll")},
         {Row("x.dll", "C:\\one\\x.dll"), Row("x.dll", "C:\\two\\x.dll")},
         {},
         {"changed\tx.dll\tversion: 1.0 -> 2.0"}},
        {"a third twin", {Row("x.dll", "C:\\one\\x.dll"), Row("x.dll", "C:\\two\\x.dll")},
         {Row("x.dll", "C:\\one\\x.dll")}, {}, {"only here\tx.dll\tC:\\two\\x.dll"}},
        {"every column ignored",
         {Row("a.dll", "D:\\a.dll", "9", "9")},
         {Row("a.dll", "C:\\a.dll")},
         {Column::Path, Column::Version, Column::Size},
         {}},
    };
    for (const CompareCase& c : cases) {
        const Comparison result = Compare(c.current, c.baseline, c.ignore);
        EXPECT_EQ(result.lines, c.lines) << c.label;
        // Any must agree with the lines: true exactly when there is at least one.
        EXPECT_EQ(result.Any(), !c.lines.empty()) << c.label;
    }
}

TEST(Compare, SummaryCountsEachKind) {
    // a.dll differs in version, c.dll is only here, b.dll and d.dll are only in the baseline: 1 +
    // 1 + 2 makes 4.
    const Comparison result = Compare({Row("a.dll", "C:\\a.dll", "2"), Row("c.dll", "C:\\c.dll")},
                                      {Row("a.dll", "C:\\a.dll"), Row("b.dll", "C:\\b.dll"), Row("d.dll", "C:\\d")},
                                      {});
    // Cuts out the last line. The text's own line end starts at size - 2, so the search begins one
    // before it and finds the end of the line above; adding 2 steps over that. It needs a line
    // before the summary.
    EXPECT_EQ(ComparisonText(result).substr(ComparisonText(result).rfind("\r\n", ComparisonText(result).size() - 3) + 2),
              "4 differences: 1 changed, 1 only here, 2 only in baseline\r\n");
    // Two empty lists are equal, and the text is then this one line without counts.
    EXPECT_EQ(ComparisonText(Compare({}, {}, {})), "no differences\r\n");
}

}  // namespace
}  // namespace talmod::console
