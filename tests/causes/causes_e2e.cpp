// Checks of programs and files that no snapshot can list: each gets the box that says why,
// the grid stays as it was, and nothing is started twice.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/ids.h"
#include "tests/causes/old_images.h"
#include "tests/e2e/e2e_common.h"

namespace talmod::e2e {
namespace {

std::string Cause(const std::string& file) {
    return DosPath(CAUSES_FIXTURE_DIR) + "\\" + file;
}

// A made program, written where the test may write.
std::string Written(const std::string& name, const std::string& image) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string dir = std::string(temp) + "talmod_causes";
    CreateDirectoryA(dir.c_str(), nullptr);
    const std::string path = dir + "\\" + name;
    std::ofstream(path, std::ios::binary) << image;
    return path;
}

std::string SixteenBitProgram() {
    return Written("old16.exe", MinimalNeImage());
}

// The path of the one process running under path, as the system names it; empty unless one.
std::string OnlyProcessPath(const std::string& path) {
    const std::vector<DWORD> pids = ProcessesWithPath(path);
    return pids.size() == 1 ? ProcessImagePath(pids[0]) : std::string();
}

struct CauseCase {
    const char* label;
    std::string (*program)();
    const char* caption;
    // The box's text for the program's name; the launched program's path where there is one.
    std::string (*text)(const std::string& name, const std::string& launched);
};

const std::string kStartFailed = "' konnte nicht gestartet werden: ";

const CauseCase kCauses[] = {
    {"TextFile", [] { return Cause("readme.txt"); }, "Falscher Programmname",
     [](const std::string& name, const std::string&) {
         return "'" + name + "' ist kein ausf\xFChrbares Programm.";
     }},
    {"Library", [] { return Sample("e2e_sample.dll"); }, "Falscher Programmname",
     [](const std::string& name, const std::string&) {
         return "'" + name + "' ist kein ausf\xFChrbares Programm.";
     }},
    {"MissingDll", [] { return Cause("missing_dll.exe"); }, "Info",
     [](const std::string& name, const std::string&) { return "Das Programm '" + name + kStartFailed; }},
    {"ConsoleThatEndsAtOnce", [] { return Cause("quick_console.exe"); }, "Info",
     [](const std::string& name, const std::string&) {
         return "Das Programm '" + name +
                "' wurde beendet, bevor seine Module gelesen werden konnten (Exitcode 7).";
     }},
    {"Launcher", [] { return Cause("launcher.exe"); }, "Info",
     [](const std::string& name, const std::string& launched) {
         return "Das Programm '" + name +
                "' wurde beendet, bevor seine Module gelesen werden konnten (Exitcode 0).\nEs hat '" +
                launched +
                "' gestartet; pr\xFC"
                "fen Sie dieses Programm.";
     }},
    {"DosProgram", [] { return Written("olddos.exe", MinimalDosImage()); }, "Info",
     [](const std::string& name, const std::string&) { return "Das Programm '" + name + kStartFailed; }},
    {"SixteenBit", SixteenBitProgram, "Info",
     [](const std::string&, const std::string&) {
         return std::string(
             "Dies ist ein 16Bit Applikation, bitte analisieren Sie das Programm mit TALMOD16.EXE!");
     }},
};

class CheckTellsTheCause : public ::testing::TestWithParam<CauseCase> {};

TEST_P(CheckTellsTheCause, ShowsItsBoxAndLeavesTheGrid) {
    const CauseCase& c = GetParam();
    const std::string program = c.program();
    const std::string launched = Sample("gui_sample.exe");
    Talmod app;
    app.KillOnExit(program);
    app.KillOnExit(launched);
    TerminateProcessesWithPath(program);
    TerminateProcessesWithPath(launched);
    ASSERT_TRUE(app.Start());

    const auto end = app.Check(program);
    ASSERT_TRUE(end.box) << "no box came up";
    EXPECT_EQ(end.box->caption, c.caption);
    const bool launches = std::string(c.label) == "Launcher";
    // The launcher's program still runs, started once, by it.
    const std::string launchedPath = launches ? OnlyProcessPath(launched) : std::string();
    if (launches) {
        EXPECT_FALSE(launchedPath.empty()) << "the launched program runs once";
    }
    const std::string expected = c.text(program, launchedPath);
    if (std::string(c.label) == "MissingDll" || std::string(c.label) == "DosProgram") {
        // The rest is the system's text for the loader's status, or the status itself.
        ASSERT_EQ(end.box->text.rfind(expected, 0), 0u) << end.box->text;
        const std::string reason = end.box->text.substr(expected.size());
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(reason.find_first_of("\r\n"), std::string::npos) << reason;
    } else {
        EXPECT_EQ(end.box->text, expected);
    }
    ASSERT_TRUE(app.Answer(*end.box));
    if (std::string(c.caption) == "Falscher Programmname") {
        // Refused as a missing program is: back to idle, printing and copying still off.
        EXPECT_TRUE(WaitFor([&] { return app.Caption(ids::kStartButton) == kStartCaption; }));
        EXPECT_TRUE(app.Enabled(ids::kSearchFileButton));
        EXPECT_FALSE(app.Enabled(ids::kPrintButton));
        EXPECT_TRUE(app.Boxes().empty());
        EXPECT_TRUE(ProcessesWithPath(program).empty());
        // No editor or other program was opened for it. Wine starts its desktop process,
        // explorer.exe, for the first window of a session; that one is no answer to the check.
        for (DWORD child : ChildProcesses(app.Pid())) {
            const std::string path = ProcessImagePath(child);
            EXPECT_EQ(lstrcmpiA(path.c_str(), "C:\\windows\\system32\\explorer.exe"), 0)
                << "started " << path;
        }
        EXPECT_TRUE(app.Close());
        return;
    }
    const auto after = app.WaitCheckEnd();
    ASSERT_FALSE(after.box) << after.box->caption << ": " << after.box->text;
    ASSERT_TRUE(after.finished);

    // Nothing of the program runs: it was not started, or it has ended; and nothing else came.
    EXPECT_TRUE(ProcessesWithPath(program).empty());
    EXPECT_EQ(ProcessesWithPath(launched).size(), launches ? 1u : 0u);
    // The grid is left as it was: the headings and the one empty row of a fresh window.
    const Rows rows = app.GridRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][kName], "Name");
    EXPECT_EQ(rows[1], std::vector<std::string>(kColumns, ""));
    EXPECT_EQ(app.Caption(ids::kStartButton), kStartCaption);
    EXPECT_TRUE(app.Enabled(ids::kSearchFileButton));
}

INSTANTIATE_TEST_SUITE_P(Causes, CheckTellsTheCause, ::testing::ValuesIn(kCauses), [](const auto& info) {
    return std::string(info.param.label);
});

// A program that needs 10 s before its window is walked once it is ready, with all its
// modules, also those it loads right before its window.
TEST(CheckWaits, ForAProgramThatTakesTenSecondsBeforeItsWindow) {
    const std::string program = Cause("slow_window.exe");
    Talmod app;
    app.KillOnExit(program);
    TerminateProcessesWithPath(program);
    ASSERT_TRUE(app.Start());

    const auto end = app.Check(program, Millis(60000));
    ASSERT_FALSE(end.box) << end.box->caption << ": " << end.box->text;
    ASSERT_TRUE(end.finished);
    const auto pids = ProcessesWithPath(program);
    ASSERT_EQ(pids.size(), 1u) << "started once";
    const Rows rows = app.GridRows();
    ExpectRowsMatchModules(rows, SnapshotModulesWhenSettled(pids[0]));
    for (const char* late : {"wininet.dll", "crypt32.dll", "e2e_sample.dll"}) {
        EXPECT_NE(FindRow(rows, late), nullptr) << late;
    }
}

}  // namespace
}  // namespace talmod::e2e
