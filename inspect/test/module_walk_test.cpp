// The process lookup and the module walk over a scripted platform.
#include "inspect/module_walk.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"

namespace talmod {
namespace {

// Answers the platform calls from tables that a test fills in, and logs what was asked. The tests
// use the logs to check which processes and files were touched and in what order, not just the
// resulting list.
class FakePlatform : public InspectPlatform {
  public:
    bool processesOk = true;
    std::vector<ProcessInfo> processes;
    std::map<uint32_t, std::string> imagePaths;  // absent: the path cannot be read
    std::map<uint32_t, std::vector<ModuleInfo>> modules;
    std::map<uint32_t, SnapshotResult> snapshotResults;  // absent: Ok
    std::map<std::string, FileFacts> files;
    // Keyed by path and value name together; a missing pair reads as an empty string.
    std::map<std::pair<std::string, std::string>, std::string> versions;
    LocaleSettings locale;
    // Called before each version value and file search; a test throws or cancels from here.
    std::function<void(const std::string& path)> onVersion;
    std::function<void(const std::string& path)> onFindFile;

    // The logs grow across calls on the same object, so a test that makes two calls clears them in
    // between or checks both together.
    std::vector<uint32_t> imagePathAsked;
    std::vector<uint32_t> modulesAsked;
    std::vector<std::string> versionAsked;
    std::vector<std::string> findFileAsked;

    // An empty image adds no entry to imagePaths, which makes ImagePath fail for that process. The
    // order of calls is the snapshot order; the ids play no part in it.
    void AddProcess(uint32_t id,
                    const std::string& exeFile,
                    const std::string& image,
                    std::vector<ModuleInfo> mods = {}) {
        processes.push_back({id, exeFile});
        if (!image.empty()) {
            imagePaths[id] = image;
        }
        modules[id] = std::move(mods);
    }

    // The list is copied out even when the call reports failure, so tests of a failed snapshot
    // also empty the processes table.
    bool Processes(std::vector<ProcessInfo>& out) override {
        out = processes;
        return processesOk;
    }
    // The id is logged before the lookup, so failed requests count too. On failure the caller's
    // path is left as it was.
    bool ImagePath(uint32_t processId, std::string& path) override {
        imagePathAsked.push_back(processId);
        auto it = imagePaths.find(processId);
        if (it == imagePaths.end()) {
            return false;
        }
        path = it->second;
        return true;
    }
    // A scripted failure returns before out is touched. An id with no entry in the modules table
    // succeeds with an empty list.
    SnapshotResult Modules(uint32_t processId, std::vector<ModuleInfo>& out) override {
        modulesAsked.push_back(processId);
        auto result = snapshotResults.find(processId);
        if (result != snapshotResults.end() && result->second != SnapshotResult::Ok) {
            return result->second;
        }
        out = modules[processId];
        return SnapshotResult::Ok;
    }
    bool FindFile(const ModuleInfo& module, FileFacts& facts) override {
        // A wide path, where there is one, names the file; its key is the ANSI text of its ASCII
        // letters with "#" for the others (so that two wide paths that read alike in ANSI differ).
        const std::string path = module.widePath.empty() ? module.exePath : WideKey(module.widePath);
        // Logged before the hook runs, so a search that throws still shows up in the log.
        findFileAsked.push_back(path);
        if (onFindFile) {
            onFindFile(path);
        }
        auto it = files.find(path);
        if (it == files.end()) {
            return false;
        }
        facts = it->second;
        return true;
    }
    // The hook runs before the lookup and may throw, in which case no value is returned.
    std::string VersionValue(const std::string& path, const std::string& name) override {
        versionAsked.push_back(path);
        if (onVersion) {
            onVersion(path);
        }
        auto it = versions.find({path, name});
        return it == versions.end() ? std::string() : it->second;
    }
    // Goes through VersionValue three times, so one module makes three log entries and three hook
    // calls. If the hook throws on the first value, none of the three outputs is assigned.
    void ModuleVersions(const ModuleInfo& module,
                        std::string& fileVersion,
                        std::string& productName,
                        std::string& productVersion) override {
        const std::string path = module.widePath.empty() ? module.exePath : WideKey(module.widePath);
        fileVersion = VersionValue(path, "FileVersion");
        productName = VersionValue(path, "ProductName");
        productVersion = VersionValue(path, "ProductVersion");
    }
    const LocaleSettings& Locale() override { return locale; }
    // Relative paths resolve against C:\Work; short names and other forms by the table.
    std::map<std::string, std::string> fullPaths;
    // The table is tried first with the exact text. Otherwise a path with a colon in second place
    // is returned as it is, and anything else is put under C:\Work, so "app.exe" becomes
    // "C:\Work\app.exe". Slashes are not converted here.
    std::string FullPath(const std::string& path) override {
        fullPathAsked.push_back(path);
        auto it = fullPaths.find(path);
        if (it != fullPaths.end()) {
            return it->second;
        }
        return path.size() > 1 && path[1] == ':' ? path : "C:\\Work\\" + path;
    }
    // The 32-bit view on 64-bit Windows: C:\Windows\System32 is SysWOW64, but not its spool folder.
    bool redirected = false;
    std::string RedirectedPath(const std::string& path) override {
        const std::string system = "C:\\WINDOWS\\SYSTEM32\\";
        // The length check comes first: the bare folder, with nothing behind it, is left alone,
        // and both substr calls start within the string. The folder is matched without regard to
        // case, so "C:\windows\system32\notepad.exe" becomes "C:\Windows\SysWOW64\notepad.exe".
        if (!redirected || path.size() <= system.size() || !SamePath(path.substr(0, system.size()), system) ||
            SamePath(path.substr(system.size(), 6), "spool\\")) {
            return path;
        }
        return "C:\\Windows\\SysWOW64\\" + path.substr(system.size());
    }
    std::vector<std::string> fullPathAsked;

