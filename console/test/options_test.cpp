/*
 * Passes argument lists to ParseArguments and checks the returned fields for accepted lists, and
 * for a table of refused ones that UsageError is thrown.
 */
#include "console/options.h"

#include <gtest/gtest.h>

namespace talmod::console {
namespace {

TEST(ParseArguments, ReadsEveryOption) {
    const Options o = ParseArguments({"--format", "csv", "--lang", "en", "--out", "x.csv", "--compare", "b.json",
                                      "--ignore", "path,time,check", "--watch", "2.5", "--no-start", "--wait",
                                      "12", "C:\\p.exe"});
    EXPECT_EQ(o.mode, Mode::Program);
    EXPECT_EQ(o.program, "C:\\p.exe");
    EXPECT_EQ(o.format, Format::Csv);
    EXPECT_EQ(o.languageCode, 2);
    EXPECT_EQ(o.outFile, "x.csv");
    EXPECT_EQ(o.baseline, "b.json");
    EXPECT_EQ(o.ignore, (std::set<Column>{Column::Path, Column::Time, Column::Check}));
    EXPECT_TRUE(o.watch);
    EXPECT_DOUBLE_EQ(o.watchSeconds, 2.5);
    EXPECT_TRUE(o.noStart);
    EXPECT_DOUBLE_EQ(o.waitSeconds, 12);
    // The largest 32-bit value is accepted; 4294967296, one more, is among the refused ones below.
    EXPECT_EQ(ParseArguments({"--pid", "4294967295"}).pid, 4294967295ul);
    // The module asked for with --who goes into program, the same field that holds a program's
    // path.
    EXPECT_EQ(ParseArguments({"--who", "C:\\x\\a.dll"}).program, "C:\\x\\a.dll");
    EXPECT_EQ(ParseArguments({"--running", "--format", "json"}).mode, Mode::Running);
    EXPECT_EQ(ParseArguments({"p.exe"}).languageCode, 0) << "TALMOD.INI decides";
    EXPECT_TRUE(ParseArguments({"--help"}).help);
}

TEST(ParseArguments, RefusesWhatCannotBeUsed) {
    // The first list is empty: naming nothing to work on is an error too. Besides bad or missing
    // values the table holds options that clash or lack their partner, such as --pid with --wait,
    // or --ignore without --compare.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--bogus", "p.exe"},
        {"p.exe", "q.exe"},
        {"p.exe", "--pid", "3"},
        {"--running", "--who", "a.dll"},
        {"--format"},
        {"--format", "xml", "p.exe"},
        {"--lang", "fr", "p.exe"},
        {"--pid", "0"},
        {"--pid", "-3"},
        {"--pid", "4294967296"},
        {"--pid", "12x"},
        {"--watch", "-1", "p.exe"},
        {"--watch", "1e9", "p.exe"},
        {"--watch", "nan", "p.exe"},
        {"--watch", "", "p.exe"},
        {"--wait", "soon", "p.exe"},
        {"--ignore", "path,colour", "--compare", "b", "p.exe"},
        {"--ignore", "path", "p.exe"},
        {"--ignore", "", "--compare", "b", "p.exe"},
        {"--watch", "2", "--running"},
        {"--compare", "b", "--who", "a.dll"},
        {"--hash", "p.exe"},
        {"--pid", "4", "--wait", "3"},
        {"--out", "", "p.exe"},
    };
    for (const auto& args : bad) {
        std::string line;
        for (const auto& a : args) {
            // The brackets keep an empty argument visible in the failure text, as in [--out] []
            // [p.exe].
            line += "[" + a + "] ";
        }
        EXPECT_THROW(ParseArguments(args), UsageError) << line;
    }
}

}  // namespace
}  // namespace talmod::console
