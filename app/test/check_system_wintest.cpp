#include <windows.h>

#include <tlhelp32.h>

#include "app/check_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "base/errors.h"

namespace talmod {
namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string CurrentDirectory() {
    char buffer[MAX_PATH];
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, buffer);
    return std::string(buffer, length);
}

std::string FixturePath(const char* name) {
    char buffer[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    std::string path(buffer, length);
    return path.substr(0, path.rfind('\\')) + "\\fixtures\\" + name;
}

std::vector<std::string> ModuleNames(DWORD processId) {
    std::vector<std::string> names;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return names;
    }
    MODULEENTRY32 entry;
    entry.dwSize = sizeof(entry);
    for (BOOL more = Module32First(snapshot, &entry); more; more = Module32Next(snapshot, &entry)) {
        names.push_back(Lower(entry.szModule));
    }
    CloseHandle(snapshot);
    return names;
}

// A scratch directory with the entries the file test tells apart.
class FileExistsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        dir_ = std::string(temp) + "talmod_check_" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA((dir_ + "\\sub").c_str(), nullptr));
        Make("prog.exe", 0);
        Make("old.dat", 1975);
        Make("late.dat", 2110);
        Make("early.dat", 1981);
    }
    void TearDown() override {
        for (const char* name : {"prog.exe", "old.dat", "late.dat", "early.dat"}) {
            DeleteFileA((dir_ + "\\" + name).c_str());
        }
        RemoveDirectoryA((dir_ + "\\sub").c_str());
        RemoveDirectoryA(dir_.c_str());
    }
    // A file whose last write lies in the given year (local time), or now for 0.
    void Make(const char* name, int year) {
        HANDLE file = CreateFileA((dir_ + "\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
        if (year != 0) {
            SYSTEMTIME st = {};
            st.wYear = static_cast<WORD>(year);
            st.wMonth = 6;
            st.wDay = 15;
            st.wHour = 12;
            FILETIME local, utc;
            ASSERT_TRUE(SystemTimeToFileTime(&st, &local));
            ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
            ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &utc));
        }
        CloseHandle(file);
    }
    std::string dir_;
};

TEST_F(FileExistsTest, OnlyFilesWithADateOfTheFileDateRange) {
    struct Case {
        std::string path;
        bool exists;
    };
    const Case cases[] = {
        {dir_ + "\\prog.exe", true},
        {dir_ + "\\PROG.EXE", true},
        {dir_ + "\\early.dat", true},
        {dir_ + "\\sub", false},  // a directory
        {dir_, false},            // a directory
        {dir_ + "\\", false},
        {dir_ + "\\missing.exe", false},
        {dir_ + "\\nodir\\prog.exe", false},
        {dir_ + "\\old.dat", false},   // before 1980
        {dir_ + "\\late.dat", false},  // after 2107
        {dir_ + "\\*.exe", true},      // a wildcard that matches a file
        {dir_ + "\\pr?g.*", true},
        {dir_ + "\\su*", false},   // matches only the directory
        {dir_ + "\\*.dat", true},  // early.dat passes, though old.dat and late.dat do not
        {dir_ + "\\[ol]*.dat", false},
        {dir_ + "\\l*.dat", false},  // matches only a file of 2110
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckSystem::FileExists(c.path), c.exists) << c.path;
    }
}

TEST(CheckSystemDirectory, ChangesTheCurrentDirectoryOrRaisesThePlatformsMessage) {
    const std::string before = CurrentDirectory();
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);

    CheckSystem::SetCurrentDirectory(windows);
    EXPECT_EQ(Lower(CurrentDirectory()), Lower(windows));

    // A bare drive names that drive's current directory.
    CheckSystem::SetCurrentDirectory(std::string(windows, 2));
    EXPECT_EQ(Lower(CurrentDirectory()), Lower(windows));

    for (const std::string& bad : {std::string(windows) + "\\no such directory", std::string("Q:\\nowhere"),
                                   std::string(windows) + "\\notepad.exe"}) {
        SCOPED_TRACE(bad);
        try {
            CheckSystem::SetCurrentDirectory(bad);
            ADD_FAILURE() << "no PlatformError";
        } catch (const PlatformError& e) {
            const std::string message = e.what();
            EXPECT_FALSE(message.empty());
            EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << message;
            EXPECT_NE(message.back(), '.') << message;
            EXPECT_NE(message.back(), ' ') << message;
        }
        EXPECT_EQ(Lower(CurrentDirectory()), Lower(windows));
    }
    SetCurrentDirectoryA(before.c_str());
}