    // Turns a wide path into a plain lookup key without losing which letter was there: U+0436
    // becomes "#1078" and U+0449 becomes "#1097". The ANSI text would show "?" for both.
    static std::string WideKey(const std::wstring& wide) {
        std::string key;
        for (wchar_t c : wide) {
            if (c < 0x80) {
                key += static_cast<char>(c);
            } else {
                key += "#" + std::to_string(static_cast<unsigned>(c));
            }
        }
        return key;
    }
};

// With March5At0709 these settings give "07:09" and "5.3.2024", against "7:09 AM" and "3/5/2024"
// from the default settings.
LocaleSettings GermanLocale() {
    LocaleSettings l;
    l.shortDatePattern = "d.M.yyyy";
    l.dateSeparator = ".";
    l.timeSeparator = ":";
    l.leadingZeroHours = true;
    l.twelveHourClock = false;
    return l;
}

// Day and month differ and are single digits, as is the hour, so swapped fields or a wrong leading
// zero would change the text. The seconds are set but appear in no expected text.
CivilDateTime March5At0709() {
    CivilDateTime t;
    t.year = 2024;
    t.month = 3;
    t.day = 5;
    t.hour = 7;
    t.minute = 9;
    t.second = 42;
    return t;
}

std::vector<std::string> Keys(const ModuleList& list) {
    std::vector<std::string> keys;
    for (size_t i = 0; i < list.Count(); ++i) {
        keys.push_back(list.Key(i));
    }
    return keys;
}

// Sorted lists can hold equal keys, so the paths are needed to tell which module stands where.
std::vector<std::string> Paths(const ModuleList& list) {
    std::vector<std::string> paths;
    for (size_t i = 0; i < list.Count(); ++i) {
        paths.push_back(list.Record(i).Path);
    }
    return paths;
}

class ModuleWalkTest : public ::testing::Test {
  protected:
    // CancelRequested lives outside the fixture. Left true by one test, it would end the next walk
    // after its first record, so it is reset on both sides of a test.
    void SetUp() override { CancelRequested = false; }
    void TearDown() override { CancelRequested = false; }
    FakePlatform platform;
    ModuleList list;
};

const char kHost[] = "C:\\Tools\\Host.exe";

// The module order matters: the cancel test stops at a.dll and the error test fails at k.dll, and
// both expect the modules before it in the list. The last module's name differs from its file
// name, so a mix-up of name and path shows. Id 40 is the one the snapshot failures are scripted
// for.
void AddHost(FakePlatform& p, uint32_t id = 40) {
    p.AddProcess(
        id, "Host.exe", kHost,
        {{"Host.exe", kHost}, {"a.dll", "C:\\Tools\\a.dll"}, {"KERNEL32.dll", "C:\\windows\\k.dll"}});
}

TEST(SamePathTest, FoldsOnlyAsciiLetters) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // The rows pin a fold of a-z and A-Z alone. 0xFF and 0xDF differ just in the bit that
    // separates upper from lower case in ASCII, as do "`" and "@" or "{" and "[", so a comparison
    // that simply masks that bit would fail here.
    const Case cases[] = {
        {"C:\\Tools\\App.exe", "C:\\Tools\\App.exe", true},
        {"c:\\tools\\app.exe", "C:\\TOOLS\\APP.EXE", true},
        {"C:\\\xE4pfel\\a.exe", "C:\\\xE4pfel\\A.exe", true},   // the same non-ASCII letter
        {"C:\\\xE4pfel\\a.exe", "C:\\\xC4pfel\\a.exe", false},  // its other case does not match
        {"C:\\\xFF.exe", "C:\\\xDF.exe", false},                // no folding by bit 5 outside a-z
        {"@[`{", "@[@[", false},                                // nor of the neighbours of the letters
        {"C:/Tools/App.exe", "C:\\Tools\\App.exe", false},      // no slash folding
        {"C:\\PROGRA~1\\App.exe", "C:\\Program Files\\App.exe", false},
        {"C:\\Tools\\App.exe", "C:\\Tools\\App.exe ", false},
        {"", "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SamePath(c.a, c.b), c.same) << c.a << " / " << c.b;
        // Repeated with the arguments swapped, since callers may pass the paths in either order.
        EXPECT_EQ(SamePath(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
}

TEST_F(ModuleWalkTest, FindsAProcessByItsFullPath) {
    platform.AddProcess(1, "System", "");
    platform.AddProcess(10, "app.exe", "C:\\Other\\app.exe");
    platform.AddProcess(11, "APP.EXE", "C:\\Tools\\APP.EXE");
    platform.AddProcess(12, "noimage.exe", "");  // path cannot be read: szExeFile is all there is
    // The folder and the file name hold the two cases of one non-ASCII letter, so the later rows
    // can change one at a time and expect no match.
    platform.AddProcess(13, "\xE4pp.exe", "C:\\\xC4\\\xE4pp.exe");
    struct Case {
        const char* path;
        bool running;
    };
    // A bare name matches just where the process itself has no readable path: "noimage.exe" is
    // found as typed, while "app.exe" is not, because both processes of that name report a folder.
    const Case cases[] = {
        {"C:\\Tools\\APP.EXE", true},
        {"c:\\tools\\app.exe", true},
        {"C:\\Other\\app.exe", true},
        {"C:\\Elsewhere\\app.exe", false},  // the bare file name alone is no match
        {"app.exe", false},
        {"C:\\Tools\\other.exe", false},
        {"noimage.exe", true},
        {"C:\\Tools\\noimage.exe", false},
        {"C:\\\xC4\\\xE4pp.exe", true},
        {"C:\\\xE4\\\xE4pp.exe", false},
        {"C:\\\xC4\\\xC4pp.exe", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindRunningProcess(platform, c.path), c.running) << c.path;
    }
}

// Reading an image path is a separate request for each process, so the lookup compares file names
// first and stops at the first full match.
TEST_F(ModuleWalkTest, ResolvesPathsOnlyForMatchingFileNames) {
    platform.AddProcess(1, "System", "");
    platform.AddProcess(10, "app.exe", "C:\\Other\\app.exe");
    platform.AddProcess(14, "other.exe", "C:\\Tools\\other.exe");
    platform.AddProcess(11, "App.Exe", "C:\\Tools\\App.Exe");
    platform.AddProcess(15, "app.exe", "C:\\Tools\\app.exe");
    EXPECT_TRUE(FindRunningProcess(platform, "C:\\Tools\\app.exe"));
    // Process 10 has the right name but another folder, and 11 matches. Processes 1 and 14 are
    // skipped by name, and 15 is not reached.
    EXPECT_EQ(platform.imagePathAsked, (std::vector<uint32_t>{10, 11}));

    platform.imagePathAsked.clear();
    WalkModules(platform, "C:\\Tools\\app.exe", list);
    EXPECT_EQ(platform.imagePathAsked, (std::vector<uint32_t>{10, 11}));
    // The walk takes modules from the matched process alone, not from 10, which merely shares the
    // file name.
    EXPECT_EQ(platform.modulesAsked, (std::vector<uint32_t>{11}));
}

// Two processes run the same file. Id 31 comes first in the snapshot although 30 is lower, so the
// choice follows snapshot order and not the id.
TEST_F(ModuleWalkTest, WalksTheFirstOfTwoInstances) {
    platform.AddProcess(31, "Host.exe", kHost, {{"Host.exe", kHost}, {"first.dll", "C:\\Tools\\first.dll"}});
    platform.AddProcess(30, "Host.exe", kHost,
                        {{"Host.exe", kHost}, {"second.dll", "C:\\Tools\\second.dll"}});
    const WalkResult result = WalkModules(platform, kHost, list);
    EXPECT_FALSE(result.is16Bit);
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"Host.exe", "first.dll"}));
    EXPECT_EQ(platform.modulesAsked, (std::vector<uint32_t>{31}));
}

// is16Bit is set whenever no listed module has the program's own path, whatever the cause: no
// process, a failed snapshot, an empty module list or a path in another form. otherBitness is set
// besides it for one kind of snapshot failure.
TEST_F(ModuleWalkTest, SixteenBitIndicationAndEmptyWalks) {
    struct Case {
        const char* name;
        std::function<void(FakePlatform&)> setup;
        const char* path;
        size_t records;
        bool is16Bit;
        bool otherBitness;
    };
    const Case cases[] = {
        {"own path among the modules", [](FakePlatform& p) { AddHost(p); }, kHost, 3, false, false},
        {"typed in lower case", [](FakePlatform& p) { AddHost(p); }, "c:\\tools\\host.exe", 3, false, false},
        {"not running", [](FakePlatform& p) { AddHost(p); }, "C:\\Tools\\Gone.exe", 0, true, false},
        {"process found, own path in another form",
         [](FakePlatform& p) {
             // The fake has no full form for this short path, so the process matches as typed
             // while its module, listed under the long path, does not. The records are still
             // added: two entries and is16Bit true.
             p.AddProcess(40, "Host.exe", "C:\\PROGRA~1\\Host.exe",
                          {{"Host.exe", "C:\\Program Files\\Host.exe"}, {"a.dll", "C:\\a.dll"}});
         },
         "C:\\PROGRA~1\\Host.exe", 2, true, false},
        {"no process snapshot",
         [](FakePlatform& p) {
             AddHost(p);
             p.processesOk = false;
             // The fake hands out its list even on failure, so this makes the failed snapshot an
             // empty one as well.
             p.processes.clear();
         },
         kHost, 0, true, false},
        {"no module snapshot",
         [](FakePlatform& p) {
             AddHost(p);
             p.snapshotResults[40] = SnapshotResult::Failed;
         },
         kHost, 0, true, false},
        {"a process without modules", [](FakePlatform& p) { p.AddProcess(40, "Host.exe", kHost, {}); }, kHost,
         0, true, false},
        {"a 64-bit process seen from a 32-bit program",
         [](FakePlatform& p) {
             AddHost(p);
             // The two flags come together here, so a caller who wants to tell this case from a
             // plain failure has to look at otherBitness.
             p.snapshotResults[40] = SnapshotResult::OtherBitness;
         },
         kHost, 0, true, true},
    };
    for (const Case& c : cases) {
        FakePlatform p;
        c.setup(p);
        ModuleList l;
        // Whatever an earlier check left in the list goes first.
        auto stale = std::make_unique<ModuleRecord>();
        stale->ModuleName = "stale.dll";
        // Every case starts with this entry, so the cases that list nothing prove that the walk
        // clears the list even when it finds no process or gets no modules.
        l.Add("stale.dll", std::move(stale));
        const WalkResult result = WalkModules(p, c.path, l);
        EXPECT_EQ(l.Count(), c.records) << c.name;
        EXPECT_EQ(result.is16Bit, c.is16Bit) << c.name;
        EXPECT_EQ(result.otherBitness, c.otherBitness) << c.name;
        for (size_t i = 0; i < l.Count(); ++i) {
            EXPECT_NE(l.Key(i), "stale.dll") << c.name;
        }
    }
}

// Runs one process with a single module through two locales and checks that each platform value
// lands in its own field.
TEST_F(ModuleWalkTest, FillsEveryFieldOfARecord) {
    struct Case {
        LocaleSettings locale;
        const char* time;
        const char* date;
    };
    const Case cases[] = {
        {GermanLocale(), "07:09", "5.3.2024"},
        {LocaleSettings(), "7:09 AM", "3/5/2024"},
    };
    for (const Case& c : cases) {
        FakePlatform p;
        p.locale = c.locale;
        // The module name is spelt differently from the process name, so the expected "HOST.EXE"
        // can come only from the module snapshot.
        p.AddProcess(40, "Host.exe", kHost, {{"HOST.EXE", kHost}});
        p.versions[{kHost, "FileVersion"}] = "1.2.3.4";
        p.versions[{kHost, "ProductName"}] = "Host Suite";
        p.versions[{kHost, "ProductVersion"}] = "1.2";
        p.files[kHost] = FileFacts{123456, March5At0709()};
        ModuleList l;
        WalkModules(p, kHost, l);
        ASSERT_EQ(l.Count(), 1u);
        const ModuleRecord& r = l.Record(0);
        EXPECT_EQ(l.Key(0), "HOST.EXE");
        EXPECT_EQ(r.ModuleName, "HOST.EXE");
        EXPECT_EQ(r.Path, kHost);
        EXPECT_EQ(r.FileVersion, "1.2.3.4");
        EXPECT_EQ(r.ProductName, "Host Suite");
        EXPECT_EQ(r.ProductVersion, "1.2");
        EXPECT_EQ(r.Size, 123456);
        EXPECT_EQ(r.TimeText, c.time);
        EXPECT_EQ(r.DateText, c.date);
    }
}

// Gives every text field a value longer than its bound and expects the leading part. Lookups must
// still use the uncut path.
TEST_F(ModuleWalkTest, CutsEveryTextToItsBound) {
    const std::string longName = std::string(290, 'n') + ".dll";
    const std::string longPath = "C:\\" + std::string(250, 'd') + "\\" + std::string(6, 'f') + ".dll";  // 260
    ASSERT_GT(longPath.size(), 255u);
    platform.AddProcess(40, "Host.exe", kHost, {{"Host.exe", kHost}, {longName, longPath}});
    // The tables are keyed by the whole path, so the versions and the size are found only if the
    // walk asks before cutting.
    platform.versions[{longPath, "FileVersion"}] = std::string(30, 'v');
    platform.versions[{longPath, "ProductName"}] = std::string(50, 'p');
    platform.versions[{longPath, "ProductVersion"}] = std::string(30, 'w');
    platform.files[longPath] = FileFacts{7, March5At0709()};
    // The default clock is the twelve-hour one, so the time reads "7:09 vormittags" and is cut to
    // "7:09 vor". The doubled date pattern below gives "2024/03/05 2024" after the cut to 15.
    platform.locale.amDesignator = "vormittags";
    platform.locale.shortDatePattern = "yyyy/MM/dd yyyy/MM/dd";
    const std::string fullTime = FormatShortTime(platform.locale, March5At0709());
    const std::string fullDate = FormatShortDate(platform.locale, March5At0709());
    // Without these two checks a shorter format would pass the test with no cut made.
    ASSERT_GT(fullTime.size(), 8u);
    ASSERT_GT(fullDate.size(), 15u);

    WalkModules(platform, kHost, list);
    ASSERT_EQ(list.Count(), 2u);
    const ModuleRecord& r = list.Record(1);
    EXPECT_EQ(r.ModuleName, longName.substr(0, 255));
    // The key gets the same bound as the name, so two long names that differ only after 255
    // characters have equal keys.
    EXPECT_EQ(list.Key(1), longName.substr(0, 255));
    EXPECT_EQ(r.Path, longPath.substr(0, 255));
    EXPECT_EQ(r.FileVersion, std::string(20, 'v'));
    EXPECT_EQ(r.ProductName, std::string(40, 'p'));
    EXPECT_EQ(r.ProductVersion, std::string(20, 'w'));
    EXPECT_EQ(r.TimeText, fullTime.substr(0, 8));
    EXPECT_EQ(r.DateText, fullDate.substr(0, 15));
    // The file is looked up by its whole path, so a long path still finds its data.
    EXPECT_EQ(r.Size, 7);
    // Compared as sets, so neither the order of the searches nor repeated ones matter, just that
    // no cut path was asked for.
    EXPECT_EQ(std::set<std::string>(platform.findFileAsked.begin(), platform.findFileAsked.end()),
              (std::set<std::string>{kHost, longPath}));
}

// The record keeps the first 255 characters of the path. If the own-module match used that text
// against the full program path, it would fail here and is16Bit would be true.
TEST_F(ModuleWalkTest, ALongProgramPathStillMatchesItsOwnModule) {
    const std::string longPath = "C:\\" + std::string(250, 'd') + "\\Host.exe";
    ASSERT_GT(longPath.size(), 255u);
    platform.AddProcess(40, "Host.exe", longPath, {{"Host.exe", longPath}});
    const WalkResult result = WalkModules(platform, longPath, list);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_FALSE(result.is16Bit);
}

TEST_F(ModuleWalkTest, AFileNotFoundGetsSizeZeroAndTheMarker) {
    AddHost(platform);
    // Just the program's own file is known to the fake, so the other two modules take the branch
    // for a failed search.
    platform.files[kHost] = FileFacts{99, March5At0709()};
    WalkModules(platform, kHost, list);
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.Record(0).Size, 99);
    EXPECT_NE(list.Record(0).DateText, "???");
    // A missing file does not drop the module or end the walk; the marker fills both texts and
    // tells the entry from a real file of size 0.
    for (size_t i = 1; i < 3; ++i) {
        const ModuleRecord& r = list.Record(i);
        EXPECT_EQ(r.Size, 0) << r.Path;
        EXPECT_EQ(r.TimeText, "???") << r.Path;
        EXPECT_EQ(r.DateText, "???") << r.Path;
        EXPECT_EQ(r.FileVersion, "") << r.Path;
    }
}

TEST_F(ModuleWalkTest, CancelStopsAfterTheRecordJustAdded) {
    AddHost(platform);
    // The walk does not reset the flag on entry and looks at it after an add, so a flag set
    // beforehand still leaves one record.
    CancelRequested = true;
    WalkModules(platform, kHost, list);
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"Host.exe"}));

    // Set while the second module is being read: that record is still added.
    CancelRequested = false;
    platform.onFindFile = [](const std::string& path) {
        if (path == "C:\\Tools\\a.dll") {
            CancelRequested = true;
        }
    };
    // The list was not emptied by the test. "Host.exe" appears once because the walk clears the
    // list itself.
    WalkModules(platform, kHost, list);
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"Host.exe", "a.dll"}));
}

