// The process lookup and the module walk against the real Toolhelp, version and file APIs, on
// modhost processes that load the fixture DLLs. Every test works on its own copy of modhost in a
// private directory, so that other tests running modhost at the same time cannot be mistaken for
// ours.
#include <windows.h>
// After windows.h.
#include <psapi.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "inspect/fixtures/verdll_values.h"
#include "inspect/locale_format.h"
#include "inspect/module_list.h"
#include "inspect/module_walk.h"
#include "inspect/version_lookup.h"

namespace talmod {
namespace {

// Paths in these tests are compared as Windows spells them, so forward slashes are turned around
// first: "C:/fix/a.dll" becomes "C:\fix\a.dll". The argument is taken by value and edited in
// place.
std::string WindowsPath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// The build supplies the directory as a macro. It is converted once, on the first call, and the
// returned reference stays valid for the rest of the run.
const std::string& FixtureDir() {
    static const std::string dir = WindowsPath(TALMOD_FIXTURE_DIR);
    return dir;
}

std::string Fixture(const std::string& name) {
    return FixtureDir() + "\\" + name;
}

// Splits at the last backslash; a forward slash does not count. "C:\a\b.dll" gives "b.dll", and a
// text without a backslash comes back whole.
std::string FileNamePart(const std::string& path) {
    const size_t at = path.find_last_of('\\');
    return at == std::string::npos ? path : path.substr(at + 1);
}

// Folds the 26 ASCII letters and leaves other bytes as they are, so the result does not depend on
// the C locale: "C:\Dir\\xC4" keeps its last byte.
std::string AsciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// The counterpart of AsciiLower. Module paths from two sources pass through it before they are
// compared as plain strings, because the sources may differ in letter case.
std::string AsciiUpper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// Deletes depth first, because RemoveDirectoryA takes away empty directories only. It is best
// effort: a file that cannot be deleted leaves its directory in place and raises no error.
void RemoveTree(const std::string& dir) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = data.cFileName;
            // The search also returns the directory itself and its parent. Following "." would
            // recurse without end, and following ".." would delete outside the tree.
            if (name == "." || name == "..") {
                continue;
            }
            const std::string path = dir + "\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                // DeleteFileA refuses a read-only file, and CopyFileA carries that attribute over
                // from the source, so it is cleared first.
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(search, &data));
        // An open search handle keeps the directory in use, so it is closed before
        // RemoveDirectoryA is called below.
        FindClose(search);
    }
    RemoveDirectoryA(dir.c_str());
}

