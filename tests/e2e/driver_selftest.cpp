// The driver's own parts that need no talmod.exe: paths, processes, snapshots, the clipboard
// and the splitting of the clipboard text, on the sample programs.
#include <gtest/gtest.h>

#include "tests/e2e/e2e_common.h"

namespace talmod::e2e {
namespace {

// A line with n tabs gives n + 1 cells, so an empty line is a row with one empty cell. The final
// CR LF closes its row without opening another, and text without it still yields its last row.
TEST(Driver, SplitRowsKeepsEmptyCellsAndLines) {
    struct Case {
        std::string text;
        Rows rows;
    };
    const Case cases[] = {
        {"", {}},
        {"\r\n", {{""}}},
        {"a\tb\r\n", {{"a", "b"}}},
        {"a\t\t\r\nb\r\n", {{"a", "", ""}, {"b"}}},
        {"\t\r\n\r\n", {{"", ""}, {""}}},
        {"no end", {{"no end"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitRows(c.text), c.rows) << c.text;
}

TEST(Driver, PathsAreWindowsPaths) {
    const std::string dir = FixtureDir();
    // The shortest path with a drive, such as "C:\\", has three characters; the check also covers
    // the access to dir[1].
    ASSERT_GE(dir.size(), 3u);
    EXPECT_EQ(dir[1], ':');
    EXPECT_EQ(dir.find('/'), std::string::npos);
    const DWORD attrs = GetFileAttributesA(dir.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so without this line a missing path would pass the
    // directory test below.
    ASSERT_NE(attrs, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attrs & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_NE(GetFileAttributesA(TalmodExe().c_str()), INVALID_FILE_ATTRIBUTES) << TalmodExe();
}

TEST(Driver, FindsSnapshotsAndEndsAProcessByItsPath) {
    const std::string program = Sample("gui_sample.exe");
    TerminateProcessesWithPath(program);
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(StartProgram(program, pi));
    WaitForInputIdle(pi.hProcess, static_cast<DWORD>(kTimeout.count()));

    EXPECT_EQ(ProcessesWithPath(program), std::vector<DWORD>{pi.dwProcessId});
    const auto modules = SnapshotModulesWhenSettled(pi.dwProcessId);
    ASSERT_FALSE(modules.empty());
    EXPECT_EQ(modules[0].path, program) << "the executable comes first";
    // The loop skips every other module, so without this flag a snapshot lacking the library would
    // pass with nothing compared.
    bool sawLibrary = false;
    for (const auto& m : modules) {
        if (m.name != "e2e_sample.dll")
            continue;
        sawLibrary = true;
        EXPECT_EQ(m.fileVersion, "4.3.2.1");
        EXPECT_EQ(m.productName, "TALMOD e2e sample");
        EXPECT_GT(m.size, 0u);
    }
    EXPECT_TRUE(sawLibrary);

    EXPECT_EQ(TerminateProcessesWithPath(program), 1);
    // A timeout of 0 only asks for the present state: the process must have ended by the time the
    // terminate call returns.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ProcessesWithPath(program).empty());
    CloseHandle(pi.hProcess);
}

// The byte above 0x7F would show a code page conversion that alters text. An emptied clipboard
// must read as no value, which is different from an empty string.
TEST(Driver, ClipboardTextRoundTripAndEmpty) {
    ASSERT_TRUE(PutClipboardText("a\tb\r\n\xE4\r\n"));
    EXPECT_EQ(ReadClipboardText(), std::optional<std::string>("a\tb\r\n\xE4\r\n"));
    ASSERT_TRUE(EmptyClipboardNow());
    EXPECT_FALSE(ReadClipboardText().has_value());
}

}  // namespace
}  // namespace talmod::e2e