// Nothing calls SetSorted here, so "a.dll" and "A.DLL" stay in the order the snapshot gave them.
TEST_F(ModuleWalkTest, UnsortedListKeepsSnapshotOrderAndDuplicates) {
    platform.AddProcess(40, "Host.exe", kHost,
                        {{"Host.exe", kHost},
                         {"b.dll", "C:\\x\\b.dll"},
                         {"a.dll", "C:\\x\\a.dll"},
                         {"A.DLL", "C:\\y\\A.DLL"}});
    WalkModules(platform, kHost, list);
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"Host.exe", "b.dll", "a.dll", "A.DLL"}));
}

// Modules of one name from several folders are several files: every later walk lists each of
// them once, among equal names by path, and an unchanged process gives the same list every time.
TEST_F(ModuleWalkTest, SortedListKeepsEveryModuleOfOneName) {
    // The snapshot has a.dll from folder y before A.DLL from folder x, so the expected order
    // A.DLL, a.dll shows that ties go by path and not by arrival.
    platform.AddProcess(40, "Host.exe", kHost,
                        {{"Host.exe", kHost},
                         {"b.dll", "C:\\x\\b.dll"},
                         {"a.dll", "C:\\y\\a.dll"},
                         {"A.DLL", "C:\\x\\A.DLL"},
                         {"B.Dll", "C:\\z\\B.Dll"}});
    WalkModules(platform, kHost, list);  // the first check: unsorted, then the grid's fill sorts it
    list.SetSorted();
    const std::vector<std::string> keys = {"A.DLL", "a.dll", "b.dll", "B.Dll", "Host.exe"};
    const std::vector<std::string> paths = {"C:\\x\\A.DLL", "C:\\y\\a.dll", "C:\\x\\b.dll",
                                            "C:\\z\\B.Dll", kHost};
    EXPECT_EQ(Keys(list), keys);
    EXPECT_EQ(Paths(list), paths);
    for (int check = 2; check <= 3; ++check) {
        // The walk empties the list but leaves it sorted, so these records are inserted in place
        // with no second SetSorted. The own module now stands last, and is16Bit must not depend on
        // its position.
        const WalkResult result = WalkModules(platform, kHost, list);
        EXPECT_FALSE(result.is16Bit);
        EXPECT_TRUE(list.Sorted());
        EXPECT_EQ(Keys(list), keys) << "check " << check;
        EXPECT_EQ(Paths(list), paths) << "check " << check;
    }
}

