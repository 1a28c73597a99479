// The console edition's program over a scripted system: the check command's flow, the exit
// statuses and their messages, the outputs, --compare and --watch.
#include "console/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/json.h"
#include "console/test/fake_system.h"

namespace talmod::console::test {
namespace {

const std::string kProgram = "C:\\apps\\host.exe";
const std::string kLib = "C:\\apps\\lib.dll";
const std::string kSys = "C:\\windows\\system32\\kernel32.dll";
const std::string kLater = "C:\\apps\\plugin.dll";
constexpr uint32_t kPid = 40;

// Each test starts with host.exe on disk but not running. It calls AddHost for a program that is
// already up, or lets the run start it, which reaches AddHost through onStart.
class RunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        system.existing.insert(kProgram);
        system.platform.AddFile(kProgram, 1000, "1.0.0.0");
        system.platform.AddFile(kLib, 2000, "2.0.0.0");
        system.platform.AddFile(kSys, 3000, "10.0.0.1");
        system.platform.AddFile(kLater, 4000, "4.0.0.0");
        // Starting the program makes it run with its modules.
        system.onStart = [this](const std::string&) { AddHost(); };
    }
    void AddHost() {
        system.platform.AddProcess(kPid, kProgram,
                                   {{"host.exe", kProgram}, {"lib.dll", kLib}, {"KERNEL32.dll", kSys}});
    }
    // Clears the two streams, so they hold the latest run's output; the clock, the processes,
    // startedPrograms and written files carry over into a second run of the same test.
    int Run(std::vector<std::string> args) {
        system.out.clear();
        system.err.clear();
        return RunConsole(args, system);
    }
    std::vector<std::string> OutLines() const {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < system.out.size()) {
            const size_t end = system.out.find("\r\n", start);
            EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
            if (end == std::string::npos) {
                // EXPECT_NE does not leave the function, and npos + 2 would wrap to 1 and send the
                // loop back to the start of the text.
                break;
            }
            lines.push_back(system.out.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }

    FakeSystem system;
};

TEST_F(RunTest, ARelativeNameIsTakenAgainstTheCurrentDirectory) {
    system.existing.insert("C:\\work\\tools\\host.exe");
    // The program never appears after its start, so the run ends with kExitProgram; the path and
    // the directory were set by then, and those are what is checked.
    system.onStart = nullptr;
    EXPECT_EQ(Run({"--lang", "en", "tools\\host.exe"}), kExitProgram);
    EXPECT_EQ(system.startedPrograms, std::vector<std::string>{"C:\\work\\tools\\host.exe"});
    EXPECT_EQ(system.currentDirectory, "C:\\work\\tools");
}

TEST_F(RunTest, ListsTheModulesOfARunningProgramWithoutStartingIt) {
    AddHost();
    ASSERT_EQ(Run({kProgram}), kExitDone) << system.err;
    EXPECT_TRUE(system.startedPrograms.empty());
    EXPECT_EQ(system.currentDirectory, "C:\\apps");
    const auto lines = OutLines();
    // The headings and three modules. AddHost lists lib.dll before KERNEL32.dll, so the output has
    // an order of its own; plain byte order would put the capital K ahead of host.exe as well.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Name\tProduktname\tFilename\tFileversion\tFilegr\xF6sse\tFiledatum\tFilezeit\tCheck");
    EXPECT_EQ(lines[1].substr(0, lines[1].find('\t')), "host.exe");
    EXPECT_EQ(lines[2].substr(0, lines[2].find('\t')), "KERNEL32.dll");
    EXPECT_EQ(lines[3].substr(0, 24), "lib.dll\tProduct of lib.d");
    // The local time, 7:09, and not the 6:09 of lastWriteUtc.
    EXPECT_NE(lines[3].find("\t2.0.0.0\t2000\t3/5/2024\t7:09 AM\t"), std::string::npos) << lines[3];
    EXPECT_NE(system.err.find("Listenwert: "), std::string::npos) << "tsv's set value goes to standard error";
}

TEST_F(RunTest, StartsTheProgramWhenItDoesNotRun) {
    ASSERT_EQ(Run({kProgram}), kExitDone) << system.err;
    EXPECT_EQ(system.startedPrograms, std::vector<std::string>{kProgram});
    EXPECT_EQ(OutLines().size(), 4u);
}

struct FailureCase {
    // Becomes part of the test's name, so it has to be unique and free of spaces and punctuation.
    const char* label;
    std::vector<std::string> args;
    // May be null. It runs after the fixture's SetUp, so it can replace onStart or script a result
    // for a process.
    std::function<void(FakeSystem&)> setUp;
    int status;
    std::string message;  // on standard error
};

// RunTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class RunFailure : public RunTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RunFailure, EndsWithItsStatusAndMessage) {
    if (GetParam().setUp) {
        GetParam().setUp(system);
    }
    EXPECT_EQ(Run(GetParam().args), GetParam().status) << system.err;
    EXPECT_NE(system.err.find(GetParam().message), std::string::npos) << system.err;
    EXPECT_TRUE(system.out.empty()) << "no partial list: " << system.out;
}

