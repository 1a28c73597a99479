// The two editions, driven from outside under Wine: talmod.exe (32-bit) and talmod64.exe, each
// checking a 32-bit and a 64-bit sample program. The 32-bit edition cannot read a 64-bit
// process and says so; the 64-bit edition lists both kinds, a 32-bit program by its own 32-bit
// modules, with the same values and checksums the 32-bit edition shows for it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/ids.h"
#include "tests/bitness/version_text.h"
#include "tests/e2e/e2e_common.h"
#include "verdll_values.h"

namespace talmod::e2e {
namespace {

// These paths are functions so that the case tables below can hold pointers to them and call them
// when a test runs.
std::string Talmod32() {
    return DosPath(TALMOD32_EXE);
}
std::string Talmod64() {
    return TalmodExe();
}
std::string Sample32() {
    return DosPath(SAMPLE32_EXE);
}
std::string Sample64() {
    return DosPath(SAMPLE64_EXE);
}

std::string FileNameOf(const std::string& path) {
    // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, so a bare name comes
    // back whole.
    return path.substr(path.find_last_of('\\') + 1);
}

std::string Lower(std::string s) {
    // Works in place on the by-value copy and takes a length, so an empty string is fine. Used
    // wherever file names are compared, as Windows ignores their case.
    CharLowerBuffA(s.data(), static_cast<DWORD>(s.size()));
    return s;
}

// TALMOD.INI with the LanguageCode given, written before the program starts.
void WriteLanguage(int languageCode) {
    DeleteFileA(IniPath().c_str());
    std::ofstream(IniPath(), std::ios::binary) << "[Init]\r\nLanguage=" << languageCode << "\r\n";
}

// deleteIni is off because the tests write the INI through WriteLanguage first and the edition has
// to find it.
Talmod::Options Edition(const std::string& exe) {
    Talmod::Options options;
    options.exe = exe;
    options.deleteIni = false;
    return options;
}

std::string StartCaption(int languageCode) {
    return languageCode == 1 ? "&Version's Check" : "Check &Version";
}

// The 32-bit build's files, which the whole run needs: named when missing.
class ThirtyTwoBitBuild : public ::testing::Environment {
  public:
    void SetUp() override {
        // A fatal failure in an environment's SetUp keeps googletest from running the tests, so a
        // missing file shows up once by name and not as a row of odd failures.
        for (const std::string& path :
             {Talmod32(), Sample32(), DosPath(QUIT32_EXE), DosPath(VERDLL32_DLL), Talmod64(), Sample64()})
            ASSERT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << "missing: " << path;
    }
};
// Registered during static initialisation, before main runs the tests. googletest takes ownership
// of the object, so nothing here deletes it.
const auto* const kThirtyTwoBitBuild = ::testing::AddGlobalTestEnvironment(new ThirtyTwoBitBuild);

// ---- The executables ---------------------------------------------------------------------------

// The machine field of the PE header, 0 when the file is no PE image.
WORD MachineOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // 64 bytes are the whole DOS header. Its last four, at 0x3C, hold the offset of the PE header;
    // memcpy reads them without alignment trouble.
    char dos[64] = {};
    if (!file.read(dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z')
        return 0;
    LONG peOffset = 0;
    std::memcpy(&peOffset, dos + 0x3C, sizeof peOffset);
    // Four bytes of signature and the two of the machine field that follows it. An offset beyond
    // the file makes the read fail and gives 0.
    char header[6] = {};
    if (!file.seekg(peOffset) || !file.read(header, sizeof header) || std::memcmp(header, "PE\0\0", 4) != 0)
        return 0;
    WORD machine = 0;
    std::memcpy(&machine, header + 4, sizeof machine);
    return machine;
}

struct EditionCase {
    const char* label;
    // Called inside the test, once per edition, to get the path.
    std::string (*exe)();
    WORD machine;
    const char* originalFilename;
    bool namedSixtyFourBit;
};

const EditionCase kEditions[] = {
    {"Talmod32", Talmod32, IMAGE_FILE_MACHINE_I386, "TALMOD.EXE", false},
    {"Talmod64", Talmod64, IMAGE_FILE_MACHINE_AMD64, "TALMOD64.EXE", true},
};

TEST(Editions, EachIsBuiltForItsBitnessAndItsVersionResourceSaysWhichItIs) {
    for (const EditionCase& c : kEditions) {
        SCOPED_TRACE(c.label);
        const std::string exe = c.exe();
        EXPECT_EQ(Lower(FileNameOf(exe)), Lower(c.originalFilename));
        EXPECT_EQ(MachineOf(exe), c.machine);
        EXPECT_EQ(Lower(bitness::VersionText(exe, "OriginalFilename")), Lower(c.originalFilename));
        const std::string description = bitness::VersionText(exe, "FileDescription");
        ASSERT_FALSE(description.empty());
        EXPECT_EQ(description.find("64-bit") != std::string::npos, c.namedSixtyFourBit) << description;
    }
    // One product in one version.
    for (const char* value : {"ProductName", "ProductVersion", "FileVersion"}) {
        SCOPED_TRACE(value);
        // Checked first, since two missing values would otherwise compare equal and pass.
        EXPECT_FALSE(bitness::VersionText(Talmod32(), value).empty());
        EXPECT_EQ(bitness::VersionText(Talmod32(), value), bitness::VersionText(Talmod64(), value));
    }
}

// The texts a user sees of an edition: the window, its controls and the about dialog.
std::map<std::string, std::string> TextsOf(const std::string& exe) {
    // Comes back empty when the program does not start and without "about" when no dialog appears;
    // the caller checks for that key before it reads others.
    std::map<std::string, std::string> texts;
    Talmod app(Edition(exe));
    if (!app.Start())
        return texts;
    texts["window"] = CaptionOf(app.Main());
    for (int id :
         {ids::kSearchFileButton, ids::kStartButton, ids::kPrintButton, ids::kInfoButton, ids::kLabel1})
        texts["control " + std::to_string(id)] = app.Caption(id);
    app.PressButton(ids::kInfoButton);
    HWND about = nullptr;
    // The loop stops at the first visible dialog of this very process, since other instances have
    // windows of the same class.
    WaitFor([&] {
        for (HWND w = FindWindowExA(nullptr, nullptr, "TVerInfo", nullptr); w && !about;
             w = FindWindowExA(nullptr, w, "TVerInfo", nullptr)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == app.Pid() && IsWindowVisible(w))
                about = w;
        }
        return about != nullptr;
    });
    if (about) {
        texts["about"] = CaptionOf(about);
        // Walks the direct children in Z order and keys each text by control id, so that the maps
        // of two editions can be compared as a whole.
        for (HWND child = GetWindow(about, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            texts["about " + std::to_string(GetDlgCtrlID(child))] = CaptionOf(child);
    }
    return texts;
}

class EditionTexts : public ::testing::TestWithParam<int> {};

TEST_P(EditionTexts, AreTheSameInBothEditions) {
    WriteLanguage(GetParam());
    const auto texts32 = TextsOf(Talmod32());
    // Written again so that both editions start from the same INI, whatever the first run left in
    // it.
    WriteLanguage(GetParam());
    const auto texts64 = TextsOf(Talmod64());
    // These two come before the at() and [] below: at() would throw on an empty map, and [] would
    // quietly add an empty text.
    ASSERT_TRUE(texts32.count("about")) << "no about dialog from talmod.exe";
    ASSERT_TRUE(texts64.count("about")) << "no about dialog from talmod64.exe";
    EXPECT_EQ(texts32.at("control " + std::to_string(ids::kStartButton)), StartCaption(GetParam()));
    // Only the window caption names the edition.
    const bool german = GetParam() == 1;
    // Copies, as the window caption is taken out of each before the rest is compared.
    auto rest32 = texts32;
    auto rest64 = texts64;
    EXPECT_EQ(rest32["window"], german ? "QMR - TALMOD - Programm V3.1" : "QMR - TALMOD - Program V3.1");
    EXPECT_EQ(rest64["window"], german ? "QMR - TALMOD64 - Programm V3.1" : "QMR - TALMOD64 - Program V3.1");
    rest32.erase("window");
    rest64.erase("window");
    // Compares keys as well as texts, so a control present in only one edition fails too.
    EXPECT_EQ(rest64, rest32);
}

INSTANTIATE_TEST_SUITE_P(Languages, EditionTexts, ::testing::Values(1, 2), [](const auto& info) {
    return info.param == 1 ? std::string("German") : std::string("English");
});

// ---- The sample programs -----------------------------------------------------------------------

// A module as the 32-bit sample reports it of itself.
struct Reported {
    // The order of the fields is that of the cells in a report line; Report() fills them by
    // position.
    std::string name, path, fileVersion, productName;
    unsigned long long size = 0;
    unsigned long volume = 0, indexHigh = 0, indexLow = 0;
};

// The file a path names, told apart by volume and file index.
bool SameFile(const std::string& path, const Reported& module) {
    // Access 0 asks for attributes only, and all sharing is allowed, so the open works while the
    // file is loaded as a module.
    HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(file, &info) != FALSE;
    CloseHandle(file);
    // A file index is unique only within its volume, hence all three numbers.
    return ok && info.dwVolumeSerialNumber == module.volume && info.nFileIndexHigh == module.indexHigh &&
           info.nFileIndexLow == module.indexLow;
}

// A sample started by the test, with its window up; ended when the object goes.
class RunningSample {
  public:
    // Nothing is thrown on failure: the window handle stays null, and each test has to assert Up()
    // before it goes on.
    explicit RunningSample(const std::string& exe, const std::string& load = "") : exe_(exe) {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The test's own process id in the name keeps test runs side by side from sharing a
        // report.
        report_ =
            std::string(temp) + "talmod_bitness_report_" + std::to_string(GetCurrentProcessId()) + ".txt";
        DeleteFileA(report_.c_str());
        // Quoted, so that a path with blanks arrives as one argument. The sample reads its options
        // in pairs of name and value.
        std::string cmd = "\"" + exe + "\" --report \"" + report_ + "\"";
        if (!load.empty())
            cmd += " --load \"" + load + "\"";
        STARTUPINFOA si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (!CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            return;
        // Only the process handle is needed later, for the wait below and for ending the sample.
        CloseHandle(pi.hThread);
        process_ = pi.hProcess;
        pid_ = pi.dwProcessId;
        WaitFor([&] {
            for (HWND w = FindWindowExA(nullptr, nullptr, "TalmodBitnessSample", nullptr); w && !window_;
                 w = FindWindowExA(nullptr, w, "TalmodBitnessSample", nullptr)) {
                DWORD owner = 0;
                GetWindowThreadProcessId(w, &owner);
                if (owner == pid_ && IsWindowVisible(w))
                    window_ = w;
            }
            // Also ends when the process has exited, as the sample does with code 2 if a library
            // fails to load; otherwise the wait would run to its limit for nothing.
            return window_ != nullptr || WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
        });
    }
    ~RunningSample() {
        // TerminateProcess returns before the process is gone. The wait makes sure that later
        // tests, which count processes by path, do not see it, and that nobody writes the report
        // once it is deleted.
        if (process_) {
            TerminateProcess(process_, 0);
            WaitForSingleObject(process_, 10000);
            CloseHandle(process_);
        }
        DeleteFileA(report_.c_str());
    }
    RunningSample(const RunningSample&) = delete;
    RunningSample& operator=(const RunningSample&) = delete;

    bool Up() const { return window_ != nullptr; }
    DWORD Pid() const { return pid_; }
    const std::string& Exe() const { return exe_; }

    // Its modules as it sees them itself, now.
    std::vector<Reported> Report() const {
        std::vector<Reported> modules;
        // With the old report gone, whatever is read below was written for this request.
        DeleteFileA(report_.c_str());
        DWORD_PTR written = 0;
        // The sample answers 1 only after the finished file has been moved into place, so it can
        // be read at once. The timeout keeps a hung sample from hanging the test.
        if (!SendMessageTimeoutA(window_, WM_APP, 0, 0, SMTO_NORMAL, 10000, &written) || written != 1)
            return modules;
        std::ifstream file(report_, std::ios::binary);
        std::string line;
        while (std::getline(file, line)) {
            // The lines end in CR LF and the file is read in binary, so getline leaves the CR,
            // which would stick to the last number.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::vector<std::string> f;
            std::stringstream cells(line);
            for (std::string cell; std::getline(cells, cell, '\t');)
                f.push_back(cell);
            // Empty cells in the middle count: a module without version texts, "a.dll, path,
            // empty, empty, 100, 1, 0, 7", still gives eight. A line of another length is skipped
            // before the conversions, which throw on text that is no number.
            if (f.size() != 8)
                continue;
            modules.push_back({f[0], f[1], f[2], f[3], std::stoull(f[4]), std::stoul(f[5]), std::stoul(f[6]),
                               std::stoul(f[7])});
        }
        return modules;
    }

  private:
    std::string exe_;
    std::string report_;
    // Owned: set only when the process was created, and closed in the destructor, which is why the
    // class cannot be copied.
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
    HWND window_ = nullptr;
};

// A check of a program that runs already; the grid's rows, or nothing when a box came up.
Rows CheckRunning(Talmod& app, const std::string& program) {
    // The expectations do not stop the test, so a failed check yields empty rows; callers assert
    // on the row count before they use them.
    const auto end = app.Check(program);
    EXPECT_FALSE(end.box) << end.box->caption << ": " << end.box->text;
    EXPECT_TRUE(end.finished);
    return end.finished && !end.box ? app.GridRows() : Rows{};
}

// An ASSERT in here leaves only this function, not the calling test; the failure is recorded all
// the same.
void ExpectFixtureLibraryRows(const Rows& rows, const std::string& sample) {
    const std::string dir = sample.substr(0, sample.find_last_of('\\'));
    const auto* own = FindRow(rows, FileNameOf(sample));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ((*own)[kPath], sample);
    // The sample loads both libraries by bare name, and the loader looks in the program's own
    // folder first, so their paths must start with the sample's folder.
    const auto* twotrans = FindRow(rows, "verdll_twotrans.dll");
    ASSERT_NE(twotrans, nullptr);
    EXPECT_EQ((*twotrans)[kPath], dir + "\\verdll_twotrans.dll");
    EXPECT_EQ((*twotrans)[kVersion], VERDLL_TWOTRANS_FILEVERSION);
    EXPECT_EQ((*twotrans)[kProduct], VERDLL_TWOTRANS_PRODUCTNAME);
    const auto* notrans = FindRow(rows, "verdll_notrans.dll");
    ASSERT_NE(notrans, nullptr);
    EXPECT_EQ((*notrans)[kPath], dir + "\\verdll_notrans.dll");
}

// ---- The 32-bit edition and a 64-bit program -----------------------------------------------------

struct BoxCase {
    int languageCode;
    const char* text;
    bool alreadyRunning;  // else the check starts it
};

class ThirtyTwoBitEdition : public ::testing::TestWithParam<BoxCase> {};

TEST_P(ThirtyTwoBitEdition, NamesTheSixtyFourBitEditionAndLeavesTheGridAsItWas) {
    const BoxCase& c = GetParam();
    // Started first, so that the check further down meets a running process and the grid has rows
    // to lose.
    RunningSample sample32(Sample32());
    ASSERT_TRUE(sample32.Up());
    // Leftovers of earlier runs would spoil the count of one at the end.
    TerminateProcessesWithPath(Sample64());
    std::unique_ptr<RunningSample> sample64;
    if (c.alreadyRunning) {
        sample64 = std::make_unique<RunningSample>(Sample64());
        ASSERT_TRUE(sample64->Up());
    }
    WriteLanguage(c.languageCode);
    Talmod app(Edition(Talmod32()));
    // In the case where the check starts the sample, no RunningSample owns it and it has to be
    // ended this way.
    app.KillOnExit(Sample64());
    ASSERT_TRUE(app.Start());

    // A grid with something in it, from a program this edition can read.
    const Rows before = CheckRunning(app, Sample32());
    // The headings count as a row. With them, the sample and the four libraries it loads already
    // make six, so more than four means real content.
    ASSERT_GT(before.size(), 4u);
    ExpectFixtureLibraryRows(before, Sample32());

    const auto end = app.Check(Sample64());
    ASSERT_TRUE(end.box) << "no box came up";
    EXPECT_EQ(end.box->caption, "Info");
    EXPECT_EQ(end.box->text, c.text);
    EXPECT_TRUE(end.box->Has(IDOK));
    EXPECT_FALSE(end.box->Has(IDCANCEL));
    // An information box carries an icon; its kind is the flags' business, tested on the command.
    HWND icon = nullptr;
    // The low bits of a static control's style hold its type and others may be set beside them, so
    // the type is masked out before the comparison.
    for (HWND child = GetWindow(end.box->hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (ClassOf(child) == "Static" && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            icon = child;
    EXPECT_NE(icon, nullptr) << "no icon in the box";
    // The box has to be answered first; the check goes on to its end only afterwards.
    ASSERT_TRUE(app.Answer(*end.box));
    const auto after = app.WaitCheckEnd();
    ASSERT_FALSE(after.box) << after.box->caption << ": " << after.box->text;
    ASSERT_TRUE(after.finished);

    EXPECT_EQ(app.GridRows(), before);
    EXPECT_EQ(app.Caption(ids::kStartButton), StartCaption(c.languageCode));
    EXPECT_TRUE(app.Enabled(ids::kSearchFileButton));
    // One in both cases: the test's own sample that the check did not start again, or the one the
    // check started.
    EXPECT_EQ(ProcessesWithPath(Sample64()).size(), 1u) << "started once, or not again";
}

INSTANTIATE_TEST_SUITE_P(
    Languages,
    ThirtyTwoBitEdition,
    ::testing::Values(
        BoxCase{1, "Dies ist eine 64Bit Applikation, bitte analysieren Sie das Programm mit TALMOD64.EXE!",
                true},
        BoxCase{2, "This is a 64bit application please use TALMOD64.EXE to analyze the program!", false}),
    [](const auto& info) {
        return std::string(info.param.languageCode == 1 ? "German" : "English") +
               (info.param.alreadyRunning ? "AlreadyRunning" : "StartedByTheCheck");
    });

// ---- The 64-bit edition ------------------------------------------------------------------------

TEST(SixtyFourBitEdition, ListsEveryModuleOfASixtyFourBitProgram) {
    RunningSample sample(Sample64());
    ASSERT_TRUE(sample.Up());
    // Called for the wait alone, its result is dropped: the list should have stopped growing
    // before the check reads it. The comparison below takes a new snapshot.
    SnapshotModulesWhenSettled(sample.Pid());
    WriteLanguage(1);
    Talmod app(Edition(Talmod64()));
    ASSERT_TRUE(app.Start());

    const Rows rows = CheckRunning(app, Sample64());
    ExpectRowsMatchModules(rows, SnapshotModules(sample.Pid()));
    ExpectFixtureLibraryRows(rows, Sample64());
    // The real system folder, not a 32-bit program's view of it.
    const auto* version = FindRow(rows, "version.dll");
    ASSERT_NE(version, nullptr);
    char system[MAX_PATH];
    // The returned length leaves out the terminating null, so it fits the string constructor as it
    // is.
    const UINT length = GetSystemDirectoryA(system, MAX_PATH);
    EXPECT_EQ(Lower((*version)[kPath]), Lower(std::string(system, length) + "\\version.dll"));
}

// Row for row the values and checksums the 32-bit edition shows for the same running process;
// only the paths of system libraries differ, each edition naming them by its own view.
void ExpectSameValuesAsTheThirtyTwoBitEdition(const Rows& rows64, const std::string& program) {
    // The program must still be running from the 64-bit check, or the 32-bit edition would start a
    // new process and the rows would come from two different ones.
    WriteLanguage(1);
    Talmod app32(Edition(Talmod32()));
    ASSERT_TRUE(app32.Start());
    const Rows rows32 = CheckRunning(app32, program);
    // Equal sizes here and full rows below have to be certain before anything is indexed.
    ASSERT_EQ(rows32.size(), rows64.size());
    for (size_t i = 0; i < rows32.size(); ++i) {
        ASSERT_EQ(rows32[i].size(), size_t{kColumns});
        ASSERT_EQ(rows64[i].size(), size_t{kColumns});
        // Every column but the path.
        for (int column : {kName, kProduct, kVersion, kSize, kDate, kTime, kCheck})
            EXPECT_EQ(rows64[i][column], rows32[i][column]) << "row " << i << " column " << column;
    }
}

// A 32-bit library copied into a folder of the system folder that is not redirected: a 32-bit
// program and a 64-bit one name the same file by the same path. Removed again at the end.
class UnredirectedLibrary {
  public:
    UnredirectedLibrary() {
        char system[MAX_PATH];
        const UINT length = GetSystemDirectoryA(system, MAX_PATH);
        path_ = std::string(system, length) + "\\spool\\talmod_bitness_spool.dll";
        // FALSE lets the copy replace a file left by an earlier run. A failure, such as missing
        // rights to the system folder, is kept for Copied().
        copied_ = CopyFileA(DosPath(VERDLL32_DLL).c_str(), path_.c_str(), FALSE) != FALSE;
    }
    ~UnredirectedLibrary() { DeleteFileA(path_.c_str()); }
    UnredirectedLibrary(const UnredirectedLibrary&) = delete;
    UnredirectedLibrary& operator=(const UnredirectedLibrary&) = delete;

    bool Copied() const { return copied_; }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    bool copied_ = false;
};

// The 32-bit program's own modules, compared with its own account of them.
TEST(SixtyFourBitEdition, ListsTheOwnModulesOfAThirtyTwoBitProgramWithTheirVersions) {
    // Declared before the sample and so destroyed after it: Windows does not delete a library that
    // a process still has loaded.
    UnredirectedLibrary spool;
    ASSERT_TRUE(spool.Copied()) << spool.Path();
    RunningSample sample(Sample32(), spool.Path());
    ASSERT_TRUE(sample.Up());
    WriteLanguage(1);
    // Outside the block, which closes the 64-bit edition before the 32-bit one is started further
    // down; the rows are needed after that.
    Rows rows64;
    {
        Talmod app(Edition(Talmod64()));
        ASSERT_TRUE(app.Start());
        rows64 = CheckRunning(app, Sample32());
    }
    ASSERT_GT(rows64.size(), 4u);
    ExpectFixtureLibraryRows(rows64, Sample32());

    const std::vector<Reported> reported = sample.Report();
    ASSERT_GT(reported.size(), 4u) << "the sample's own report";
    // With 30 modules reported the grid must have 31 rows. This catches modules listed in excess,
    // which the loop below, going by the report, would not notice.
    EXPECT_EQ(rows64.size(), reported.size() + 1) << "one row per 32-bit module plus the headings";
    for (const Reported& m : reported) {
        SCOPED_TRACE(m.path);
        const auto* row = FindRow(rows64, m.name);
        ASSERT_NE(row, nullptr) << "no row for " << m.name;
        // Compared by file and not by text, since the 32-bit sample may name a system library by
        // its redirected path while the 64-bit edition sees the real one.
        EXPECT_TRUE(SameFile((*row)[kPath], m)) << (*row)[kPath] << " is not the module's file";
        EXPECT_EQ((*row)[kSize], std::to_string(m.size));
        // An empty value means the module has no such version text; what the grid shows then is
        // not tested here.
        if (!m.fileVersion.empty()) {
            EXPECT_EQ((*row)[kVersion], m.fileVersion);
        }
        if (!m.productName.empty()) {
            EXPECT_EQ((*row)[kProduct], m.productName);
        }
        EXPECT_NE((*row)[kDate], "???");
    }
    const auto* spooled = FindRow(rows64, "talmod_bitness_spool.dll");
    ASSERT_NE(spooled, nullptr);
    EXPECT_EQ((*spooled)[kPath], spool.Path()) << "a folder that is not redirected keeps its name";
    EXPECT_EQ((*spooled)[kVersion], VERDLL_TWOTRANS_FILEVERSION);
    ExpectSameValuesAsTheThirtyTwoBitEdition(rows64, Sample32());
}

// The check starts the 32-bit program itself and waits for it as for any other.
TEST(SixtyFourBitEdition, StartsAThirtyTwoBitProgramAndListsItsModules) {
    const std::string program = Sample32();
    WriteLanguage(1);
    Talmod app(Edition(Talmod64()));
    app.KillOnExit(program);
    // Ends any running copy, so that the check has to start the program itself; the next line
    // makes sure of it.
    TerminateProcessesWithPath(program);
    ASSERT_TRUE(ProcessesWithPath(program).empty());
    ASSERT_TRUE(app.Start());
    const Rows rows64 = CheckRunning(app, program);
    ASSERT_EQ(ProcessesWithPath(program).size(), 1u) << "started once and left running";
    ASSERT_GT(rows64.size(), 4u);
    ExpectFixtureLibraryRows(rows64, program);
    // The first edition is still open here. The program it started therefore stays alive, and the
    // 32-bit edition reads the same process.
    ExpectSameValuesAsTheThirtyTwoBitEdition(rows64, program);
}

// ---- Either edition, a program that cannot be found --------------------------------------------

struct GoneCase {
    const char* label;
    std::string (*talmod)();
    // The path as the build gives it; the test turns it into a DOS path, which is also the form
    // the message quotes.
    const char* program;
};

class ProgramGone : public ::testing::TestWithParam<GoneCase> {};

TEST_P(ProgramGone, GetsTheEndedBoxFromEitherEdition) {
    const std::string program = DosPath(GetParam().program);
    WriteLanguage(2);
    Talmod app(Edition(GetParam().talmod()));
    app.KillOnExit(program);
    ASSERT_TRUE(app.Start());
    const auto end = app.Check(program);
    ASSERT_TRUE(end.box) << "no box came up";
    EXPECT_EQ(end.box->caption, "Info");
    // The exact English text, as the INI says 2. Both editions owe the same one, so the 32-bit
    // edition must not show its 64-bit notice for a 64-bit program that has already ended.
    EXPECT_EQ(end.box->text, "The program '" + program + "' ended before its modules could be read (exit code 0).");
    ASSERT_TRUE(app.Answer(*end.box));
    const auto after = app.WaitCheckEnd();
    ASSERT_FALSE(after.box) << after.box->caption;
    EXPECT_TRUE(after.finished);
}

// Each edition with a program of each bitness, four pairs in all; the labels become the test
// names, so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(Editions,
                         ProgramGone,
                         ::testing::Values(GoneCase{"Talmod32Quit32", Talmod32, QUIT32_EXE},
                                           GoneCase{"Talmod32Quit64", Talmod32, QUIT64_EXE},
                                           GoneCase{"Talmod64Quit32", Talmod64, QUIT32_EXE},
                                           GoneCase{"Talmod64Quit64", Talmod64, QUIT64_EXE}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace talmod::e2e