// One file, whatever way its path is typed: the process lookup and the walk's own-module match
// compare identities (the system's full and long form, backslashes, ASCII letters in any case).
TEST_F(ModuleWalkTest, FindsTheProgramHoweverItsPathIsTyped) {
    // The running column serves three checks: whether the lookup finds the process, whether the
    // walk clears is16Bit, and whether it lists any modules.
    struct Case {
        const char* name;
        const char* typed;
        bool redirected;  // a 32-bit program on 64-bit Windows
        bool running;
    };
    // The fake's FullPath leaves forward slashes as they are and SamePath does not fold them, so
    // the rows with "/" match only if the code under test converts them itself.
    const Case cases[] = {
        {"as the system names it", "C:\\Program Files\\Tool\\App.exe", false, true},
        {"forward slashes", "C:/Program Files/Tool/App.exe", false, true},
        {"mixed slashes and case", "c:/program files\\TOOL/app.EXE", false, true},
        {"relative to the current directory", "Tool\\App.exe", false, true},
        {"relative with forward slashes", "Tool/App.exe", false, true},
        {"8.3 short name", "C:\\PROGRA~1\\Tool\\App.exe", false, true},
        {"8.3 short name of the file too", "C:\\PROGRA~1\\Tool\\APP~1.EXE", false, true},
        {"trailing blank", "C:\\Program Files\\Tool\\App.exe ", false, true},
        {"another folder", "C:\\Program Files\\Other\\App.exe", false, false},
        {"System32 in the 32-bit view", "C:\\windows\\system32\\notepad.exe", true, true},
        {"System32 with slashes in the 32-bit view", "c:/windows/system32/notepad.exe", true, true},
        {"SysWOW64 as it is", "C:\\Windows\\SysWOW64\\notepad.exe", true, true},
        {"System32 seen from a 64-bit program", "C:\\windows\\system32\\notepad.exe", false, false},
        {"an unredirected folder stays apart", "C:\\windows\\system32\\spool\\spooler.exe", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform p;
        p.redirected = c.redirected;
        // What GetFullPathName/GetLongPathName make of the forms a user types; relative paths
        // resolve against C:\Work, the fake's current directory.
        p.fullPaths["C:\\PROGRA~1\\Tool\\App.exe"] = "C:\\Program Files\\Tool\\App.exe";
        // The table matches the exact text, so each short or padded form needs its own entry.
        p.fullPaths["C:\\PROGRA~1\\Tool\\APP~1.EXE"] = "C:\\Program Files\\Tool\\App.exe";
        p.fullPaths["C:\\Program Files\\Tool\\App.exe "] = "C:\\Program Files\\Tool\\App.exe";
        p.fullPaths["c:\\program files\\TOOL\\app.EXE"] = "C:\\Program Files\\Tool\\App.exe";
        p.fullPaths["C:\\Work\\Tool\\App.exe"] = "C:\\Program Files\\Tool\\App.exe";
        p.fullPaths["Tool\\App.exe"] = "C:\\Program Files\\Tool\\App.exe";
        p.AddProcess(1, "System", "");
        p.AddProcess(20, "App.exe", "C:\\Program Files\\Tool\\App.exe",
                     {{"App.exe", "C:\\Program Files\\Tool\\App.exe"}, {"k.dll", "C:\\windows\\k.dll"}});
        // The image path says SysWOW64 while the module list says system32. In the 32-bit view
        // both must be redirected before comparing, or the process would be found and its own
        // module missed. Without redirection the typed System32 path does not match the image.
        p.AddProcess(21, "notepad.exe", "C:\\Windows\\SysWOW64\\notepad.exe",
                     {{"notepad.exe", "C:\\windows\\system32\\notepad.exe"}});
        // The spool folder is exempt from redirection, so the typed System32 path keeps its form
        // and must not match this SysWOW64 process.
        p.AddProcess(22, "spooler.exe", "C:\\Windows\\SysWOW64\\spool\\spooler.exe",
                     {{"spooler.exe", "C:\\Windows\\SysWOW64\\spool\\spooler.exe"}});
        EXPECT_EQ(FindRunningProcess(p, c.typed), c.running);
        ModuleList l;
        // The lookup and the walk are checked against the same column because they must agree on
        // which program is meant.
        const WalkResult result = WalkModules(p, c.typed, l);
        EXPECT_EQ(result.is16Bit, !c.running);
        EXPECT_EQ(l.Count() > 0, c.running);
    }
}

// The module's own file, by its wide path: two folders whose names the code page cannot spell
// read alike in ANSI ("C:\?\a.dll"), and a folder search for that text would take whatever it
// matches first.
TEST_F(ModuleWalkTest, SearchesEachModulesOwnFileByItsWidePath) {
    // Needed for the expected dates "5.3.2024" and "5.3.2001".
    platform.locale = GermanLocale();
    const std::wstring zhe = L"C:\\\u0436\\a.dll";
    const std::wstring shcha = L"C:\\\u0449\\a.dll";
    platform.AddProcess(40, "Host.exe", kHost,
                        {{"Host.exe", kHost, L"C:\\Tools\\Host.exe"},
                         {"a.dll", "C:\\?\\a.dll", zhe},
                         {"a.dll", "C:\\?\\a.dll", shcha},
                         {"b.dll", "C:\\?\\b.dll"}});  // no wide form: nothing can name the file
    CivilDateTime older = March5At0709();
    older.year = 2001;
    // The two files differ in size, year and version, so facts fetched for the wrong folder would
    // show in the record.
    platform.files[FakePlatform::WideKey(zhe)] = FileFacts{6072, March5At0709()};
    platform.files[FakePlatform::WideKey(shcha)] = FileFacts{12345, older};
    // This entry and the next are decoys under the ANSI text. A search by that text would succeed
    // and give size 999 instead of failing unnoticed.
    platform.files["C:\\?\\a.dll"] = FileFacts{999, older};  // what a wildcard search would find
    platform.files["C:\\?\\b.dll"] = FileFacts{999, older};
    platform.versions[{FakePlatform::WideKey(zhe), "FileVersion"}] = "6.0";
    platform.versions[{FakePlatform::WideKey(shcha), "FileVersion"}] = "12.0";
    // A decoy as well: with no wide path and a "?" in the ANSI one, b.dll must end with an empty
    // version and the not-found markers although the fake could answer.
    platform.versions[{"C:\\?\\b.dll", "FileVersion"}] = "9.9";
    // The first pass sorts a list filled in snapshot order, the second inserts into a sorted one;
    // both must give the same rows.
    for (int check = 1; check <= 2; ++check) {
        SCOPED_TRACE(check);
        WalkModules(platform, kHost, list);
        list.SetSorted();
        ASSERT_EQ(list.Count(), 4u);
        // U+0436 sorts before U+0449, so the file of 6072 bytes comes first. Then follow b.dll and
        // Host.exe.
        const ModuleRecord& first = list.Record(0);
        const ModuleRecord& second = list.Record(1);
        const ModuleRecord& b = list.Record(2);
        // The rows keep their ANSI text with its "?".
        EXPECT_EQ(first.Path, "C:\\?\\a.dll");
        EXPECT_EQ(second.Path, "C:\\?\\a.dll");
        // Ordered by path, and the wide form tells the equal ANSI texts apart.
        EXPECT_EQ(first.Size, 6072);
        EXPECT_EQ(first.FileVersion, "6.0");
        EXPECT_EQ(first.DateText, "5.3.2024");
        EXPECT_EQ(second.Size, 12345);
        EXPECT_EQ(second.FileVersion, "12.0");
        EXPECT_EQ(second.DateText, "5.3.2001");
        EXPECT_EQ(b.ModuleName, "b.dll");
        EXPECT_EQ(b.Size, 0);
        EXPECT_EQ(b.DateText, kNotFound);
        EXPECT_EQ(b.TimeText, kNotFound);
        EXPECT_EQ(b.FileVersion, "");
    }
    // The logs cover both passes. Checking them shows that the ANSI text with "?" was not even
    // tried, which the records alone would not prove.
    for (const std::string& asked : platform.findFileAsked) {
        EXPECT_FALSE(HasWildcards(asked)) << asked;
    }
    for (const std::string& asked : platform.versionAsked) {
        EXPECT_FALSE(HasWildcards(asked)) << asked;
    }
}

// An exception from the platform passes through WalkModules to the caller, and the list keeps what
// was complete by then.
TEST_F(ModuleWalkTest, ErrorsEndTheWalkAndKeepTheRecordsAdded) {
    struct Case {
        const char* name;
        bool inVersionLookup;
    };
    const Case cases[] = {{"version lookup", true}, {"file search", false}};
    for (const Case& c : cases) {
        FakePlatform p;
        AddHost(p);
        // Fails on the third module, whichever hook it is put in. A record is added after its
        // versions and file facts are read, so k.dll leaves no partial entry.
        auto fail = [](const std::string& path) {
            if (path == "C:\\windows\\k.dll") {
                throw ConversionError("'x' is not a valid date");
            }
        };
        if (c.inVersionLookup) {
            p.onVersion = fail;
        } else {
            p.onFindFile = fail;
        }
        ModuleList l;
        EXPECT_THROW(WalkModules(p, kHost, l), ConversionError) << c.name;
        EXPECT_EQ(Keys(l), (std::vector<std::string>{"Host.exe", "a.dll"})) << c.name;
    }
}

// The listing gives the full path where it can be read and the bare file name otherwise. Two
// instances of one program stay two entries, in contrast to the lookup, which stops at the first.
TEST_F(ModuleWalkTest, ListsFullPathsInSnapshotOrder) {
    platform.AddProcess(1, "System", "");
    platform.AddProcess(10, "app.exe", "C:\\Tools\\app.exe");
    platform.AddProcess(11, "app.exe", "C:\\Tools\\app.exe");
    platform.AddProcess(12, "svc.exe", "");
    platform.AddProcess(13, "b.exe", "C:\\B\\b.exe");
    EXPECT_EQ(ListRunningPrograms(platform),
              (std::vector<std::string>{"System", "C:\\Tools\\app.exe", "C:\\Tools\\app.exe", "svc.exe",
                                        "C:\\B\\b.exe"}));
    // A failed snapshot gives an empty list and no exception.
    platform.processesOk = false;
    platform.processes.clear();
    EXPECT_TRUE(ListRunningPrograms(platform).empty());
}

}  // namespace
}  // namespace talmod
