// The check command on the real program: programs that are started, programs that run
// already, and the grid read back through the program's own clipboard export.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/ids.h"
#include "tests/e2e/e2e_common.h"

namespace talmod::e2e {
namespace {

// hasWindow decides whether the test goes on to look for the sample's window. For a program
// without one, SampleWindow would use up its whole wait and return nullptr.
struct StartedCase {
    const char* sample;
    bool hasWindow;
};

class CheckStartsProgram : public ::testing::TestWithParam<StartedCase> {};

TEST_P(CheckStartsProgram, StartsItLeavesItRunningAndListsEveryModule) {
    const std::string program = Sample(GetParam().sample);
    Talmod app;
    app.KillOnExit(program);
    // An instance left over from an earlier run would turn this into the already-running case, so
    // the path has to be free before the check.
    TerminateProcessesWithPath(program);
    ASSERT_TRUE(ProcessesWithPath(program).empty());
    ASSERT_TRUE(app.Start());

    const auto end = app.Check(program);
    // The streamed text is evaluated only when the assertion fails, which is when box holds a
    // value, so the dereference has something to read.
    ASSERT_FALSE(end.box) << end.box->caption << ": " << end.box->text;
    ASSERT_TRUE(end.finished);

    const auto pids = ProcessesWithPath(program);
    ASSERT_EQ(pids.size(), 1u) << "started once and left running";
    const Rows rows = app.GridRows();
    const auto modules = SnapshotModulesWhenSettled(pids[0]);
    ExpectRowsMatchModules(rows, modules);
    ExpectSampleLibraryRow(rows);
    // A fatal failure inside the two helpers above only leaves the helper, so the test still gets
    // here and needs its own null check before the next line dereferences the row.
    ASSERT_NE(FindRow(rows, GetParam().sample), nullptr);
    EXPECT_EQ((*FindRow(rows, GetParam().sample))[kPath], program);

    if (GetParam().hasWindow) {
        // Without the extended library search the program is started minimised.
        const HWND sample = SampleWindow(pids[0]);
        ASSERT_NE(sample, nullptr);
        EXPECT_TRUE(IsIconic(sample));
    }
    EXPECT_EQ(app.Caption(ids::kStartButton), kStartCaption);
    EXPECT_TRUE(app.Enabled(ids::kSearchFileButton));
    EXPECT_TRUE(app.Enabled(ids::kPrintButton));
}

INSTANTIATE_TEST_SUITE_P(Samples,
                         CheckStartsProgram,
                         ::testing::Values(StartedCase{"gui_sample.exe", true},
                                           StartedCase{"console_sample.exe", false}),
                         [](const auto& info) {
                             // googletest accepts only letters, digits and underscores in a
                             // parameter name, so the sample's file name with its dot cannot be
                             // used.
                             return std::string(info.param.hasWindow ? "Gui" : "ConsoleWithoutMessageLoop");
                         });

TEST(Check, ProgramAlreadyRunningIsNotStartedAgain) {
    const std::string program = Sample("gui_sample.exe");
    Talmod app;
    app.KillOnExit(program);
    TerminateProcessesWithPath(program);

    PROCESS_INFORMATION pi{};
    // The process handle stays open until the end of the test. While it is open Windows cannot
    // give the id to another process, so an equal id later means the same instance.
    ASSERT_TRUE(StartProgram(program, pi));
    // Once its window is there the sample has loaded its libraries and runs its message loop.
    ASSERT_NE(SampleWindow(pi.dwProcessId), nullptr);

    ASSERT_TRUE(app.Start());
    const auto end = app.Check(program);
    ASSERT_FALSE(end.box) << end.box->caption << ": " << end.box->text;
    ASSERT_TRUE(end.finished);

    // Comparing the whole list checks two things at once: the first instance is still there, and
    // no second id has joined it.
    EXPECT_EQ(ProcessesWithPath(program), std::vector<DWORD>{pi.dwProcessId});
    const Rows rows = app.GridRows();
    ExpectRowsMatchModules(rows, SnapshotModulesWhenSettled(pi.dwProcessId));
    ExpectSampleLibraryRow(rows);

    // A second check finds it running as well.
    const auto again = app.Check(program);
    ASSERT_TRUE(again.finished);
    EXPECT_EQ(ProcessesWithPath(program), std::vector<DWORD>{pi.dwProcessId});
    // A grid that was added to instead of refilled would show here: 31 rows (headings and 30
    // modules) would become 61.
    EXPECT_EQ(app.GridRows().size(), rows.size());
    CloseHandle(pi.hProcess);
}

TEST(Check, ClipboardTextHasOneTabSeparatedCrLfLinePerRow) {
    const std::string program = Sample("gui_sample.exe");
    Talmod app;
    app.KillOnExit(program);
    TerminateProcessesWithPath(program);
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.Check(program).finished);
    const auto pids = ProcessesWithPath(program);
    ASSERT_EQ(pids.size(), 1u);
    const size_t modules = SnapshotModulesWhenSettled(pids[0]).size();

