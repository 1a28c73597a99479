#include <windows.h>
// tlhelp32.h needs the types of windows.h.
#include <tlhelp32.h>
#ifdef _WIN64
#include <psapi.h>
#endif

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/scoped_handle_win.h"
#include "inspect/module_walk.h"
#include "inspect/version_lookup.h"

namespace talmod {

namespace {

// The record's fixed-size text fields need not be NUL-terminated at their very end.
std::string FieldText(const char* field, size_t capacity) {
    return std::string(field, strnlen(field, capacity));
}

std::wstring FieldText(const wchar_t* field, size_t capacity) {
    return std::wstring(field, wcsnlen(field, capacity));
}

// The ANSI text of a wide one as the ANSI forms of the Toolhelp and psapi calls give it: letters
// outside the code page become "?".
std::string ToAnsi(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int length = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    if (length <= 0) {
        return {};
    }
    std::string ansi(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &ansi[0], length, nullptr,
                        nullptr);
    return ansi;
}

std::wstring ToWide(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

// Whether the ANSI path names the same file as the wide one, letter for letter.
bool AnsiSpells(const std::string& ansi, const std::wstring& wide) {
    return wide.empty() || ToWide(ansi) == wide;
}

inline int CompareFolded(const char* a, const char* b, int n) {
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a, n, b, n);
}

inline int CompareFolded(const wchar_t* a, const wchar_t* b, int n) {
    return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a, n, b, n);
}

inline UINT SystemFolder(char* buffer, UINT size) {
    return GetSystemDirectoryA(buffer, size);
}

inline UINT SystemFolder(wchar_t* buffer, UINT size) {
    return GetSystemDirectoryW(buffer, size);
}

inline UINT Wow64Folder(char* buffer, UINT size) {
    return GetSystemWow64DirectoryA(buffer, size);
}

inline UINT Wow64Folder(wchar_t* buffer, UINT size) {
    return GetSystemWow64DirectoryW(buffer, size);
}

template <typename Char>
bool StartsWithFolder(const std::basic_string<Char>& path, const std::basic_string<Char>& folder) {
    return path.size() > folder.size() && path[folder.size()] == Char('\\') &&
           CompareFolded(path.data(), folder.data(), static_cast<int>(folder.size())) == CSTR_EQUAL;
}

// A 32-bit process names the files of the SysWOW64 folder by its own, redirected view of the
// System folder (C:\Windows\System32\version.dll); that name, seen from a 64-bit program or
// typed by a user, is the 64-bit file, whose size, date and version are not those of the module.
// The folders Windows leaves unredirected keep their name.
template <typename Char>
std::basic_string<Char> Wow64Form(const std::basic_string<Char>& path) {
    Char system[MAX_PATH];
    Char wow64[MAX_PATH];
    const UINT systemLength = SystemFolder(system, MAX_PATH);
    const UINT wow64Length = Wow64Folder(wow64, MAX_PATH);
    if (systemLength == 0 || systemLength >= MAX_PATH || wow64Length == 0 || wow64Length >= MAX_PATH) {
        return path;
    }
    const std::basic_string<Char> systemDir(system, systemLength);
    if (!StartsWithFolder(path, systemDir)) {
        return path;
    }
    for (const char* exempt : {"catroot", "catroot2", "driverstore", "drivers\\etc", "logfiles", "spool"}) {
        std::basic_string<Char> folder = systemDir;
        folder += Char('\\');
        for (const char* c = exempt; *c; ++c) {
            folder += static_cast<Char>(*c);
        }
        if (StartsWithFolder(path, folder)) {
            return path;
        }
    }
    return std::basic_string<Char>(wow64, wow64Length) + path.substr(systemDir.size());
}

// Whether this program is a 32-bit one on 64-bit Windows, which redirects its System folder.
bool SelfRedirected() {
#ifdef _WIN64
    return false;
#else
    static const bool redirected = [] {
        BOOL wow64 = FALSE;
        return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
    }();
    return redirected;
#endif
}

#ifdef _WIN64
constexpr DWORD kModuleFlags = TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32;
#else
constexpr DWORD kModuleFlags = TH32CS_SNAPMODULE;
#endif

// ERROR_BAD_LENGTH means the module list changed while the snapshot was taken (a process that is
// still loading); a new attempt usually succeeds.
HANDLE ModuleSnapshot(uint32_t processId) {
    // Id 0 would give a snapshot of our own process: the idle process that heads Windows'
    // process list must not take TALMOD's path and modules.
    if (processId == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE snapshot = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 8; ++attempt) {
        snapshot = CreateToolhelp32Snapshot(kModuleFlags, processId);
        if (snapshot != INVALID_HANDLE_VALUE || GetLastError() != ERROR_BAD_LENGTH) {
            break;
        }
    }
    return snapshot;
}

bool FirstModulePath(uint32_t processId, std::string& path) {
    ScopedHandle snapshot(ModuleSnapshot(processId));
    if (!snapshot.Valid()) {
        return false;
    }
    MODULEENTRY32 entry;
    std::memset(&entry, 0, sizeof entry);
    entry.dwSize = sizeof entry;
    if (!Module32First(snapshot.Get(), &entry)) {
        return false;
    }
    path = FieldText(entry.szExePath, sizeof entry.szExePath);
    return !path.empty();
}

// A 32-bit program cannot read the modules of a 64-bit process: Windows fails the snapshot with
// ERROR_PARTIAL_COPY, Wine with ERROR_NOACCESS. Tell that case apart from a process that is gone.
bool IsOtherBitness(uint32_t processId) {
#ifdef _WIN64
    (void)processId;
    return false;
#else
    BOOL selfWow64 = FALSE;
    if (!IsWow64Process(GetCurrentProcess(), &selfWow64) || !selfWow64) {
        return false;  // a 32-bit system: every process is one of ours
    }
    ScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process.Valid()) {
        return false;
    }
    BOOL targetWow64 = TRUE;
    return IsWow64Process(process.Get(), &targetWow64) && !targetWow64;
#endif
}

