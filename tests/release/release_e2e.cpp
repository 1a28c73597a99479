// The executables of the release archive as a user gets them: their version resources, a
// Downloads folder with planted DLLs beside them, and (run by fresh_prefix_test.sh) a check of a
// sample program from the unpacked archive in a fresh Wine prefix.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/ids.h"
#include "base/version.h"
#include "tests/bitness/version_text.h"
#include "tests/driver/driver.h"
#include "tests/e2e/e2e_common.h"

namespace talmod::e2e {
namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The unpacked archive (RELEASE_UNPACKED_DIR), in Windows form.
std::string Unpacked() {
    return DosPath(Env("RELEASE_UNPACKED_DIR"));
}

bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

struct Edition {
    const char* file;         // also the test's name
    const char* editionWord;  // what FileDescription names
    bool console;
};

void PrintTo(const Edition& e, std::ostream* out) {
    *out << e.file;
}

const Edition kEditions[] = {
    {"TALMOD.EXE", "32-bit", false},
    {"TALMOD64.EXE", "64-bit", false},
    {"TALMODC.EXE", "console", true},
    {"TALMODC64.EXE", "console", true},
};

// The editions this build ships: the console ones only where the build has them.
std::vector<Edition> ShippedEditions() {
    const bool console = Env("RELEASE_CONSOLE") == "1";
    std::vector<Edition> editions;
    for (const Edition& e : kEditions)
        if (!e.console || console)
            editions.push_back(e);
    return editions;
}

std::vector<Edition> WindowEditions() {
    std::vector<Edition> editions;
    for (const Edition& e : kEditions)
        if (!e.console)
            editions.push_back(e);
    return editions;
}

// ---- Version resources ---------------------------------------------------------------------

TEST(ReleaseVersionResources, NameProductEditionVersionAndOriginalFileName) {
    ASSERT_FALSE(Env("RELEASE_UNPACKED_DIR").empty());
    for (const Edition& e : ShippedEditions()) {
        SCOPED_TRACE(e.file);
        const std::string exe = Unpacked() + "\\" + e.file;
        ASSERT_TRUE(FileExists(exe));
        EXPECT_EQ(bitness::VersionText(exe, "ProductName"), "QMR - TALMOD");
        EXPECT_EQ(bitness::VersionText(exe, "ProductVersion"), TALMOD_VERSION_TEXT);
        EXPECT_EQ(bitness::VersionText(exe, "FileVersion"), TALMOD_VERSION_TEXT);
        EXPECT_EQ(lstrcmpiA(bitness::VersionText(exe, "OriginalFilename").c_str(), e.file), 0)
            << bitness::VersionText(exe, "OriginalFilename");
        const std::string description = bitness::VersionText(exe, "FileDescription");
        EXPECT_NE(description.find(e.editionWord), std::string::npos) << description;
        // The 64-bit console edition names both.
        if (std::string(e.file).find("64") != std::string::npos) {
            EXPECT_NE(description.find("64-bit"), std::string::npos) << description;
        }

        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(exe.c_str(), &ignored);
        ASSERT_GT(size, 0u);
        std::vector<char> data(size);
        ASSERT_TRUE(GetFileVersionInfoA(exe.c_str(), 0, size, data.data()));
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
        ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
        const DWORD expected = (TALMOD_VERSION_MAJOR << 16) | TALMOD_VERSION_MINOR;
        EXPECT_EQ(fixed->dwFileVersionMS, expected);
        EXPECT_EQ(fixed->dwProductVersionMS, expected);
        EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    }
}

// ---- Planted DLLs --------------------------------------------------------------------------

// The system DLLs that are no KnownDLLs, under the names the program would ask for.
const char* const kPlantedNames[] = {"version.dll", "winspool.drv", "comctl32.dll"};

// Wine's own user32.dll imports version.dll, and Wine resolves the imports of its system DLLs
// by the program's search order, before any code of the program runs. On Windows user32.dll is
// a KnownDLL whose imports come from the system folder. This one marker is Wine's, not ours.
const char kWinesOwnMarker[] = "version.dll.static";

class PlantedFolder {
  public:
    PlantedFolder() {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        dir_ = std::string(temp) + "talmod-planted-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(dir_.c_str(), nullptr);
    }
    ~PlantedFolder() {
        for (const std::string& f : Files())
            DeleteFileA((dir_ + "\\" + f).c_str());
        RemoveDirectoryA(dir_.c_str());
    }
    const std::string& Dir() const { return dir_; }
    bool Copy(const std::string& from, const std::string& name) const {
        return CopyFileA(from.c_str(), (dir_ + "\\" + name).c_str(), FALSE) != FALSE;
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE find = FindFirstFileA((dir_ + "\\*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE)
            return names;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                names.push_back(found.cFileName);
        } while (FindNextFileA(find, &found));
        FindClose(find);
        return names;
    }
    std::set<std::string> Markers() const {
        std::set<std::string> markers;
        for (const std::string& f : Files()) {
            const size_t dot = f.rfind('.');
            const std::string kind = dot == std::string::npos ? "" : f.substr(dot);
            if (kind == ".static" || kind == ".dynamic")
                markers.insert(f);
        }
        return markers;
    }
    void ClearMarkers() const {
        for (const std::string& f : Markers())
            DeleteFileA((dir_ + "\\" + f).c_str());
    }

  private:
    std::string dir_;
};

int RunAndWait(const std::string& commandLine) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string command = commandLine;
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    DWORD code = 259;
    if (WaitForSingleObject(pi.hProcess, static_cast<DWORD>(kTimeout.count())) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    else
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}

// The main window handles messages again: the command posted before it has returned.
bool Responsive(HWND window) {
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, static_cast<UINT>(kTimeout.count()),
                               &ignored) != 0;
}

HWND WaitForWindowOfClass(DWORD pid, const char* cls) {
    HWND found = nullptr;
    WaitFor([&] {
        for (HWND w = FindWindowExA(nullptr, nullptr, cls, nullptr); w;
             w = FindWindowExA(nullptr, w, cls, nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == pid && IsWindowVisible(w)) {
                found = w;
                return true;
            }
        }
        return false;
    });
    return found;
}

class PlantedDlls : public ::testing::TestWithParam<Edition> {};

TEST_P(PlantedDlls, NoneIsLoadedByAStartACheckAPrintTheOpenDialogOrTheAboutDialog) {
    ASSERT_FALSE(Env("RELEASE_UNPACKED_DIR").empty());
    ASSERT_FALSE(Env("PLANTED_DLL").empty());
    ASSERT_FALSE(Env("NAIVE_LOADER").empty());
    // Wine prefers its own builtin DLLs; the test's environment (WINEDLLOVERRIDES, which Wine
    // reads when a process starts) makes it look for native ones first, in the order Windows
    // searches, so that a planted file is found where Windows would find it.
    ASSERT_NE(Env("WINEDLLOVERRIDES").find("version=n"), std::string::npos);
    const Edition& e = GetParam();
    PlantedFolder folder;
    ASSERT_TRUE(folder.Copy(Unpacked() + "\\" + e.file, e.file));
    ASSERT_TRUE(folder.Copy(DosPath(Env("NAIVE_LOADER")), "naive_loader.exe"));
    for (const char* name : kPlantedNames)
        ASSERT_TRUE(folder.Copy(DosPath(Env("PLANTED_DLL")), name)) << name;

    // The fixture works: a program that loads version.dll by its bare name gets the planted one.
    ASSERT_EQ(RunAndWait("\"" + folder.Dir() + "\\naive_loader.exe\" version.dll"), 0);
    ASSERT_EQ(folder.Markers(), std::set<std::string>{"version.dll.dynamic"});
    folder.ClearMarkers();

    Talmod::Options options;
    options.exe = folder.Dir() + "\\" + e.file;
    Talmod app(options);
    ASSERT_TRUE(app.Start());

    const auto end = app.Check(Sample("gui_sample.exe"));
    ASSERT_TRUE(end.finished) << (end.box ? end.box->text : "no end");
    const Rows rows = app.GridRows();
    // The version values come from the system's version.dll, not from the planted stand-in.
    ExpectSampleLibraryRow(rows);

    // The print goes through the spooler either way; the machine's one test printer may be
    // away for a moment while another test run takes it, which shows as the printer error.
    ASSERT_TRUE(app.PressButton(ids::kPrintButton));
    ASSERT_TRUE(Responsive(app.Main()));
    for (const Box& box : app.Boxes()) {
        EXPECT_EQ(box.text, "There is no default printer currently selected.") << "the print failed";
        ASSERT_TRUE(app.Answer(box));
    }

    ASSERT_TRUE(app.PressButton(ids::kSearchFileButton));
    const auto dialog = app.WaitBox();
    ASSERT_TRUE(dialog) << "no open dialog";
    ASSERT_TRUE(app.Answer(*dialog, IDCANCEL));

    ASSERT_TRUE(app.PressButton(ids::kInfoButton));
    HWND about = WaitForWindowOfClass(app.Pid(), "TVerInfo");
    ASSERT_NE(about, nullptr);
    PostMessageA(about, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return app.MainEnabled(); }));
    ASSERT_TRUE(app.Close());

    std::set<std::string> markers = folder.Markers();
    markers.erase(kWinesOwnMarker);
    EXPECT_TRUE(markers.empty()) << "loaded from the program's folder: " << *markers.begin();
}