    const auto text = app.CopyGrid();
    ASSERT_TRUE(text);
    // With fewer than two characters, size() - 2 below would wrap round and substr would throw.
    ASSERT_GE(text->size(), 2u);
    EXPECT_EQ(text->substr(text->size() - 2), "\r\n") << "the last line ends with CR LF too";
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test.
    EXPECT_EQ(text->rfind("Name\tProduktname\t", 0), 0u) << "German headings first";

    size_t lines = 0;
    // pos moves to just behind each CR LF, and lines counts the lines completed. For "a\r\nb\r\n"
    // pos goes 0, 3, 6 and the loop ends with lines at 2.
    for (size_t pos = 0; pos < text->size(); ++lines) {
        const size_t end = text->find("\r\n", pos);
        ASSERT_NE(end, std::string::npos) << "line " << lines << " has no CR LF";
        const std::string line = text->substr(pos, end - pos);
        // Seven tabs separate the eight columns of the grid.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 7) << "line " << lines << ": " << line;
        // The split looks for the pair only, so a lone CR or LF inside a cell would still be in
        // the line here.
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "line " << lines;
        pos = end + 2;
    }
    EXPECT_EQ(lines, modules + 1) << "the headings and one line per module";
}

// Two instances of a program before the start appear twice in the drop-down list; a program
// started after the start does not appear: the list is filled once.
TEST(ProgramList, HoldsTheProgramsRunningAtStartOnly) {
    const std::string before = Sample("gui_sample.exe");
    const std::string after = Sample("console_sample.exe");
    Talmod app;
    app.KillOnExit(before);
    app.KillOnExit(after);
    TerminateProcessesWithPath(before);
    TerminateProcessesWithPath(after);
    for (int i = 0; i < 2; ++i) {
        PROCESS_INFORMATION pi{};
        ASSERT_TRUE(StartProgram(before, pi));
        CloseHandle(pi.hProcess);
    }
    // Both instances must be visible before the start, because the list is filled at that moment.
    ASSERT_TRUE(WaitFor([&] { return ProcessesWithPath(before).size() == 2; }));
    ASSERT_TRUE(app.Start());

    // An entry names the program by its file name or, where the system gives it, its path.
    const auto names = [](const std::vector<std::string>& list, const std::string& path) {
        // "C:\\x\\a.exe" gives "a.exe". Without a backslash npos + 1 wraps to 0 and the whole
        // string is kept.
        const std::string file = path.substr(path.rfind('\\') + 1);
        return std::count_if(list.begin(), list.end(), [&](const std::string& item) {
            return lstrcmpiA(item.c_str(), file.c_str()) == 0 || lstrcmpiA(item.c_str(), path.c_str()) == 0;
        });
    };
    const auto list = app.ProgramList();
    EXPECT_EQ(names(list, before), 2) << "both instances, duplicates kept";
    // The second program has not been started yet; the comparison after the check is what shows
    // that the list stays as it was filled.
    EXPECT_EQ(names(list, after), 0);

    ASSERT_TRUE(app.Check(after).finished);
    // An unchanged list proves something only if the program is really running by now.
    ASSERT_EQ(ProcessesWithPath(after).size(), 1u);
    EXPECT_EQ(app.ProgramList(), list) << "not refreshed by a check";
    EXPECT_EQ(app.ProgramName(), after);
}

}  // namespace
}  // namespace talmod::e2e