// A directory of the test's own under the temporary directory, removed with its contents at
// the end. Declare it before the hosts that run from it: they end first.
class TempDir {
  public:
    // Builds a name from the process id and a counter, so that neither two test programs running
    // at once nor two tests in this one share a directory.
    TempDir() {
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        char longBase[MAX_PATH];
        // The temporary path may come in its short 8.3 form. Tests compare the paths they build
        // here with the long ones the system reports, in one place by exact string equality, so
        // the long form is taken when there is one.
        if (!GetLongPathNameA(base, longBase, MAX_PATH)) {
            std::strcpy(longBase, base);
        }
        static int counter = 0;
        // GetTempPathA ends its result with a backslash, so the name follows directly: "C:\Temp\"
        // with process 1234 gives "C:\Temp\talmod_walk_1234_1" for the first directory.
        path_ = std::string(longBase) + "talmod_walk_" + std::to_string(GetCurrentProcessId()) + "_" +
                std::to_string(++counter);
        if (!path_.empty() && path_.back() == '\\') {
            path_.pop_back();
        }
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    // Locals are destroyed in reverse order. A host declared after this object has therefore
    // ended, and released its program file and DLLs, by the time the files are deleted.
    ~TempDir() { RemoveTree(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

  private:
    std::string path_;
};

::testing::AssertionResult Copy(const std::string& from, const std::string& to) {
    // FALSE lets the copy replace a file that already exists. The result is an AssertionResult, so
    // a failing ASSERT_TRUE prints both paths and the system error.
    if (CopyFileA(from.c_str(), to.c_str(), FALSE)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "cannot copy " << from << " to " << to << " (error " << GetLastError() << ")";
}

// Every process a test starts is put into this job, so that they end with the test program even
// when it dies before its destructors run.
void EndWithUs(HANDLE process) {
    // The job is created once, on the first call, and its handle is deliberately held until the
    // program exits. The system then closes it, and the kill-on-close limit ends the processes in
    // the job. The handle is not inheritable, so a child started with inherited handles cannot
    // keep the job open.
    static HANDLE job = [] {
        HANDLE j = CreateJobObjectA(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits;
        std::memset(&limits, 0, sizeof limits);
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (j) {
            SetInformationJobObject(j, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        }
        return j;
    }();
    // Without a job the processes still end through the destructors of Host and Waiter; what is
    // lost is the cover for a test program that dies early.
    if (job) {
        AssignProcessToJobObject(job, process);
    }
}

// A running modhost: started with CreateProcess, ready once it has set its event, ended by
// TerminateProcess however the test ends.
class Host {
  public:
    // The constructor does not throw or assert. It records what went wrong in error_, which the
    // test must check with ASSERT_READY before using the process.
    Host(const std::string& exe, const std::vector<std::string>& dlls) {
        static int counter = 0;
        const std::string eventName =
            "talmod_walk_ready_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++counter);
        // The event exists before the process starts, so modhost can find it by name. It is a
        // manual-reset event, initially unset, and its name holds the process id and a counter to
        // keep hosts apart.
        HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
        std::string commandLine = "\"" + exe + "\" --ready " + eventName;
        for (const std::string& dll : dlls) {
            commandLine += " \"" + dll + "\"";
        }
        // CreateProcessA takes the command line as a writable buffer, hence the vector with its
        // own terminating zero instead of c_str().
        std::vector<char> line(commandLine.begin(), commandLine.end());
        line.push_back('\0');
        STARTUPINFOA startup;
        std::memset(&startup, 0, sizeof startup);
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info;
        if (!CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &info)) {
            error_ = "CreateProcess failed for " + exe + " (error " + std::to_string(GetLastError()) + ")";
            CloseHandle(ready);
            return;
        }
        // Joined to the job before the wait below, so that a test program killed while waiting
        // does not leave the host behind.
        EndWithUs(info.hProcess);
        CloseHandle(info.hThread);
        process_ = info.hProcess;
        processId_ = info.dwProcessId;
        // Either it is ready, or it gave up (a DLL that did not load); a minute only bounds a hang.
        HANDLE waits[2] = {ready, process_};
        // The result is the index of the signalled handle, the lowest one if both are. So 0 means
        // ready, 1 means the process ended first, and 258 (WAIT_TIMEOUT) means neither happened
        // within the minute.
        const DWORD woken = WaitForMultipleObjects(2, waits, FALSE, 60000);
        CloseHandle(ready);
        if (woken != WAIT_OBJECT_0) {
            DWORD code = 0;
            // If the wait timed out, the process is still running and the code reads 259
            // (STILL_ACTIVE). After an early exit it is modhost's own code.
            GetExitCodeProcess(process_, &code);
            error_ = "modhost not ready (wait " + std::to_string(woken) + ", exit code " +
                     std::to_string(code) + ")";
        }
    }
    // TerminateProcess only starts the ending. The wait lets the process go before a TempDir
    // deletes the program file, which Windows refuses while the image is in use. process_ is null
    // when CreateProcess failed.
    ~Host() {
        if (process_) {
            TerminateProcess(process_, 0);
            WaitForSingleObject(process_, 10000);
            CloseHandle(process_);
        }
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Empty when the host is running and ready.
    const std::string& Error() const { return error_; }
    HANDLE Process() const { return process_; }
    DWORD ProcessId() const { return processId_; }

  private:
    HANDLE process_ = nullptr;
    DWORD processId_ = 0;
    std::string error_;
};

// A macro and not a function, because a failing ASSERT_EQ returns from the function it stands in;
// here that must be the test itself. Comparing with "" makes gtest print the host's message.
#define ASSERT_READY(host) ASSERT_EQ((host).Error(), "")

// The module paths of a process as the loader reports them through psapi, a second view beside
// Toolhelp's.
std::set<std::string> LoaderModulePaths(HANDLE process) {
    // Room for 1024 handles. On failure the function returns an empty set, which the caller's
    // minimum count then reports.
    std::vector<HMODULE> modules(1024);
    DWORD needed = 0;
    std::set<std::string> paths;
    if (!EnumProcessModules(process, modules.data(), static_cast<DWORD>(modules.size() * sizeof(HMODULE)),
                            &needed)) {
        return paths;
    }
    // needed is in bytes and tells what the whole list would take, which can be more than was
    // offered. In a 64-bit build 240 bytes make 30 modules; min keeps resize from adding null
    // handles when the list is longer than the buffer.
    modules.resize(std::min<size_t>(modules.size(), needed / sizeof(HMODULE)));
    for (HMODULE module : modules) {
        char path[MAX_PATH + 1];
        const DWORD length = GetModuleFileNameExA(process, module, path, sizeof path);
        if (length > 0) {
            paths.insert(AsciiUpper(std::string(path, length)));
        }
    }
    return paths;
}

// Size and local write time of a file as the test reads them itself, to hold against what the walk
// recorded. While found is false the other fields carry no information.
struct OwnFileFacts {
    bool found = false;
    int32_t size = 0;
    CivilDateTime lastWrite;
};

// Goes straight to the file API, independently of the walk. found is set only when the time was
// read and both conversions succeeded; milliseconds are dropped because CivilDateTime is filled
// down to the second.
OwnFileFacts ReadFileFacts(const std::string& path) {
    OwnFileFacts facts;
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return facts;
    }
    FILETIME written, local;
    SYSTEMTIME parts;
    if (GetFileTime(file, nullptr, nullptr, &written) && FileTimeToLocalFileTime(&written, &local) &&
        FileTimeToSystemTime(&local, &parts)) {
        facts.found = true;
        facts.size = static_cast<int32_t>(GetFileSize(file, nullptr));
        facts.lastWrite = {parts.wYear, parts.wMonth, parts.wDay, parts.wHour, parts.wMinute, parts.wSecond};
    }
    CloseHandle(file);
    return facts;
}

// The inverse of the time conversion in ReadFileFacts: local parts to local file time, then to
// UTC, which is what the file system stores. A stamp written here is meant to read back as the
// same local time.
bool SetLocalWriteTime(const std::string& path, const CivilDateTime& t) {
    SYSTEMTIME parts;
    std::memset(&parts, 0, sizeof parts);
    parts.wYear = static_cast<WORD>(t.year);
    parts.wMonth = static_cast<WORD>(t.month);
    parts.wDay = static_cast<WORD>(t.day);
    parts.wHour = static_cast<WORD>(t.hour);
    parts.wMinute = static_cast<WORD>(t.minute);
    parts.wSecond = static_cast<WORD>(t.second);
    FILETIME local, utc;
    if (!SystemTimeToFileTime(&parts, &local) || !LocalFileTimeToFileTime(&local, &utc)) {
        return false;
    }
    // Changing the time needs no access to the contents, so FILE_WRITE_ATTRIBUTES is enough.
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool ok = SetFileTime(file, nullptr, nullptr, &utc) != FALSE;
    CloseHandle(file);
    return ok;
}

// Returns the first record whose path SamePath accepts, or null. The pointer leads into the list,
// and a walk replaces the list's contents, so look the record up again after each walk.
const ModuleRecord* FindRecord(const ModuleList& list, const std::string& path) {
    for (size_t i = 0; i < list.Count(); ++i) {
        if (SamePath(list.Record(i).Path, path)) {
            return &list.Record(i);
        }
    }
    return nullptr;
}

// gtest builds a new fixture object per test, so list starts fresh each time. Within one test the
// walks share it, and some tests rely on that to see old records cleared.
class ModuleWalkSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The flag lives outside the fixture object, so a value left by an earlier test would
        // otherwise still be set here.
        CancelRequested = false;
        // A fatal failure in SetUp keeps the test body from running, so missing fixtures show up
        // as this one message and not as a series of failed copies.
        ASSERT_NE(GetFileAttributesA(Fixture("modhost.exe").c_str()), INVALID_FILE_ATTRIBUTES)
            << "no fixtures in " << FixtureDir();
    }
    InspectPlatform& platform = SystemInspectPlatform();
    ModuleList list;
};

const char* const kFixtureDlls[] = {"verdll_mismatch.dll", "verdll_notrans.dll", "verdll_twotrans.dll",
                                    "verdll_none.dll", "verdll_big.dll"};

// Checks the walk against three sources: psapi for which modules there are, the process lookup and
// the file API for what each record says, and fixed values for two modules where the right answer
// is known beforehand.
TEST_F(ModuleWalkSystemTest, ListsEveryModuleWithItsVersionsSizeDateAndTime) {
    TempDir dir;
    const std::string exe = dir / "modhost.exe";
    ASSERT_TRUE(Copy(Fixture("modhost.exe"), exe));
    const CivilDateTime stamp = {2021, 6, 7, 14, 35, 10};
    // The stamp is written to the private copy before the host starts. It gives the program a
    // known date and time that the last part of the test can expect.
    ASSERT_TRUE(SetLocalWriteTime(exe, stamp));
    std::vector<std::string> dlls;
    for (const char* name : kFixtureDlls) {
        dlls.push_back(Fixture(name));
    }
    Host host(exe, dlls);
    ASSERT_READY(host);

    const WalkResult result = WalkModules(platform, exe, list);
    EXPECT_FALSE(result.is16Bit);
    EXPECT_FALSE(result.otherBitness);

    std::set<std::string> walked;
    for (size_t i = 0; i < list.Count(); ++i) {
        walked.insert(AsciiUpper(list.Record(i).Path));
    }
    const std::set<std::string> loaded = LoaderModulePaths(host.Process());
    // The program itself plus the five fixture DLLs make at least 6. Without this lower bound two
    // empty sets would compare equal below.
    ASSERT_GE(loaded.size(), 1 + std::size(kFixtureDlls));
    EXPECT_EQ(walked, loaded);
    EXPECT_EQ(list.Count(), loaded.size());  // no module twice

    const LocaleSettings locale = CurrentLocaleSettings();
    size_t withVersion = 0;
    for (size_t i = 0; i < list.Count(); ++i) {
        const ModuleRecord& r = list.Record(i);
        SCOPED_TRACE(r.Path);
        EXPECT_EQ(list.Key(i), r.ModuleName);
        EXPECT_TRUE(SamePath(r.ModuleName, FileNamePart(r.Path)));
        // Records hold shortened texts while the lookup returns whole ones, so the expected value
        // is cut to the same 20, 40 and 20 before comparing.
        EXPECT_EQ(r.FileVersion, CutTo(GetVersionValue(r.Path, "FileVersion"), 20));
        EXPECT_EQ(r.ProductName, CutTo(GetVersionValue(r.Path, "ProductName"), 40));
        EXPECT_EQ(r.ProductVersion, CutTo(GetVersionValue(r.Path, "ProductVersion"), 20));
        withVersion += r.FileVersion.empty() ? 0 : 1;
        const OwnFileFacts facts = ReadFileFacts(r.Path);
        // Fatal on purpose: without the file's own facts the comparisons below would be made
        // against default values.
        ASSERT_TRUE(facts.found);
        EXPECT_GT(r.Size, 0);
        EXPECT_EQ(r.Size, facts.size);
        EXPECT_EQ(r.TimeText, CutTo(FormatShortTime(locale, facts.lastWrite), 8));
        EXPECT_EQ(r.DateText, CutTo(FormatShortDate(locale, facts.lastWrite), 15));
    }
    EXPECT_GE(withVersion, 3u);  // the fixtures and Wine's own DLLs carry version data

    const ModuleRecord* own = FindRecord(list, exe);
    // The expected time and date come from the stamp set above and not from ReadFileFacts, so an
    // error made alike by the walk and the test's own reading would still show.
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->ModuleName, "modhost.exe");
    EXPECT_EQ(own->TimeText, CutTo(FormatShortTime(locale, stamp), 8));
    EXPECT_EQ(own->DateText, CutTo(FormatShortDate(locale, stamp), 15));

    const ModuleRecord* twotrans = FindRecord(list, Fixture("verdll_twotrans.dll"));
    ASSERT_NE(twotrans, nullptr);
    // Compared with constants and not with GetVersionValue. The loop above uses the same lookup
    // for its expectations and would pass if the lookup itself returned a wrong text.
    EXPECT_EQ(twotrans->FileVersion, VERDLL_TWOTRANS_FILEVERSION);
    EXPECT_EQ(twotrans->ProductName, VERDLL_TWOTRANS_PRODUCTNAME);
    EXPECT_EQ(twotrans->ProductVersion, VERDLL_TWOTRANS_PRODUCTVERSION);
}

// One running copy is asked for under many spellings, next to paths that must not match: a second
// copy with the same file name that was never started, and a file that does not exist.
TEST_F(ModuleWalkSystemTest, FindsARunningProgramByItsPath) {
    TempDir dir;
    const std::string exe = dir / "modhost.exe";
    ASSERT_TRUE(Copy(Fixture("modhost.exe"), exe));
    // The same file name elsewhere: its own copy, never started.
    ASSERT_TRUE(CreateDirectoryA((dir / "other").c_str(), nullptr));
    const std::string idle = dir / "other\\modhost.exe";
    ASSERT_TRUE(Copy(Fixture("modhost.exe"), idle));
    Host host(exe, {});
    ASSERT_READY(host);

    struct Case {
        std::string path;
        bool running;
    };
    // The same file however it is typed: the system's full and long form is its identity.
    char shortForm[MAX_PATH];
    // On success the length excludes the terminating zero, which is how it is used for the string
    // below. On a volume without short names the result may equal the long path, and the case then
    // just repeats the first one.
    const DWORD shortLength = GetShortPathNameA(exe.c_str(), shortForm, MAX_PATH);
    ASSERT_GT(shortLength, 0u);
    std::string slashed = exe;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    char current[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, current), 0u);
    // A bare file name names the file in the current directory, which is not the program's yet.
    EXPECT_FALSE(FindRunningProcess(platform, "modhost.exe"));
    // The current directory belongs to the whole process, and the relative cases below depend on
    // it. It is restored after the loop, also because Windows cannot remove a directory that is
    // some process's current one.
    ASSERT_TRUE(SetCurrentDirectoryA(dir.Path().c_str()));
    const Case cases[] = {
        {exe, true},
        {AsciiLower(exe), true},
        {AsciiUpper(exe), true},
        {slashed, true},
        {std::string(shortForm, shortLength), true},
        {exe + " ", true},
        {"modhost.exe", true},  // relative to the current directory, the program's folder
        {"other\\..\\modhost.exe", true},
        {idle, false},
        {dir / "nothere.exe", false},
        {"other\\modhost.exe", false},
    };
    for (const Case& c : cases) {
        // EXPECT and not ASSERT, so that a failing case neither hides the later ones nor skips
        // restoring the current directory.
        EXPECT_EQ(FindRunningProcess(platform, c.path), c.running) << c.path;
    }
    SetCurrentDirectoryA(current);

    ModuleList idleList;
    // The list starts with a record that no walk produced. It shows that a walk which finds no
    // process still empties the list it is given.
    auto stale = std::make_unique<ModuleRecord>();
    stale->ModuleName = "stale.dll";
    idleList.Add("stale.dll", std::move(stale));
    const WalkResult result = WalkModules(platform, idle, idleList);
    // A program that is not running comes back with is16Bit set, so the flag here does not
    // describe the file. The same holds in the other tests that walk a stopped program.
    EXPECT_TRUE(result.is16Bit);
    EXPECT_EQ(idleList.Count(), 0u);

    const WalkResult lower = WalkModules(platform, AsciiLower(exe), list);
    EXPECT_FALSE(lower.is16Bit);
    EXPECT_NE(FindRecord(list, exe), nullptr);
}

// The file system folds the case of non-ASCII letters as well: the other case names the same
// folder, and the identity the lookup compares is the one the system resolves it to. Another
// letter is another folder.
TEST_F(ModuleWalkSystemTest, NonAsciiLettersMatchInEitherCaseOfTheSameFolder) {
    TempDir dir;
    if (!CreateDirectoryA((dir / "walk_\xE4").c_str(), nullptr)) {
        // Wine writes file names in the Unix locale's character set; without a UTF-8 one (LANG=C,
        // or a locale that is not installed) it cannot name the directory at all.
        GTEST_SKIP() << "the file system cannot hold a non-ASCII name here (error " << GetLastError() << ")";
    }
    // In code page 1252 the bytes E4 and C4 are the lower and upper case of one letter, and F6 is
    // a different letter. A hex escape runs on through any hex digits that follow; here the
    // backslash ends it.
    const std::string exe = dir / "walk_\xE4\\modhost.exe";
    const std::string otherCase = dir / "walk_\xC4\\modhost.exe";
    const std::string otherLetter = dir / "walk_\xF6\\modhost.exe";
    ASSERT_TRUE(Copy(Fixture("modhost.exe"), exe));
    Host host(exe, {Fixture("verdll_none.dll")});
    ASSERT_READY(host);

    EXPECT_TRUE(FindRunningProcess(platform, exe));
    EXPECT_TRUE(FindRunningProcess(platform, otherCase));
    EXPECT_FALSE(FindRunningProcess(platform, otherLetter));

    // Both spellings must lead to the same host. The DLL given to it on the command line serves as
    // the mark that its modules were really walked.
    for (const std::string& typed : {exe, otherCase}) {
        WalkResult result = WalkModules(platform, typed, list);
        EXPECT_FALSE(result.is16Bit) << typed;
        EXPECT_NE(FindRecord(list, Fixture("verdll_none.dll")), nullptr) << typed;
    }

    // The list still holds the records of the last successful walk, so a count of 0 also proves
    // that they were cleared.
    const WalkResult result = WalkModules(platform, otherLetter, list);
    EXPECT_TRUE(result.is16Bit);
    EXPECT_EQ(list.Count(), 0u);
}

// Two hosts run from the same file, each with a DLL the other does not load. The DLL that turns up
// in the list tells which of them was walked.
TEST_F(ModuleWalkSystemTest, WalksTheFirstOfTwoInstancesInSnapshotOrder) {
    TempDir dir;
    const std::string exe = dir / "modhost.exe";
    ASSERT_TRUE(Copy(Fixture("modhost.exe"), exe));
    Host one(exe, {Fixture("verdll_twotrans.dll")});
    ASSERT_READY(one);
    Host two(exe, {Fixture("verdll_notrans.dll")});
    ASSERT_READY(two);

    // Which of the two the process snapshot lists first.
    DWORD first = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof entry;
    // dwSize must be set before the first call, or Process32First fails. The loop stops at the
    // first entry with either process id; an id of 0 serves as "not found yet", as neither host
    // can have it.
    for (BOOL more = Process32First(snapshot, &entry); more && !first;
         more = Process32Next(snapshot, &entry)) {
        if (entry.th32ProcessID == one.ProcessId() || entry.th32ProcessID == two.ProcessId()) {
            first = entry.th32ProcessID;
        }
    }
    CloseHandle(snapshot);
    ASSERT_NE(first, 0u);
    const std::string firstDll =
        Fixture(first == one.ProcessId() ? "verdll_twotrans.dll" : "verdll_notrans.dll");
    const std::string secondDll =
        Fixture(first == one.ProcessId() ? "verdll_notrans.dll" : "verdll_twotrans.dll");

    const WalkResult result = WalkModules(platform, exe, list);
    EXPECT_FALSE(result.is16Bit);
    EXPECT_NE(FindRecord(list, firstDll), nullptr);
    // The second host's DLL must be absent: the modules of the two instances are not merged into
    // one list.
    EXPECT_EQ(FindRecord(list, secondDll), nullptr);

    const std::vector<std::string> programs = ListRunningPrograms(platform);
    // Programs are listed once per process, so two instances give two entries. The comparison is
    // exact, case included, and so depends on TempDir building its path from the long form.
    EXPECT_EQ(std::count(programs.begin(), programs.end(), exe), 2);
}

// Loads a DLL whose whole path has 257 characters, two more than a record's path keeps, and checks
// that size and version still come from the real file.
TEST_F(ModuleWalkSystemTest, CutsAModulePathLongerThan255Characters) {
    TempDir dir;
    const std::string exe = dir / "modhost.exe";
    ASSERT_TRUE(Copy(Fixture("modhost.exe"), exe));
    // A directory path stays under 248 characters; the file name brings the whole to 257.
    std::string deep = dir.Path();
    while (deep.size() < 200) {
        // Each step adds a backslash and at most 60 letters, and the last one is shortened so that
        // the path ends between 200 and 211. From 60 characters it goes to 121, 182 and then, with
        // 28 letters, to 211.
        deep += "\\" + std::string(std::min<size_t>(60, 210 - deep.size()), 'd');
        ASSERT_TRUE(CreateDirectoryA(deep.c_str(), nullptr)) << deep;
    }
    // What is left for the file name after the separator. With a directory of 211 characters it is
    // 257 - 211 - 1 = 45.
    const size_t nameLength = 257 - deep.size() - 1;
    ASSERT_GT(nameLength, 8u);
    // "verdll_twotrans" has 15 characters and ".dll" has 4, hence the 19. For a name of 45
    // characters, 26 letters of padding go between them.
    const std::string name = "verdll_twotrans" + std::string(nameLength - 19, 'x') + ".dll";
    const std::string dll = deep + "\\" + name;
    ASSERT_EQ(dll.size(), 257u);
    ASSERT_TRUE(Copy(Fixture("verdll_twotrans.dll"), dll));
    Host host(exe, {dll});
    ASSERT_READY(host);

    const WalkResult result = WalkModules(platform, exe, list);
    EXPECT_FALSE(result.is16Bit);
    const ModuleRecord* r = nullptr;
    for (size_t i = 0; i < list.Count(); ++i) {
        // Searched by module name, because the record's path is cut and FindRecord with the whole
        // path would not match it.
        if (SamePath(list.Record(i).ModuleName, name)) {
            r = &list.Record(i);
        }
    }
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Path.size(), 255u);
    EXPECT_TRUE(SamePath(r->Path, dll.substr(0, 255)));
    // The file behind the cut path is still found by its whole one.
    EXPECT_EQ(r->Size, ReadFileFacts(dll).size);
    EXPECT_EQ(r->FileVersion, VERDLL_TWOTRANS_FILEVERSION);
    EXPECT_NE(r->DateText, kNotFound);
}