INSTANTIATE_TEST_SUITE_P(
    Editions,
    PlantedDlls,
    ::testing::ValuesIn(WindowEditions()),
    [](const ::testing::TestParamInfo<Edition>& info) {
        return std::string(info.param.file).substr(0, std::string(info.param.file).find('.'));
    });

// ---- From the unpacked archive, in a fresh prefix ------------------------------------------

// Run by fresh_prefix_test.sh with the folders it unpacked the archive into (separated by ';')
// and the sample program it installed beside them. SampleAlone is its picture of what the sample
// and Wine's start of a program write by themselves: the sample started, shown and closed.
TEST(FreshPrefix, SampleAlone) {
    ASSERT_FALSE(Env("E2E_FIXTURE_DIR").empty()) << "E2E_FIXTURE_DIR is not set";
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(StartProgram(Sample("gui_sample.exe"), pi));
    HWND window = SampleWindow(pi.dwProcessId);
    EXPECT_NE(window, nullptr);
    if (window)
        PostMessageA(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, static_cast<DWORD>(kTimeout.count())) != WAIT_OBJECT_0) {
        TerminateProcess(pi.hProcess, 1);
        ADD_FAILURE() << "the sample did not close";
    }
    CloseHandle(pi.hProcess);
}

TEST(FreshPrefix, EachWindowEditionChecksTheSampleFromEachFolder) {
    const std::string folders = Env("RELEASE_INSTALL_DIRS");
    ASSERT_FALSE(folders.empty()) << "RELEASE_INSTALL_DIRS is not set";
    ASSERT_FALSE(Env("E2E_FIXTURE_DIR").empty()) << "E2E_FIXTURE_DIR is not set";
    std::vector<std::string> dirs;
    for (size_t start = 0; start <= folders.size();) {
        const size_t end = std::min(folders.find(';', start), folders.size());
        if (end > start)
            dirs.push_back(folders.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_EQ(dirs.size(), 2u);
    for (const std::string& dir : dirs) {
        for (const Edition& e : WindowEditions()) {
            SCOPED_TRACE(dir + "\\" + e.file);
            Talmod::Options options;
            options.exe = dir + "\\" + e.file;
            ASSERT_TRUE(FileExists(options.exe));
            Talmod app(options);
            ASSERT_TRUE(app.Start());
            const auto end = app.Check(Sample("gui_sample.exe"));
            ASSERT_TRUE(end.finished) << (end.box ? end.box->text : "no end");
            const Rows rows = app.GridRows();
            const auto* sample = FindRow(rows, "gui_sample.exe");
            ASSERT_NE(sample, nullptr);
            EXPECT_EQ((*sample)[kPath], Sample("gui_sample.exe"));
            ExpectSampleLibraryRow(rows);
            EXPECT_TRUE(app.Close());
        }
    }
}

}  // namespace
}  // namespace talmod::e2e