#ifdef _WIN64
bool IsWow64Target(uint32_t processId) {
    ScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    BOOL wow64 = FALSE;
    return process.Valid() && IsWow64Process(process.Get(), &wow64) && wow64;
}

// The 32-bit loader list of a WOW64 process as it lies in that process's memory: the 32-bit PEB
// (from ProcessWow64Information), its loader data and the load-order list of
// LDR_DATA_TABLE_ENTRY32, every field read with ReadProcessMemory.
namespace peb32 {
constexpr ULONG kProcessBasicInformation = 0;
constexpr ULONG kProcessWow64Information = 26;
constexpr ULONG64 kPeb64ImageBaseOffset = 0x10;  // PEB.ImageBaseAddress, 64-bit layout
constexpr ULONG64 kPeb32ImageBaseOffset = 0x08;  // PEB32.ImageBaseAddress
constexpr ULONG64 kWinePeb32Offset = 0x1000;     // Wine's 32-bit PEB behind the 64-bit one
constexpr ULONG64 kLdrOffset = 0x0C;         // PEB32.Ldr
constexpr ULONG64 kLoadOrderOffset = 0x0C;   // PEB_LDR_DATA32.InLoadOrderModuleList
constexpr size_t kEntrySize = 0x34;          // LDR_DATA_TABLE_ENTRY32 up to BaseDllName
constexpr size_t kFullNameOffset = 0x24;     // FullDllName, a UNICODE_STRING32
constexpr size_t kBaseNameOffset = 0x2C;     // BaseDllName
// More than any process loads: a list that does not come back to its head within this many
// entries is one that changed under the reader.
constexpr int kMaxEntries = 65536;

struct UnicodeString32 {
    USHORT length;
    USHORT maximumLength;
    DWORD buffer;
};

enum class Read { Ok, Changed, Failed };

template <typename T>
bool ReadAt(HANDLE process, ULONG64 address, T& value) {
    SIZE_T got = 0;
    return address != 0 &&
           ReadProcessMemory(process, reinterpret_cast<LPCVOID>(static_cast<ULONG_PTR>(address)), &value,
                             sizeof value, &got) &&
           got == sizeof value;
}

bool ReadText(HANDLE process, const UnicodeString32& s, std::wstring& text) {
    text.clear();
    if (s.length == 0 || s.buffer == 0) {
        return true;
    }
    std::vector<wchar_t> buffer(s.length / sizeof(wchar_t));
    SIZE_T got = 0;
    if (!ReadProcessMemory(process, reinterpret_cast<LPCVOID>(static_cast<ULONG_PTR>(s.buffer)), buffer.data(),
                           buffer.size() * sizeof(wchar_t), &got) ||
        got != buffer.size() * sizeof(wchar_t)) {
        return false;
    }
    text.assign(buffer.data(), buffer.size());
    return true;
}

Read LoaderList(HANDLE process, std::vector<ModuleInfo>& out) {
    using QueryInformation = LONG(WINAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);
    static const auto query = reinterpret_cast<QueryInformation>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
    ULONG_PTR pebAddress = 0;
    if (!query || query(process, kProcessWow64Information, &pebAddress, sizeof pebAddress, nullptr) != 0 ||
        pebAddress == 0) {
        return Read::Failed;
    }
    if (pebAddress == 1) {
        // Wine 8 answers only whether the process is a WOW64 one; its 32-bit PEB lies one page
        // behind the 64-bit one. Taken only when both name the same image base.
        ULONG_PTR basic[6] = {0, 0, 0, 0, 0, 0};  // PROCESS_BASIC_INFORMATION
        ULONG64 imageBase64 = 0;
        DWORD imageBase32 = 0;
        if (query(process, kProcessBasicInformation, basic, sizeof basic, nullptr) != 0 || basic[1] == 0 ||
            !ReadAt(process, basic[1] + kPeb64ImageBaseOffset, imageBase64) ||
            !ReadAt(process, basic[1] + kWinePeb32Offset + kPeb32ImageBaseOffset, imageBase32) ||
            imageBase64 == 0 || imageBase64 != imageBase32) {
            return Read::Failed;
        }
        pebAddress = basic[1] + kWinePeb32Offset;
    }
    DWORD ldr = 0;
    if (!ReadAt(process, pebAddress + kLdrOffset, ldr) || ldr == 0) {
        return Read::Failed;
    }
    const ULONG64 head = ldr + kLoadOrderOffset;
    DWORD links[2] = {0, 0};  // Flink, Blink
    if (!ReadAt(process, head, links)) {
        return Read::Failed;
    }
    out.clear();
    ULONG64 previous = head;
    ULONG64 at = links[0];
    for (int count = 0; at != head; ++count) {
        if (count == kMaxEntries) {
            return Read::Changed;
        }
        uint8_t entry[kEntrySize];
        if (!ReadAt(process, at, entry)) {
            return Read::Changed;  // unloaded while we read
        }
        DWORD entryLinks[2];
        std::memcpy(entryLinks, entry, sizeof entryLinks);
        if (entryLinks[1] != previous) {
            return Read::Changed;  // the entry was unlinked or another inserted before it
        }
        UnicodeString32 fullName;
        UnicodeString32 baseName;
        std::memcpy(&fullName, entry + kFullNameOffset, sizeof fullName);
        std::memcpy(&baseName, entry + kBaseNameOffset, sizeof baseName);
        std::wstring full;
        std::wstring base;
        if (!ReadText(process, fullName, full) || !ReadText(process, baseName, base)) {
            return Read::Changed;
        }
        if (!full.empty()) {
            ModuleInfo info;
            info.widePath = Wow64Form(full);
            info.exePath = ToAnsi(info.widePath);
            if (base.empty()) {
                base = info.widePath.substr(info.widePath.find_last_of(L'\\') + 1);
            }
            info.module = ToAnsi(base);
            out.push_back(std::move(info));
        }
        previous = at;
        at = entryLinks[0];
    }
    return out.empty() ? Read::Failed : Read::Ok;
}
}  // namespace peb32