// Windows lets a loaded DLL be renamed, though not deleted. The walk then meets a module whose
// recorded path no longer names a file, and must still list it.
TEST_F(ModuleWalkSystemTest, AModuleFileRenamedAwayGetsSizeZeroAndTheMarker) {
    TempDir dir;
    const std::string exe = dir / "modhost.exe";
    ASSERT_TRUE(Copy(Fixture("modhost.exe"), exe));
    const std::string dll = dir / "moved.dll";
    ASSERT_TRUE(Copy(Fixture("verdll_twotrans.dll"), dll));
    Host host(exe, {dll, Fixture("verdll_none.dll")});
    ASSERT_READY(host);
    ASSERT_TRUE(MoveFileA(dll.c_str(), (dir / "moved_away.dll").c_str())) << GetLastError();

    const WalkResult result = WalkModules(platform, exe, list);
    EXPECT_FALSE(result.is16Bit);
    const ModuleRecord* moved = FindRecord(list, dll);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->Size, 0);
    EXPECT_EQ(moved->TimeText, "???");
    EXPECT_EQ(moved->DateText, "???");
    EXPECT_EQ(moved->FileVersion, "");
    EXPECT_EQ(moved->ProductName, "");
    // A second module, whose file is still in place, shows that the missing one does not affect
    // the other records of the same walk.
    const ModuleRecord* present = FindRecord(list, Fixture("verdll_none.dll"));
    ASSERT_NE(present, nullptr);
    EXPECT_GT(present->Size, 0);
    EXPECT_NE(present->DateText, "???");
}