// Starts a probe through the shell and ends it when the test is done with it.
class StartedProbe {
  public:
    explicit StartedProbe(const char* name) : path_(FixturePath(name)) {
        id_ = CheckSystem::StartProgram(0, path_, SW_SHOWMINIMIZED).id;
        if (id_ != 0) {
            processId_ = GetProcessId(reinterpret_cast<HANDLE>(id_));
            process_ = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId_);
        }
    }
    ~StartedProbe() {
        CheckSystem::ReleaseStarted(id_);
        if (process_ != nullptr) {
            TerminateProcess(process_, 0);
            WaitForSingleObject(process_, INFINITE);
            CloseHandle(process_);
        }
    }
    StartedProbe(const StartedProbe&) = delete;
    StartedProbe& operator=(const StartedProbe&) = delete;

    const std::string& path() const { return path_; }
    uintptr_t id() const { return id_; }
    DWORD processId() const { return processId_; }

  private:
    std::string path_;
    uintptr_t id_ = 0;
    DWORD processId_ = 0;
    HANDLE process_ = nullptr;
};

class WaitUntilReadyTest : public ::testing::Test {
  protected:
    void SetUp() override { CancelRequested = false; }
    void TearDown() override { CancelRequested = false; }
};

// Without the wait a snapshot right after the start finds the program missing or half-loaded.
TEST_F(WaitUntilReadyTest, ReturnsWhenTheProgramHasLoadedItsLibraries) {
    for (const char* probeName : {"readyprobe_window.exe", "readyprobe_console.exe"}) {
        SCOPED_TRACE(probeName);
        StartedProbe probe(probeName);
        ASSERT_NE(probe.id(), 0u);
        int rounds = 0;
        // Wider bounds than the program's own, so that a machine busy with other tests cannot
        // make the probe look settled between two of its libraries.
        CheckSystem::ReadyTimes times;
        times.limitMs = 30000;
        times.steadyMs = 1000;
        times.consoleSteadyMs = 2000;
        const FileKind kind = CheckSystem::ReadFileKind(probe.path());
        EXPECT_EQ(kind,
                  std::string(probeName) == "readyprobe_window.exe" ? FileKind::Windows : FileKind::Console);
        CheckSystem::WaitUntilReady(
            probe.id(), kind, [&] { ++rounds; }, times);
        EXPECT_GT(rounds, 0);
        const std::vector<std::string> modules = ModuleNames(probe.processId());
        EXPECT_NE(std::find(modules.begin(), modules.end(), "wininet.dll"), modules.end());
        if (std::string(probeName) == "readyprobe_window.exe") {
            EXPECT_NE(FindWindowA("TalmodReadyProbe", nullptr), nullptr);
        }
        // What the check does next with it.
        EXPECT_TRUE(CheckSystem::FindRunningProcess(probe.path()));
        ModuleList list;
        const WalkReport walk = CheckSystem::WalkModules(probe.path(), list);
        EXPECT_FALSE(walk.walk.is16Bit);
        EXPECT_GE(list.Count(), 7u);
    }
}

// The kernel handles of this process, counted through its handle list: every value that can be
// duplicated is one (GetProcessHandleCount answers 0 under Wine).
int OwnHandleCount() {
    int count = 0;
    const HANDLE self = GetCurrentProcess();
    for (uintptr_t value = 4; value < 0x10000; value += 4) {
        HANDLE copy = nullptr;
        if (DuplicateHandle(self, reinterpret_cast<HANDLE>(value), self, &copy, 0, FALSE,
                            DUPLICATE_SAME_ACCESS)) {
            CloseHandle(copy);
            ++count;
        }
    }
    return count;
}

// What a check does with a program it starts, from the start to the walk, a hundred times: the
// handle count stays where it was (a WaitForInputIdle per poll cost one handle each under Wine).
TEST_F(WaitUntilReadyTest, HundredStartsLeaveTheHandleCountFlat) {
    const std::string path = FixturePath("readyprobe_window.exe");
    const auto check = [&] {
        const StartResult start = CheckSystem::StartProgram(0, path, SW_SHOWMINIMIZED);
        ASSERT_NE(start.id, 0u) << start.error;
        int rounds = 0;
        CheckSystem::WaitUntilReady(start.id, CheckSystem::ReadFileKind(path), [&] { ++rounds; });
        EXPECT_GT(rounds, 0);
        EXPECT_FALSE(CheckSystem::StartedProgramEnd(start.id).ended);
        ModuleList list;
        CheckSystem::WalkModules(path, list);
        EXPECT_GE(list.Count(), 7u);
        const HANDLE process = reinterpret_cast<HANDLE>(start.id);
        TerminateProcess(process, 0);
        EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
        CheckSystem::ReleaseStarted(start.id);
    };
    // The first rounds may set up what the system keeps for good (a window station, a pipe).
    for (int i = 0; i < 3; ++i) {
        check();
    }
    const int before = OwnHandleCount();
    ASSERT_GT(before, 0);
    for (int i = 0; i < 100 && !HasFatalFailure(); ++i) {
        check();
    }
    EXPECT_LE(OwnHandleCount(), before + 2) << "before: " << before;
}