// The same list through psapi; under Wine every GetModuleFileNameEx walks the list from its
// head again, so this costs time quadratic in the number of modules.
SnapshotResult PsapiWow64Modules(HANDLE process, std::vector<ModuleInfo>& out) {
    out.clear();
    std::vector<HMODULE> modules(256);
    for (;;) {
        DWORD needed = 0;
        const DWORD bytes = static_cast<DWORD>(modules.size() * sizeof(HMODULE));
        if (!EnumProcessModulesEx(process, modules.data(), bytes, &needed, LIST_MODULES_32BIT)) {
            return SnapshotResult::Failed;
        }
        if (needed <= bytes) {
            modules.resize(needed / sizeof(HMODULE));
            break;
        }
        modules.resize(needed / sizeof(HMODULE) + 16);  // more were loaded meanwhile
    }
    std::vector<wchar_t> buffer(32768);
    for (HMODULE module : modules) {
        ModuleInfo info;
        DWORD length = GetModuleFileNameExW(process, module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            continue;  // unloaded since the list was read
        }
        info.widePath = Wow64Form(std::wstring(buffer.data(), length));
        info.exePath = ToAnsi(info.widePath);
        length = GetModuleBaseNameW(process, module, buffer.data(), static_cast<DWORD>(buffer.size()));
        info.module = length > 0 ? ToAnsi(std::wstring(buffer.data(), length))
                                 : info.exePath.substr(info.exePath.find_last_of('\\') + 1);
        out.push_back(std::move(info));
    }
    return out.empty() ? SnapshotResult::Failed : SnapshotResult::Ok;
}