TEST_F(ModuleWalkSystemTest, AProgramThatIsNotRunningLeavesTheListEmpty) {
    TempDir dir;
    const std::string exe = dir / "modhost.exe";
    ASSERT_TRUE(Copy(Fixture("modhost.exe"), exe));
    {
        // The inner block ends the host while the test goes on. Its destructor waits for the
        // process, so the walk after the block should no longer find it.
        Host host(exe, {});
        ASSERT_READY(host);
        WalkModules(platform, exe, list);
        ASSERT_GT(list.Count(), 0u);
    }
    // Ended now: the next walk finds nothing and clears what the last one found.
    EXPECT_FALSE(FindRunningProcess(platform, exe));
    const WalkResult result = WalkModules(platform, exe, list);
    EXPECT_TRUE(result.is16Bit);
    EXPECT_FALSE(result.otherBitness);
    EXPECT_EQ(list.Count(), 0u);
}

TEST_F(ModuleWalkSystemTest, RunningProgramsAreListedByFullPath) {
    TempDir dir;
    const std::string exe = dir / "modhost.exe";
    ASSERT_TRUE(Copy(Fixture("modhost.exe"), exe));
    Host host(exe, {});
    ASSERT_READY(host);
    const std::vector<std::string> programs = ListRunningPrograms(platform);
    EXPECT_EQ(std::count(programs.begin(), programs.end(), exe), 1);
    // And the test program itself, by the path it was started from.
    char self[MAX_PATH];
    // The test program's path is compared with SamePath and not exactly, since the spelling it was
    // started with may differ from the listed one in letter case.
    const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    ASSERT_GT(length, 0u);
    EXPECT_NE(std::find_if(programs.begin(), programs.end(),
                           [&](const std::string& p) { return SamePath(p, std::string(self, length)); }),
              programs.end());
}

