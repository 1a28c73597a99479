// The real program on one file named in many ways, on libraries of one name from two folders,
// and on libraries whose folder or file name the ANSI code page cannot spell. Every case checks
// that the program it names was started at most once.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/e2e_common.h"
#include "verdll_values.h"

namespace talmod::e2e {
namespace {

std::wstring Widen(const std::string& text) {
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return wide;
}

// As the ANSI forms of the system calls spell it: letters outside the code page become "?".
std::string Ansi(const std::wstring& text) {
    const int n =
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &ansi[0], n, nullptr, nullptr);
    return ansi;
}

std::string Utf8(const std::wstring& text) {
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &utf8[0], n, nullptr, nullptr);
    return utf8;
}

void RemoveTree(const std::wstring& dir) {
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((dir + L"\\*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") {
                continue;
            }
            const std::wstring path = dir + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(search, &data));
        FindClose(search);
    }
    RemoveDirectoryW(dir.c_str());
}

// A folder of the test's own on drive C: (which has 8.3 names under Wine), with a long name,
// removed with its contents at the end. Declare it before the Talmod object: the programs the
// test started end first.
class Folder {
  public:
    Folder() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        wchar_t longTemp[MAX_PATH];
        if (!GetLongPathNameW(temp, longTemp, MAX_PATH)) {
            lstrcpyW(longTemp, temp);
        }
        static int counter = 0;
        path_ = std::wstring(longTemp) + L"talmod identity " + std::to_wstring(GetCurrentProcessId()) + L" " +
                std::to_wstring(++counter);
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~Folder() { RemoveTree(path_); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

    // Creates the folders of a relative path; false when the file system cannot name one.
    bool MakeFolders(const std::wstring& relative) const {
        for (size_t at = relative.find(L'\\'); at != std::wstring::npos; at = relative.find(L'\\', at + 1)) {
            const std::wstring dir = *this / relative.substr(0, at);
            if (!CreateDirectoryW(dir.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
                return false;
            }
        }
        return true;
    }

  private:
    std::wstring path_;
};

::testing::AssertionResult CopyInto(const std::string& cmakePath, const std::wstring& to) {
    const std::wstring from = Widen(DosPath(cmakePath));
    if (CopyFileW(from.c_str(), to.c_str(), FALSE)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "cannot copy " << DosPath(cmakePath) << " to " << Utf8(to) << " (error "
                                         << GetLastError() << ")";
}

bool SetWriteTime(const std::wstring& file, WORD year, WORD month, WORD day, WORD hour, WORD minute) {
    SYSTEMTIME local{};
    local.wYear = year;
    local.wMonth = month;
    local.wDay = day;
    local.wHour = hour;
    local.wMinute = minute;
    FILETIME localTime;
    FILETIME utc;
    if (!SystemTimeToFileTime(&local, &localTime) || !LocalFileTimeToFileTime(&localTime, &utc)) {
        return false;
    }
    HANDLE h = CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool ok = SetFileTime(h, nullptr, nullptr, &utc) != FALSE;
    CloseHandle(h);
    return ok;
}

std::string FileSizeText(const std::wstring& file) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) {
        return "no file";
    }
    return std::to_string(data.nFileSizeLow);
}

// identity_host.exe in the folder given, with the list of libraries it is to load beside it.
::testing::AssertionResult MakeHost(const Folder& folder,
                                    const std::wstring& exe,
                                    const std::vector<std::wstring>& libraries,
                                    const char* hostExe = IDENTITY_HOST_EXE) {
    if (!folder.MakeFolders(exe)) {
        return ::testing::AssertionFailure() << "cannot make the folders of " << Utf8(exe);
    }
    ::testing::AssertionResult copied = CopyInto(hostExe, folder / exe);
    if (!copied) {
        return copied;
    }
    std::string list;
    for (const std::wstring& library : libraries) {
        list += Utf8(library) + "\r\n";
    }
    const std::wstring listFile = (folder / exe).substr(0, (folder / exe).size() - 4) + L".load";
    HANDLE h = CreateFileW(listFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    const bool ok = h != INVALID_HANDLE_VALUE &&
                    WriteFile(h, list.data(), static_cast<DWORD>(list.size()), &written, nullptr) &&
                    written == list.size();
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
    }
    return ok ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "cannot write " << Utf8(listFile);
}

std::string AsciiUpper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

std::string Slashed(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

std::vector<const std::vector<std::string>*> RowsNamed(const Rows& rows, const std::string& name) {
    std::vector<const std::vector<std::string>*> found;
    for (size_t i = 1; i < rows.size(); ++i) {
        if (lstrcmpiA(rows[i][kName].c_str(), name.c_str()) == 0) {
            found.push_back(&rows[i]);
        }
    }
    return found;
}

// The libraries' host and the libraries it loads, of this build's bitness and, in the 64-bit
// build, of the 32-bit one: talmod64 reads a 32-bit process's modules from its loader list.
struct HostKind {
    const char* name;
    const char* exe;
    const char* sampleDll;
    const char* verDll;
    bool ownBitness;  // the test can take the host's module snapshot itself
};

std::vector<HostKind> HostKinds() {
    std::vector<HostKind> kinds = {{"OwnBitness", IDENTITY_HOST_EXE, SAMPLE_DLL, VERDLL_DLL, true}};
#ifdef IDENTITY_HOST32_EXE
    kinds.push_back({"Host32", IDENTITY_HOST32_EXE, SAMPLE32_DLL, VERDLL32_DLL, false});
#endif
    return kinds;
}

class IdentityHosts : public ::testing::TestWithParam<HostKind> {};

// A check that ran to its end without a box.
#define EXPECT_CHECKED(end)                                                                          \
    do {                                                                                             \
        const auto& checkEnd = (end);                                                                \
        EXPECT_FALSE(checkEnd.box) << checkEnd.box->caption << ": " << checkEnd.box->text;           \
        EXPECT_TRUE(checkEnd.finished);                                                              \
    } while (0)

// Once the program runs, every way of typing its path finds it: nothing is started again, the
// grid is the same, and Text1 keeps what was typed.
TEST(Identity, EveryFormOfThePathNamesTheRunningProgram) {
    Folder folder;
    const std::wstring exe = L"Long Folder Name\\identity_host.exe";
    ASSERT_TRUE(MakeHost(folder, exe, {L"e2e_sample.dll"}));
    ASSERT_TRUE(CopyInto(SAMPLE_DLL, folder / L"Long Folder Name\\e2e_sample.dll"));
    const std::string program = Ansi(folder / exe);

    Talmod app;
    app.KillOnExit(program);
    ASSERT_TRUE(app.Start());
    EXPECT_CHECKED(app.Check(program));
    ASSERT_EQ(ProcessesWithPath(program).size(), 1u);
    const std::optional<std::string> first = app.CopyGrid();
    ASSERT_TRUE(first);
    const Rows rows = SplitRows(*first);
    ASSERT_NE(FindRow(rows, "identity_host.exe"), nullptr);
    EXPECT_EQ((*FindRow(rows, "identity_host.exe"))[kPath], program);
    ASSERT_NE(FindRow(rows, "e2e_sample.dll"), nullptr);
    EXPECT_EQ((*FindRow(rows, "e2e_sample.dll"))[kPath], Ansi(folder / L"Long Folder Name\\e2e_sample.dll"));

    char shortForm[MAX_PATH];
    const DWORD n = GetShortPathNameA(program.c_str(), shortForm, MAX_PATH);
    ASSERT_GT(n, 0u);
    ASSERT_LT(n, static_cast<DWORD>(MAX_PATH));
    const std::string shortPath(shortForm, n);
    ASSERT_NE(shortPath.find('~'), std::string::npos) << shortPath << ": no 8.3 name here";

    // The check made the program's folder the current directory.
    const std::vector<std::pair<const char*, std::string>> forms = {
        {"forward slashes", Slashed(program)},
        {"other letter case", AsciiUpper(program)},
        {"8.3 short name", shortPath},
        {"8.3 short name with forward slashes", Slashed(shortPath)},
        {"relative to the current directory", "identity_host.exe"},
        {"relative with a dot and a forward slash", "./identity_host.exe"},
        {"relative through the parent folder", "..\\Long Folder Name\\identity_host.exe"},
    };
    for (const auto& [name, typed] : forms) {
        SCOPED_TRACE(name);
        SCOPED_TRACE(typed);
        EXPECT_CHECKED(app.Check(typed));
        EXPECT_EQ(ProcessesWithPath(program).size(), 1u) << "started again";
        EXPECT_EQ(app.ProgramName(), typed);
        EXPECT_EQ(app.CopyGrid(), first);
    }
}

// A 32-bit program that types the System folder gets the SysWOW64 one: typed into the 32-bit
// edition, C:\windows\system32\notepad.exe is the 32-bit notepad that the shell starts.
TEST(Identity, System32NamesTheRunning32BitNotepadInThe32BitEdition) {
#ifdef _WIN64
    GTEST_SKIP() << "the 32-bit edition's view of the System folder";
#else
    char system[MAX_PATH];
    char wow64[MAX_PATH];
    const UINT systemLength = GetSystemDirectoryA(system, MAX_PATH);
    const UINT wow64Length = GetSystemWow64DirectoryA(wow64, MAX_PATH);
    if (wow64Length == 0) {
        GTEST_SKIP() << "not 64-bit Windows";
    }
    const std::string typed = std::string(system, systemLength) + "\\notepad.exe";
    const std::string real = std::string(wow64, wow64Length) + "\\notepad.exe";
    const std::wstring realWide = Widen(real);

    Talmod app;
    app.KillOnExit(real);
    TerminateProcessesWithPath(real);
    ASSERT_TRUE(app.Start());

    // Not running: the check starts it (the shell gives the 32-bit one) and lists it.
    const std::vector<std::string> forms = {typed, Slashed(typed), AsciiUpper(typed), typed};
    std::vector<DWORD> pids;
    for (const std::string& form : forms) {
        SCOPED_TRACE(form);
        EXPECT_CHECKED(app.Check(form));
        const std::vector<DWORD> now = ProcessesWithPath(real);
        ASSERT_EQ(now.size(), 1u) << "one notepad, started once";
        if (pids.empty()) {
            pids = now;
        }
        EXPECT_EQ(now, pids);
        const Rows rows = app.GridRows();
        const auto* row = FindRow(rows, "notepad.exe");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ((*row)[kSize], FileSizeText(realWide)) << "the 32-bit file's own size";
    }
#endif
}

// One file is one row: two libraries of one name from two folders are both listed in every
// check, the same way each time.
TEST_P(IdentityHosts, TwoLibrariesOfOneNameFromTwoFoldersStayInEveryCheck) {
    Folder folder;
    const std::wstring exe = L"two\\identity_host.exe";
    ASSERT_TRUE(MakeHost(folder, exe, {L"a\\winterop.dll", L"b\\winterop.dll"}, GetParam().exe));
    ASSERT_TRUE(folder.MakeFolders(L"two\\a\\x") && folder.MakeFolders(L"two\\b\\x"));
    ASSERT_TRUE(CopyInto(GetParam().sampleDll, folder / L"two\\a\\winterop.dll"));
    ASSERT_TRUE(CopyInto(GetParam().verDll, folder / L"two\\b\\winterop.dll"));
    const std::string program = Ansi(folder / exe);

    Talmod app;
    app.KillOnExit(program);
    ASSERT_TRUE(app.Start());
    std::optional<std::string> first;
    for (int check = 1; check <= 3; ++check) {
        SCOPED_TRACE("check " + std::to_string(check));
        EXPECT_CHECKED(app.Check(program));
        const std::vector<DWORD> pids = ProcessesWithPath(program);
        ASSERT_EQ(pids.size(), 1u);
        const std::optional<std::string> text = app.CopyGrid();
        ASSERT_TRUE(text);
        if (!first) {
            first = text;
        }
        EXPECT_EQ(*text, *first) << "an unchanged process, another text";

        const Rows rows = SplitRows(*text);
        const auto both = RowsNamed(rows, "winterop.dll");
        ASSERT_EQ(both.size(), 2u);
        EXPECT_EQ((*both[0])[kPath], Ansi(folder / L"two\\a\\winterop.dll"));
        EXPECT_EQ((*both[1])[kPath], Ansi(folder / L"two\\b\\winterop.dll"));
        EXPECT_EQ((*both[0])[kSize], FileSizeText(folder / L"two\\a\\winterop.dll"));
        EXPECT_EQ((*both[1])[kSize], FileSizeText(folder / L"two\\b\\winterop.dll"));
        EXPECT_EQ((*both[1])[kVersion], VERDLL_TWOTRANS_FILEVERSION);

        // Every module of the process's own snapshot, by name and path, exactly once (a snapshot
        // the test can take of a process of its own bitness only).
        if (GetParam().ownBitness) {
            const std::vector<ModuleInfo> snapshot = SnapshotModulesWhenSettled(pids[0]);
            std::map<std::pair<std::string, std::string>, int> listed;
            for (size_t i = 1; i < rows.size(); ++i) {
                ++listed[{AsciiUpper(rows[i][kName]), AsciiUpper(rows[i][kPath])}];
            }
            std::map<std::pair<std::string, std::string>, int> loaded;
            for (const ModuleInfo& m : snapshot) {
                ++loaded[{AsciiUpper(m.name), AsciiUpper(m.path)}];
            }
            EXPECT_EQ(listed, loaded);
        }
    }
}

// A library whose folder or file name has letters outside the ANSI code page, beside an ASCII
// sibling of the same length (which a search for the ANSI text, "?" being a wildcard, could take):
// its row shows its own file's size, date, time and Check, the same as a copy of it in a plain
// folder, and keeps the "?" of its ANSI text.
TEST_P(IdentityHosts, ALibraryWithANonAnsiNameShowsItsOwnFile) {
    Folder folder;
    struct Case {
        const wchar_t* library;  // loaded
        const wchar_t* sibling;  // not loaded: other size, other date
        const wchar_t* twin;     // loaded: a copy of the library, same date
        const char* rowName;
    };
    const Case cases[] = {
        {L"host\\\u0436\u0436\u0436\\x.dll", L"host\\aaa\\x.dll", L"host\\plain\\y.dll", "x.dll"},
        {L"host\\names\\\u0436\u0436\u0436.dll", L"host\\names\\aaa.dll", L"host\\plain\\z.dll", "???.dll"},
    };
    std::vector<std::wstring> libraries;
    for (const Case& c : cases) {
        for (const wchar_t* file : {c.library, c.sibling, c.twin}) {
            if (!folder.MakeFolders(file)) {
                GTEST_SKIP() << "the file system cannot hold a Cyrillic name here (error " << GetLastError() << ")";
            }
        }
        ASSERT_TRUE(CopyInto(GetParam().verDll, folder / c.library));
        ASSERT_TRUE(CopyInto(GetParam().verDll, folder / c.twin));
        ASSERT_TRUE(CopyInto(GetParam().sampleDll, folder / c.sibling));
        ASSERT_TRUE(SetWriteTime(folder / c.library, 2024, 3, 5, 10, 20));
        ASSERT_TRUE(SetWriteTime(folder / c.twin, 2024, 3, 5, 10, 20));
        ASSERT_TRUE(SetWriteTime(folder / c.sibling, 2001, 6, 7, 8, 10));
        ASSERT_NE(FileSizeText(folder / c.library), FileSizeText(folder / c.sibling));
        const std::wstring relative = c.library;
        const std::wstring twin = c.twin;
        libraries.push_back(relative.substr(5));  // beside the host, in host\.
        libraries.push_back(twin.substr(5));
    }
    const std::wstring exe = L"host\\identity_host.exe";
    ASSERT_TRUE(MakeHost(folder, exe, libraries, GetParam().exe));
    const std::string program = Ansi(folder / exe);

    Talmod app;
    app.KillOnExit(program);
    ASSERT_TRUE(app.Start());
    std::optional<std::string> first;
    for (int check = 1; check <= 2; ++check) {
        SCOPED_TRACE("check " + std::to_string(check));
        EXPECT_CHECKED(app.Check(program));
        ASSERT_EQ(ProcessesWithPath(program).size(), 1u);
        const std::optional<std::string> text = app.CopyGrid();
        ASSERT_TRUE(text);
        if (!first) {
            first = text;
        }
        EXPECT_EQ(*text, *first);
        const Rows rows = SplitRows(*text);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.rowName);
            const auto named = RowsNamed(rows, c.rowName);
            ASSERT_EQ(named.size(), 1u);
            const std::vector<std::string>& row = *named[0];
            const std::wstring twin = c.twin;
            const auto* twinRow = FindRow(rows, Ansi(twin.substr(twin.find_last_of(L'\\') + 1)));
            ASSERT_NE(twinRow, nullptr);
            EXPECT_EQ(row[kPath], Ansi(folder / c.library));
            EXPECT_NE(row[kPath].find('?'), std::string::npos);
            EXPECT_EQ(row[kSize], FileSizeText(folder / c.library));
            EXPECT_EQ(row[kVersion], VERDLL_TWOTRANS_FILEVERSION);
            EXPECT_EQ(row[kProduct], VERDLL_TWOTRANS_PRODUCTNAME);
            EXPECT_NE(row[kDate], "???");
            for (int column : {kSize, kDate, kTime, kCheck, kVersion, kProduct}) {
                EXPECT_EQ(row[column], (*twinRow)[column]) << "column " << column;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Identity, IdentityHosts, ::testing::ValuesIn(HostKinds()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace talmod::e2e