// The modules of a 32-bit process, without the 64-bit layer Windows runs it on: what its user
// asks about. Wine's Toolhelp refuses such a process (error 998). The loader list is read in one
// pass; psapi, which reads the same list, is the way left when that fails.
SnapshotResult Wow64Modules(uint32_t processId, std::vector<ModuleInfo>& out) {
    ScopedHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
    if (!process.Valid()) {
        return SnapshotResult::Failed;
    }
    // A list that changed while it was read (a program still loading) is read again.
    peb32::Read read = peb32::Read::Changed;
    for (int attempt = 0; attempt < 4 && read == peb32::Read::Changed; ++attempt) {
        read = peb32::LoaderList(process.Get(), out);
    }
    if (read == peb32::Read::Ok) {
        return SnapshotResult::Ok;
    }
    return PsapiWow64Modules(process.Get(), out);
}
#endif

// A file search reports times with two-second precision.
CivilDateTime FileDateTime(const SYSTEMTIME& parts) {
    CivilDateTime t;
    t.year = parts.wYear;
    t.month = parts.wMonth;
    t.day = parts.wDay;
    t.hour = parts.wHour;
    t.minute = parts.wMinute;
    t.second = parts.wSecond & ~1;
    return t;
}

CivilDateTime LocalDateTime(const FILETIME& utc) {
    FILETIME local;
    SYSTEMTIME parts;
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &parts)) {
        throw ConversionError("Invalid argument to date encode");
    }
    return FileDateTime(parts);
}

CivilDateTime UtcDateTime(const FILETIME& utc) {
    SYSTEMTIME parts;
    if (!FileTimeToSystemTime(&utc, &parts)) {
        throw ConversionError("Invalid argument to date encode");
    }
    return FileDateTime(parts);
}