// A console program of the other bitness, kept waiting on a pipe that never delivers input.
class Waiter {
  public:
    explicit Waiter(const std::string& exe) {
        // Makes both pipe ends inheritable at creation. The write end is taken out again below, so
        // the child receives the read end alone as its standard input.
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        HANDLE read = nullptr;
        if (!CreatePipe(&read, &write_, &inherit, 0)) {
            // After a failure here or in CreateProcessA, process_ stays null; the tests assert on
            // Process() before they go on.
            return;
        }
        SetHandleInformation(write_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA startup;
        std::memset(&startup, 0, sizeof startup);
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = read;
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        std::string commandLine = "\"" + exe + "\" /q";
        std::vector<char> line(commandLine.begin(), commandLine.end());
        line.push_back('\0');
        PROCESS_INFORMATION info;
        // Handle inheritance must be on for the child to receive the standard handles named in
        // startup.
        if (CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                           nullptr, &startup, &info)) {
            EndWithUs(info.hProcess);
            CloseHandle(info.hThread);
            process_ = info.hProcess;
        }
        // The child has its own inherited copy of the read end, so ours can go. write_ stays open
        // for the life of the object: closing it would give the child end of input, and it would
        // exit.
        CloseHandle(read);
    }
    ~Waiter() {
        if (process_) {
            TerminateProcess(process_, 0);
            WaitForSingleObject(process_, 10000);
            CloseHandle(process_);
        }
        if (write_) {
            CloseHandle(write_);
        }
    }
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;