// Cases without --lang expect German text, as iniLanguage is 1; LanguageFromTheIni sets it to 2
// and gets English for the same arguments. The exit code 7 in one message is what FakeSystem
// reports for a program that has ended: with onStart null, no process of its path ever appears.
INSTANTIATE_TEST_SUITE_P(
    Statuses, RunFailure,
    ::testing::Values(
        FailureCase{"UnknownOption", {"--frobnicate", kProgram}, nullptr, kExitUsage, "unknown option '--frobnicate'"},
        FailureCase{"NoProgram", {"--format", "csv"}, nullptr, kExitUsage, "name a program"},
        FailureCase{"BadFormat", {"--format", "xml", kProgram}, nullptr, kExitUsage, "tsv, csv or json"},
        FailureCase{"MissingProgramGerman", {"C:\\apps\\gone.exe"}, nullptr, kExitProgram,
                    "Programm 'C:\\apps\\gone.exe' existiert nicht!"},
        FailureCase{"MissingProgramEnglish", {"--lang", "en", "C:\\apps\\gone.exe"}, nullptr, kExitProgram,
                    "Program 'C:\\apps\\gone.exe' does not exist!"},
        FailureCase{"LanguageFromTheIni", {"C:\\apps\\gone.exe"}, [](FakeSystem& s) { s.iniLanguage = 2; },
                    kExitProgram, "Program 'C:\\apps\\gone.exe' does not exist!"},
        FailureCase{"NoStart", {"--no-start", kProgram}, nullptr, kExitProgram,
                    "Programm 'C:\\apps\\host.exe' l\xE4uft nicht!"},
        FailureCase{"EndedBeforeItsModulesCouldBeRead", {"--lang", "en", kProgram},
                    [](FakeSystem& s) { s.onStart = nullptr; }, kExitProgram,
                    "The program 'C:\\apps\\host.exe' ended before its modules could be read (exit code 7)."},
        FailureCase{"CannotBeStarted", {"--lang", "en", kProgram}, [](FakeSystem& s) { s.startError = 1155; },
                    kExitProgram, "The program 'C:\\apps\\host.exe' could not be started: system message 1155"},
        FailureCase{"NotAProgram", {"--lang", "en", kProgram},
                    [](FakeSystem& s) { s.kinds[kProgram] = FileKind::NotExecutable; }, kExitProgram,
                    "'C:\\apps\\host.exe' is not an executable program."},
        FailureCase{"SixteenBit", {"--lang", "en", kProgram},
                    [](FakeSystem& s) { s.kinds[kProgram] = FileKind::SixteenBit; }, kExitProgram,
                    "This is a 16bit application please use TALMOD16.EXE to analyze the program!"},
        FailureCase{"OtherBitness", {"--lang", "en", kProgram},
                    [](FakeSystem& s) {
                        // This function runs later, during Run, after the enclosing call has
                        // returned. Capturing s by reference still works then, since it refers to
                        // the fixture's own system and not to a local.
                        s.onStart = [&s](const std::string&) {
                            s.platform.AddProcess(kPid, kProgram, {});
                            // The empty module list alone would read as a success; this result
                            // takes priority over it. As OwnBitness is 32, the message speaks of a
                            // 64bit application.
                            s.platform.snapshotResults[kPid] = SnapshotResult::OtherBitness;
                        };
                    },
                    kExitOtherBitness, "This is a 64bit application please use TALMODC64.EXE to analyze the program!"},
        // Its file is not looked for: a 32-bit program cannot see a 64-bit one's in the system folder.
        FailureCase{"OtherBitnessById", {"--lang", "en", "--pid", "60"},
                    [](FakeSystem& s) {
                        s.platform.AddProcess(60, "C:\\windows\\system32\\services.exe", {});
                        s.platform.snapshotResults[60] = SnapshotResult::OtherBitness;
                    },
                    kExitOtherBitness, "please use TALMODC64.EXE"},
        FailureCase{"NoSuchProcess", {"--lang", "en", "--pid", "77"}, nullptr, kExitProgram,
                    "There is no process with the id 77!"},
        FailureCase{"UnreadableBaseline", {"--compare", "C:\\lists\\none.tsv", kProgram}, nullptr, kExitUsage,
                    "cannot read the baseline 'C:\\lists\\none.tsv'"},
        FailureCase{"BadBaselineLine",
                    {"--compare", "C:\\lists\\bad.tsv", kProgram},
                    [](FakeSystem& s) {
                        s.textFiles["C:\\lists\\bad.tsv"] =
                            "Name\tProductname\tFilename\tFileversion\tFilesize\tFiledate\tFiletime\tCheck\r\n"
                            "a.dll\tA\tC:\\a.dll\t1\t2\t3/5/2024\t7:09 AM\t1234\r\n"
                            "b.dll\tB\tC:\\b.dll\r\n";
                    },
                    kExitUsage, "C:\\lists\\bad.tsv, line 3: the row has 3 columns, not 8"},
        FailureCase{"OutputCannotBeWritten", {"--out", "C:\\ro\\list.tsv", kProgram},
                    [](FakeSystem& s) { s.replaceFails = true; }, kExitUsage,
                    "cannot write 'C:\\ro\\list.tsv': Access denied"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(RunTest, BaselineErrorsComeBeforeAnythingIsStarted) {
    system.textFiles["C:\\work\\bad.csv"] = "not,a,list\r\n";
    EXPECT_EQ(Run({"--compare", "bad.csv", kProgram}), kExitUsage);
    EXPECT_TRUE(system.startedPrograms.empty());
    EXPECT_NE(system.err.find("line 1"), std::string::npos) << system.err;
}

TEST_F(RunTest, ByProcessIdWalksThatProcessAndNeverStartsOne) {
    AddHost();
    // A second instance of the same program, first in the snapshot: --pid must not take it.
    system.platform.processes.insert(system.platform.processes.begin(), {41, "host.exe"});
    // AddProcess would append 41 after 40, so the entry is placed by hand and both maps have to be
    // filled to match.
    system.platform.imagePaths[41] = kProgram;
    system.platform.modules[41] = {{"host.exe", kProgram}};
    ASSERT_EQ(Run({"--pid", "40", "--format", "json"}), kExitDone) << system.err;
    EXPECT_TRUE(system.startedPrograms.empty());
    const JsonValue json = ParseJson(system.out);
    EXPECT_EQ(json.Member("processId")->text, "40");
    EXPECT_EQ(json.Member("modules")->items.size(), 3u);
}

TEST_F(RunTest, CompareAgainstItsOwnOutputInEveryFormatFindsNoDifference) {
    AddHost();
    for (const char* format : {"tsv", "csv", "json"}) {
        // The format is named when the list is written and not when it is compared, and the file
        // name has no extension, so the baseline's format has to be recognised from its text.
        ASSERT_EQ(Run({"--format", format, "--out", "C:\\lists\\base", kProgram}), kExitDone) << system.err;
        EXPECT_TRUE(system.out.empty()) << "--out writes nothing to standard output";
        // The fake keeps written files apart from readable ones, so the output has to be copied
        // before it can serve as the baseline.
        system.textFiles["C:\\lists\\base"] = system.written["C:\\lists\\base"];
        EXPECT_EQ(Run({"--compare", "C:\\lists\\base", kProgram}), kExitDone) << format << ": " << system.out;
        EXPECT_EQ(system.out, "no differences\r\n") << format;
    }
}

TEST_F(RunTest, CompareReportsEachDifferenceAndEndsWithStatusOne) {
    AddHost();
    ASSERT_EQ(Run({"--out", "C:\\lists\\base.tsv", kProgram}), kExitDone);
    system.textFiles["C:\\lists\\base.tsv"] = system.written["C:\\lists\\base.tsv"];
    // Another version of lib.dll, one module more, one fewer.
    system.platform.AddFile(kLib, 2100, "2.0.0.1");
    system.platform.modules[kPid] = {{"host.exe", kProgram}, {"lib.dll", kLib}, {"plugin.dll", kLater}};
    EXPECT_EQ(Run({"--compare", "C:\\lists\\base.tsv", "--ignore", "check", kProgram}), kExitDifferences);
    // The lines follow the module names and are not grouped by kind; host.exe is unchanged and
    // gets none. With check ignored, lib.dll's line names the version and the size alone.
    EXPECT_EQ(system.out,
              "only in baseline\tKERNEL32.dll\tC:\\windows\\system32\\kernel32.dll\r\n"
              "changed\tlib.dll\tversion: 2.0.0.0 -> 2.0.0.1\tsize: 2000 -> 2100\r\n"
              "only here\tplugin.dll\tC:\\apps\\plugin.dll\r\n"
              "3 differences: 1 changed, 1 only here, 1 only in baseline\r\n");
}

TEST_F(RunTest, JsonCarriesTheRowsTheirFactsAndTheSetValue) {
    AddHost();
    // Differs from OwnBitness, which is 32, so the field has to come from the process. The walk
    // still works because snapshotResults has no entry for it.
    system.bitness[kPid] = 64;
    ASSERT_EQ(Run({"--format", "json", "--hash", kProgram}), kExitDone) << system.err;
    const JsonValue json = ParseJson(system.out);
    EXPECT_EQ(json.Member("program")->text, kProgram);
    EXPECT_EQ(json.Member("bitness")->text, "64");
    EXPECT_EQ(json.Member("snapshotTime")->text, "2026-12-22T09:30:31Z");
    EXPECT_EQ(json.Member("setValue")->text.size(), 8u);
    EXPECT_TRUE(system.err.empty()) << "json keeps the set value inside: " << system.err;
    const JsonValue& lib = json.Member("modules")->items[2];
    EXPECT_EQ(lib.Member("name")->text, "lib.dll");
    EXPECT_EQ(lib.Member("productVersion")->text, "2.0.0.0");
    EXPECT_EQ(lib.Member("size")->kind, JsonValue::Kind::Number);
    EXPECT_EQ(lib.Member("size")->text, "2000");
    // UTC with a Z, an hour behind the local time in the date and time members: 06:09 against 7:09
    // AM.
    EXPECT_EQ(lib.Member("lastWrite")->text, "2024-03-05T06:09:00Z");
    EXPECT_EQ(lib.Member("date")->text, "3/5/2024");
    EXPECT_EQ(lib.Member("time")->text, "7:09 AM");
    EXPECT_EQ(lib.Member("check")->text.size(), 4u);
    EXPECT_EQ(lib.Member("sha256")->text, std::string(64, 'a'));
}

TEST_F(RunTest, WatchListsAModuleThatWasLoadedAndUnloadedAgainWithItsTimes) {
    AddHost();
    double start = -1;
    // plugin.dll comes at 1 s and goes at 2 s after the watch began; lib.dll stays.
    system.onSleep = [&](double now) {
        // The first sleep is taken to end one period after the watch began, so the start is worked
        // out backwards. A negative start means not noted yet, which no real time can be as the
        // clock begins at 100.
        if (start < 0) {
            start = now - kWatchPeriodSeconds;
        }
        auto& mods = system.platform.modules[kPid];
        const double t = now - start;
        // AddHost's three modules plus plugin.dll make four, so the size tells whether it is in;
        // that keeps it from being pushed again at each sleep between 1 s and 2 s.
        const bool loaded = mods.size() == 4;
        if (t >= 1.0 && t < 2.0 && !loaded) {
            mods.push_back({"plugin.dll", kLater});
        } else if (t >= 2.0 && loaded) {
            // Takes out plugin.dll because it was pushed last.
            mods.pop_back();
        }
    };
    ASSERT_EQ(Run({"--watch", "3", "--format", "json", "--lang", "en", kProgram}), kExitDone) << system.err;
    const JsonValue json = ParseJson(system.out);
    const auto& modules = json.Member("modules")->items;
    ASSERT_EQ(modules.size(), 4u);
    const JsonValue& plugin = modules[3];
    ASSERT_EQ(plugin.Member("name")->text, "plugin.dll");
    EXPECT_EQ(plugin.Member("unloaded")->kind, JsonValue::Kind::Bool);
    EXPECT_TRUE(plugin.Member("unloaded")->boolean);
    EXPECT_NEAR(std::stod(plugin.Member("firstSeen")->text), 1.0, 0.051);
    // The last look that finds the module comes shortly before it goes at 2 s, hence 1.95 and not
    // 2.
    EXPECT_NEAR(std::stod(plugin.Member("lastSeen")->text), 1.95, 0.051);
    EXPECT_EQ(plugin.Member("fileVersion")->text, "4.0.0.0") << "its record was made while it was loaded";
    const JsonValue& lib = modules[2];
    EXPECT_FALSE(lib.Member("unloaded")->boolean);
    EXPECT_EQ(lib.Member("firstSeen")->text, "0.00");
    EXPECT_NEAR(std::stod(lib.Member("lastSeen")->text), 3.0, 0.051);
}

TEST_F(RunTest, WatchAddsANinthColumnToTsvAndStopsWhenTheProgramEnds) {
    AddHost();
    system.onSleep = [&](double now) {
        // The clock begins at 100, so the process goes a little over a second into a watch of 60.
        // Later calls find nothing more to remove.
        if (now > 101.0) {
            system.platform.RemoveProcess(kPid);
        }
    };
    ASSERT_EQ(Run({"--watch", "60", "--lang", "en", kProgram}), kExitDone) << system.err;
    const auto lines = OutLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(lines[0].rfind('\t') + 1), "Seen (s)");
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string seen = lines[i].substr(lines[i].rfind('\t') + 1);
        // RemoveProcess makes the snapshot fail instead of returning an empty list, which is what
        // sets an ended program apart from modules that were unloaded.
        EXPECT_EQ(seen.find("unloaded"), std::string::npos) << "an ended program unloaded nothing: " << seen;
        EXPECT_EQ(seen.substr(0, 5), "0.00-");
    }
    EXPECT_LT(system.now, 103.0) << "the watch ended with the program";
}

TEST_F(RunTest, ProgressOnlyOnAConsole) {
    system.errIsConsole = true;
    ASSERT_EQ(Run({"--lang", "en", kProgram}), kExitDone);
    EXPECT_NE(system.err.find("\rWaiting "), std::string::npos) << system.err;
    system.errIsConsole = false;
    // The second run has to start the program again to wait for it as the first did, so the
    // process is taken away. onStart then adds it back, and the Failed mark has to be cleared too,
    // or its modules could not be read.
    system.platform.RemoveProcess(kPid);
    system.platform.snapshotResults.clear();
    ASSERT_EQ(Run({"--lang", "en", kProgram}), kExitDone);
    EXPECT_EQ(system.err.find("Waiting"), std::string::npos) << system.err;
}

TEST_F(RunTest, RunningAndWhoListOneLinePerProcessOrModule) {
    AddHost();
    // Loads the same file under a name in capitals, so the --who search below has to ignore case
    // to find both processes.
    system.platform.AddProcess(50, "C:\\apps\\other.exe", {{"other.exe", "C:\\apps\\other.exe"}, {"LIB.DLL", kLib}});
    system.platform.AddProcess(60, "C:\\big\\big64.exe", {});
    system.platform.snapshotResults[60] = SnapshotResult::OtherBitness;
    system.bitness[60] = 64;
    ASSERT_EQ(Run({"--running"}), kExitDone);
    EXPECT_EQ(system.out, "40\t32\tC:\\apps\\host.exe\r\n50\t32\tC:\\apps\\other.exe\r\n60\t64\tC:\\big\\big64.exe\r\n");
    ASSERT_EQ(Run({"--who", "Lib.dll", "--lang", "en"}), kExitDone);
    EXPECT_EQ(system.out, "40\tC:\\apps\\host.exe\tC:\\apps\\lib.dll\t2.0.0.0\r\n"
                          "50\tC:\\apps\\other.exe\tC:\\apps\\lib.dll\t2.0.0.0\r\n");
    EXPECT_NE(system.err.find("1 64-bit processes not searched; TALMODC64.EXE"), std::string::npos) << system.err;
    // A full path is matched without regard to case as well; the json result is an array at the
    // top level.
    ASSERT_EQ(Run({"--who", "c:\\APPS\\lib.dll", "--format", "json"}), kExitDone);
    EXPECT_EQ(ParseJson(system.out).items.size(), 2u);
    // The right file name in another folder matches nothing, and an empty result still ends with
    // kExitDone.
    ASSERT_EQ(Run({"--who", "D:\\elsewhere\\lib.dll"}), kExitDone);
    EXPECT_TRUE(system.out.empty());
}

}  // namespace
}  // namespace talmod::console::test