class Win32InspectPlatform : public InspectPlatform {
  public:
    bool Processes(std::vector<ProcessInfo>& out) override {
        out.clear();
        ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        if (!snapshot.Valid()) {
            return false;
        }
        PROCESSENTRY32 entry;
        std::memset(&entry, 0, sizeof entry);
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32First(snapshot.Get(), &entry); more;
             more = Process32Next(snapshot.Get(), &entry)) {
            ProcessInfo info;
            info.processId = entry.th32ProcessID;
            info.exeFile = FieldText(entry.szExeFile, sizeof entry.szExeFile);
            out.push_back(std::move(info));
        }
        return true;
    }

    bool ImagePath(uint32_t processId, std::string& path) override {
        ScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
        if (process.Valid()) {
            std::vector<char> buffer(32768);
            DWORD size = static_cast<DWORD>(buffer.size());
            if (QueryFullProcessImageNameA(process.Get(), 0, buffer.data(), &size) && size > 0) {
                path.assign(buffer.data(), size);
                return true;
            }
        }
        return FirstModulePath(processId, path);
    }

    SnapshotResult Modules(uint32_t processId, std::vector<ModuleInfo>& out) override {
        out.clear();
#ifdef _WIN64
        if (IsWow64Target(processId)) {
            return Wow64Modules(processId, out);
        }
#endif
        ScopedHandle snapshot(ModuleSnapshot(processId));
        if (!snapshot.Valid()) {
            return IsOtherBitness(processId) ? SnapshotResult::OtherBitness : SnapshotResult::Failed;
        }
        // The wide form: the full path for the file search and the version data, its ANSI text
        // (as the ANSI entry would hold it) for the row.
        MODULEENTRY32W entry;
        std::memset(&entry, 0, sizeof entry);
        entry.dwSize = sizeof entry;
        for (BOOL more = Module32FirstW(snapshot.Get(), &entry); more;
             more = Module32NextW(snapshot.Get(), &entry)) {
            ModuleInfo info;
            info.widePath = FieldText(entry.szExePath, sizeof entry.szExePath / sizeof(wchar_t));
            info.module = ToAnsi(FieldText(entry.szModule, sizeof entry.szModule / sizeof(wchar_t)));
            info.exePath = ToAnsi(info.widePath);
            out.push_back(std::move(info));
        }
        return SnapshotResult::Ok;
    }

    bool FindFile(const ModuleInfo& module, FileFacts& facts) override {
        FILETIME lastWrite;
        DWORD sizeLow = 0;
        if (!module.widePath.empty()) {
            if (module.widePath.find_first_of(L"?*") != std::wstring::npos) {
                return false;
            }
            WIN32_FIND_DATAW data;
            HANDLE search = FindFirstFileW(module.widePath.c_str(), &data);
            if (search == INVALID_HANDLE_VALUE) {
                return false;
            }
            FindClose(search);
            sizeLow = data.nFileSizeLow;
            lastWrite = data.ftLastWriteTime;
        } else {
            if (HasWildcards(module.exePath)) {
                return false;
            }
            WIN32_FIND_DATAA data;
            HANDLE search = FindFirstFileA(module.exePath.c_str(), &data);
            if (search == INVALID_HANDLE_VALUE) {
                return false;
            }
            FindClose(search);
            sizeLow = data.nFileSizeLow;
            lastWrite = data.ftLastWriteTime;
        }
        facts.size = static_cast<int32_t>(sizeLow);
        facts.lastWrite = LocalDateTime(lastWrite);
        facts.lastWriteUtc = UtcDateTime(lastWrite);
        return true;
    }

    std::string VersionValue(const std::string& path, const std::string& name) override {
        return GetVersionValue(path, name);
    }

    void ModuleVersions(const ModuleInfo& module,
                        std::string& fileVersion,
                        std::string& productName,
                        std::string& productVersion) override {
        // The ANSI calls wherever the ANSI path spells the file, so that every such file reads as
        // it always has; the wide ones only for names the code page cannot hold.
        VersionFile file{module.exePath, {}};
        if (!AnsiSpells(module.exePath, module.widePath)) {
            file.widePath = module.widePath;
        }
        GetModuleVersionValues(file, fileVersion, productName, productVersion);
    }

    std::string FullPath(const std::string& path) override {
        std::vector<char> full(32768);
        const DWORD length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0 || length >= full.size()) {
            return path;
        }
        std::vector<char> longer(32768);
        const DWORD longLength =
            GetLongPathNameA(full.data(), longer.data(), static_cast<DWORD>(longer.size()));
        if (longLength == 0 || longLength >= longer.size()) {
            return std::string(full.data(), length);  // no such file (yet): the full form as it is
        }
        return std::string(longer.data(), longLength);
    }

    std::string RedirectedPath(const std::string& path) override {
        return SelfRedirected() ? Wow64Form(path) : path;
    }

    // Read afresh for every walk: the user may change the regional settings between checks.
    const LocaleSettings& Locale() override {
        locale_ = CurrentLocaleSettings();
        return locale_;
    }

  private:
    LocaleSettings locale_;
};

}  // namespace

InspectPlatform& SystemInspectPlatform() {
    static Win32InspectPlatform platform;
    return platform;
}

}  // namespace talmod