    HANDLE Process() const { return process_; }

  private:
    HANDLE process_ = nullptr;
    HANDLE write_ = nullptr;
};

// size goes in as the capacity of the buffer and comes back as the length without the terminating
// zero. A failed query gives an empty string.
std::string ImagePathOf(HANDLE process) {
    char path[MAX_PATH];
    DWORD size = MAX_PATH;
    return QueryFullProcessImageNameA(process, 0, path, &size) ? std::string(path, size) : std::string();
}

// What is expected depends on the build. A 64-bit program lists the 32-bit process's modules,
// while a 32-bit program facing a 64-bit process gets otherBitness and is16Bit set and an empty
// list.
TEST_F(ModuleWalkSystemTest, AProcessOfTheOtherBitness) {
    char windows[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryA(windows, MAX_PATH), 0u);
#ifdef _WIN64
    // A 32-bit process seen from a 64-bit program: its own 32-bit modules, by the files they are.
    const std::string exe = std::string(windows) + "\\syswow64\\cmd.exe";
#else
    BOOL wow64 = FALSE;
    ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
    if (!wow64) {
        GTEST_SKIP() << "a 32-bit system has no 64-bit processes";
    }
    // sysnative names the 64-bit system directory from inside a 32-bit program.
    const std::string exe = std::string(windows) + "\\sysnative\\cmd.exe";
#endif
    Waiter waiter(exe);
    ASSERT_NE(waiter.Process(), nullptr) << exe;
    // The walk is given the path the system reports for the process and not the one it was started
    // by: "sysnative" exists only as an alias seen by 32-bit programs.
    const std::string image = ImagePathOf(waiter.Process());
    ASSERT_FALSE(image.empty());
    EXPECT_TRUE(FindRunningProcess(platform, image)) << image;

#ifdef _WIN64
    // Wait until its 32-bit kernel32 is loaded; before that the walk sees only a part of it.
    char wow64Dir[MAX_PATH];
    const UINT wow64Length = GetSystemWow64DirectoryA(wow64Dir, MAX_PATH);
    ASSERT_GT(wow64Length, 0u);
    const std::string kernel32 = std::string(wow64Dir, wow64Length) + "\\kernel32.dll";
    WalkResult result;
    // Tick counts are in milliseconds, so the loop is meant to give up after 30 seconds. It does
    // not fail by itself; the checks after it report what is missing.
    const DWORD deadline = GetTickCount() + 30000;
    for (;;) {
        result = WalkModules(platform, image, list);
        if (FindRecord(list, kernel32) || GetTickCount() > deadline) {
            break;
        }
        Sleep(20);
    }
    EXPECT_FALSE(result.otherBitness);
    EXPECT_FALSE(result.is16Bit) << image;
    EXPECT_NE(FindRecord(list, image), nullptr);
    // Named by the 32-bit file, and described by it: not by the 64-bit one of the same name.
    const ModuleRecord* k = FindRecord(list, kernel32);
    ASSERT_NE(k, nullptr) << kernel32;
    // Files of the same name exist in both system directories, so size and version are compared
    // with those of the 32-bit path.
    EXPECT_EQ(k->Size, ReadFileFacts(kernel32).size);
    EXPECT_EQ(k->FileVersion, CutTo(GetVersionValue(kernel32, "FileVersion"), 20));
    char system[MAX_PATH];
    const UINT systemLength = GetSystemDirectoryA(system, MAX_PATH);
    for (size_t i = 0; i < list.Count(); ++i) {
        // The prefix includes the trailing backslash, so only files inside the 64-bit system
        // directory match, not a sibling whose name merely starts the same way.
        EXPECT_FALSE(SamePath(list.Record(i).Path.substr(0, systemLength + 1), std::string(system) + "\\"))
            << list.Record(i).Path;
    }
#else
    const WalkResult result = WalkModules(platform, image, list);
    EXPECT_TRUE(result.otherBitness) << image;
    EXPECT_TRUE(result.is16Bit);
    EXPECT_EQ(list.Count(), 0u);
#endif
}