// A program that has ended is seen as ended, with its exit code; the console host the system
// started for it is no program it started.
TEST_F(WaitUntilReadyTest, TellsHowAStartedProgramEnded) {
    const std::string path = FixturePath("readyprobe_console.exe");
    const StartResult start = CheckSystem::StartProgram(0, path, SW_SHOWMINIMIZED);
    ASSERT_NE(start.id, 0u);
    EXPECT_FALSE(CheckSystem::StartedProgramEnd(start.id).ended);
    const HANDLE process = reinterpret_cast<HANDLE>(start.id);
    TerminateProcess(process, 1234);
    ASSERT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
    // The wait returns at once for a program that has ended.
    int rounds = 0;
    CheckSystem::WaitUntilReady(start.id, FileKind::Console, [&] { ++rounds; });
    EXPECT_EQ(rounds, 0);
    const ProgramEnd end = CheckSystem::StartedProgramEnd(start.id);
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.exitCode, 1234u);
    EXPECT_EQ(end.childPath, "");
    CheckSystem::ReleaseStarted(start.id);
}

TEST(CheckSystemMessages, TheSystemsTextWithoutItsLineBreak) {
    struct Case {
        uint32_t code;
        bool ntStatus;
    };
    // File not found; access denied; a DLL not found, as the loader reports it.
    for (const Case& c : {Case{2, false}, Case{5, false}, Case{0xC0000135u, true}}) {
        const std::string text = CheckSystem::SystemMessage(c.code, c.ntStatus);
        EXPECT_FALSE(text.empty()) << std::hex << c.code;
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
        EXPECT_NE(text.back(), ' ') << text;
    }
    EXPECT_EQ(CheckSystem::SystemMessage(0xC0000135u, true), CheckSystem::SystemMessage(126, false));
    // Codes the system has no text for.
    EXPECT_EQ(CheckSystem::SystemMessage(0xE0001234u, true), "");
    EXPECT_EQ(CheckSystem::SystemMessage(0x2FFFFFFFu, false), "");
}

TEST(CheckSystemFileKind, ReadsTheHeaderOfRealFiles) {
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    struct Case {
        std::string path;
        FileKind kind;
    };
    const Case cases[] = {
        {FixturePath("readyprobe_window.exe"), FileKind::Windows},
        {FixturePath("readyprobe_console.exe"), FileKind::Console},
        {self, FileKind::Console},
        {std::string(system) + "\\kernel32.dll", FileKind::NotExecutable},
        {std::string(system) + "\\notepad.exe", FileKind::Windows},
        {FixturePath("no_such_probe.exe"), FileKind::Unknown},
        {FixturePath("*.exe"), FileKind::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckSystem::ReadFileKind(c.path), c.kind) << c.path;
    }
}

// A window program that shows no window: the wait gives up at its bound, the program runs on.
TEST_F(WaitUntilReadyTest, EndsAtItsBoundWithoutAWindow) {
    StartedProbe probe("readyprobe_busy.exe");
    ASSERT_NE(probe.id(), 0u);
    CheckSystem::ReadyTimes times;
    times.limitMs = 300;
    int rounds = 0;
    CheckSystem::WaitUntilReady(
        probe.id(), FileKind::Windows, [&] { ++rounds; }, times);
    EXPECT_GT(rounds, 0);
    EXPECT_FALSE(CheckSystem::HasVisibleWindow(probe.processId()));
    EXPECT_FALSE(CheckSystem::StartedProgramEnd(probe.id()).ended);
    EXPECT_GT(CheckSystem::ModuleCount(probe.id()), 5);
}

TEST_F(WaitUntilReadyTest, StopsAtACancel) {
    // This one never takes a message, so only the cancel ends the wait early.
    StartedProbe probe("readyprobe_busy.exe");
    ASSERT_NE(probe.id(), 0u);
    int rounds = 0;
    CheckSystem::WaitUntilReady(probe.id(), FileKind::Windows, [&] {
        ++rounds;
        CancelRequested = true;
    });
    EXPECT_EQ(rounds, 1);
}

TEST_F(WaitUntilReadyTest, NothingToWaitFor) {
    int rounds = 0;
    CheckSystem::WaitUntilReady(0, FileKind::Windows, [&] { ++rounds; });
    EXPECT_EQ(rounds, 0);

    // The shell cannot start a missing program; it shows no box of its own either, and says why.
    const StartResult missing =
        CheckSystem::StartProgram(0, FixturePath("no_such_probe.exe"), SW_SHOWMINIMIZED);
    EXPECT_EQ(missing.id, 0u);
    EXPECT_NE(missing.error, 0u);
    EXPECT_FALSE(CheckSystem::SystemMessage(missing.error, false).empty());
}

}  // namespace
}  // namespace talmod
