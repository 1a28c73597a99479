// Checks the program refuses or cannot complete: names that are no program file, and a
// program that is gone before its snapshot.
#include <gtest/gtest.h>

#include "app/ids.h"
#include "tests/e2e/e2e_common.h"

namespace talmod::e2e {
namespace {

struct BadName {
    const char* label;
    std::string name;
};

class CheckRefusesName : public ::testing::TestWithParam<BadName> {};

TEST_P(CheckRefusesName, ShowsDoesNotExistAndStaysIdle) {
    Talmod app;
    ASSERT_TRUE(app.Start());
    const std::string name = GetParam().name;

    const auto end = app.Check(name);
    ASSERT_TRUE(end.box) << "no box came up";
    EXPECT_EQ(end.box->caption, "Falscher Programmname");
    EXPECT_EQ(end.box->text, "Programm '" + name + "' existiert nicht!");
    EXPECT_TRUE(end.box->Has(IDOK));
    EXPECT_FALSE(end.box->Has(IDCANCEL));
    ASSERT_TRUE(app.Answer(*end.box));

    EXPECT_TRUE(WaitFor([&] { return app.Caption(ids::kStartButton) == kStartCaption; }));
    EXPECT_TRUE(app.Enabled(ids::kSearchFileButton));
    EXPECT_TRUE(app.Enabled(ids::kStartButton));
    // Nothing else changes: printing and copying stay off until a check has run.
    EXPECT_FALSE(app.Enabled(ids::kPrintButton));
    EXPECT_TRUE(app.Boxes().empty());
    EXPECT_EQ(app.ProgramName(), name);
    // The window closes: no check is left running.
    EXPECT_TRUE(app.Close());
}

INSTANTIATE_TEST_SUITE_P(Names,
                         CheckRefusesName,
                         ::testing::Values(BadName{"Empty", ""},
                                           BadName{"Missing", Sample("no_such_program.exe")},
                                           BadName{"Directory", FixtureDir()},
                                           BadName{"Wildcard", Sample("no_such_*.exe")}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Check, ProgramGoneBeforeTheSnapshotGetsTheEndedBox) {
    const std::string program = Sample("quit_sample.exe");
    Talmod app;
    app.KillOnExit(program);
    ASSERT_TRUE(app.Start());

    const auto end = app.Check(program);
    ASSERT_TRUE(end.box) << "no box came up";
    EXPECT_EQ(end.box->caption, "Info");
    EXPECT_EQ(end.box->text, "Das Programm '" + program +
                                 "' wurde beendet, bevor seine Module gelesen werden konnten (Exitcode 0).");
    ASSERT_TRUE(app.Answer(*end.box));
    const auto after = app.WaitCheckEnd();
    ASSERT_FALSE(after.box) << after.box->caption;
    ASSERT_TRUE(after.finished);

    // The grid is left as it was: the headings and the one empty row of a fresh window.
    const Rows rows = app.GridRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][kName], "Name");
    EXPECT_EQ(rows[1], std::vector<std::string>(kColumns, ""));
    EXPECT_EQ(app.Caption(ids::kStartButton), kStartCaption);
    EXPECT_TRUE(app.Enabled(ids::kSearchFileButton));
}

#if !defined(_WIN64)
// A 32-bit TALMOD cannot take the module snapshot of a 64-bit program; it says so instead of
// showing an empty list.
TEST(Check, ProgramOfTheOtherBitnessGetsThe64BitBox) {
    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    if (!wow64)
        GTEST_SKIP() << "no 64-bit programs on a 32-bit system";
    char dir[MAX_PATH];
    const UINT n = GetWindowsDirectoryA(dir, sizeof dir);
    // In a 64-bit installation the Windows directory's notepad is the 64-bit program.
    const std::string program = std::string(dir, n) + "\\notepad.exe";
    Talmod app;
    ASSERT_TRUE(app.Start());

    const auto end = app.Check(program);
    ASSERT_TRUE(end.box) << "no box came up";
    EXPECT_EQ(end.box->caption, "Info");
    EXPECT_EQ(end.box->text,
              "Dies ist eine 64Bit Applikation, bitte analysieren Sie das Programm mit TALMOD64.EXE!");
    ASSERT_TRUE(app.Answer(*end.box));
    ASSERT_TRUE(app.WaitCheckEnd().finished);
    const Rows rows = app.GridRows();
    ASSERT_EQ(rows.size(), 2u) << "the grid is left as it was";
    EXPECT_EQ(rows[1], std::vector<std::string>(kColumns, ""));
}
#endif

}  // namespace
}  // namespace talmod::e2e