#ifdef _WIN64
// psapi's view of a 32-bit process's modules, read module by module, with the files of the
// redirected System folder named by the folder they are in.
std::vector<std::string> PsapiPaths(HANDLE process) {
    std::vector<std::string> paths;
    std::vector<HMODULE> modules(1024);
    DWORD needed = 0;
    // LIST_MODULES_32BIT is needed because a 64-bit caller would otherwise not be given the 32-bit
    // modules of the process.
    if (!EnumProcessModulesEx(process, modules.data(), static_cast<DWORD>(modules.size() * sizeof(HMODULE)),
                              &needed, LIST_MODULES_32BIT)) {
        return paths;
    }
    modules.resize(std::min<size_t>(modules.size(), needed / sizeof(HMODULE)));
    char system[MAX_PATH];
    char wow64[MAX_PATH];
    // The buffer is filled while the constructor's arguments are evaluated, and the characters are
    // copied afterwards. The returned length excludes the terminating zero.
    const std::string systemDir(system, GetSystemDirectoryA(system, MAX_PATH));
    const std::string wow64Dir(wow64, GetSystemWow64DirectoryA(wow64, MAX_PATH));
    for (HMODULE module : modules) {
        char path[MAX_PATH];
        const DWORD n = GetModuleFileNameExA(process, module, path, MAX_PATH);
        if (n == 0) {
            continue;
        }
        std::string p(path, n);
        // Swaps the directory and keeps the rest. With a system directory of 19 characters,
        // "C:\Windows\system32\ntdll.dll" keeps "\ntdll.dll" and becomes
        // "C:\Windows\SysWOW64\ntdll.dll".
        if (SamePath(p.substr(0, systemDir.size() + 1), systemDir + "\\")) {
            p = wow64Dir + p.substr(systemDir.size());
        }
        paths.push_back(AsciiUpper(p));
    }
    // Sorted because the two sources need not list modules in the same order. A vector, unlike a
    // set, keeps duplicates, so a module listed twice on one side makes the comparison fail.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The 64-bit walk reads a 32-bit process's loader list in one pass: the same modules as psapi
// lists one by one, each named by its own file.
TEST_F(ModuleWalkSystemTest, The32BitLoaderListHoldsWhatPsapiLists) {
    char windows[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryA(windows, MAX_PATH), 0u);
    const std::string exe = std::string(windows) + "\\syswow64\\cmd.exe";
    Waiter waiter(exe);
    ASSERT_NE(waiter.Process(), nullptr) << exe;
    const std::string image = ImagePathOf(waiter.Process());
    char wow64Dir[MAX_PATH];
    const UINT wow64Length = GetSystemWow64DirectoryA(wow64Dir, MAX_PATH);
    ASSERT_GT(wow64Length, 0u);
    const std::string kernel32 = std::string(wow64Dir, wow64Length) + "\\kernel32.dll";

    // The process may still be loading: compare until both reads agree, within a bound.
    std::vector<std::string> walked;
    std::vector<std::string> listed;
    const DWORD deadline = GetTickCount() + 30000;
    for (;;) {
        WalkModules(platform, image, list);
        walked.clear();
        for (size_t i = 0; i < list.Count(); ++i) {
            walked.push_back(AsciiUpper(list.Record(i).Path));
        }
        std::sort(walked.begin(), walked.end());
        listed = PsapiPaths(waiter.Process());
        // The two reads happen one after the other, so a module loaded in between makes them
        // differ and calls for another round. Requiring kernel32 keeps an early, still partial
        // list from passing as agreement.
        if ((FindRecord(list, kernel32) && walked == listed) || GetTickCount() > deadline) {
            break;
        }
        Sleep(20);
    }
    EXPECT_NE(FindRecord(list, kernel32), nullptr);
    EXPECT_EQ(walked, listed);
    for (size_t i = 0; i < list.Count(); ++i) {
        // The name and the path are separate fields of a record; this checks that they still
        // belong to the same file.
        EXPECT_TRUE(SamePath(list.Record(i).ModuleName, FileNamePart(list.Record(i).Path))) << list.Record(i).Path;
    }
}
#endif

}  // namespace
}  // namespace talmod
