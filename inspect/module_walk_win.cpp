#include <windows.h>
// tlhelp32.h needs the types of windows.h.
#include <tlhelp32.h>
#ifdef _WIN64
#include <psapi.h>
#endif

#include <cstring>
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

bool StartsWithFolder(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path[folder.size()] == '\\' &&
           CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, path.data(), static_cast<int>(folder.size()),
                          folder.data(), static_cast<int>(folder.size())) == CSTR_EQUAL;
}

// A 32-bit process names its system modules by its own, redirected view of the system folder
// (C:\Windows\System32\version.dll); from here that name is the 64-bit file, whose size, date and
// version are not those of the module. The folders Windows leaves unredirected keep their name.
std::string UnredirectedPath(const std::string& path) {
    char system[MAX_PATH];
    char wow64[MAX_PATH];
    const UINT systemLength = GetSystemDirectoryA(system, MAX_PATH);
    const UINT wow64Length = GetSystemWow64DirectoryA(wow64, MAX_PATH);
    if (systemLength == 0 || systemLength >= MAX_PATH || wow64Length == 0 || wow64Length >= MAX_PATH) {
        return path;
    }
    const std::string systemDir(system, systemLength);
    if (!StartsWithFolder(path, systemDir)) {
        return path;
    }
    for (const char* exempt : {"catroot", "catroot2", "driverstore", "drivers\\etc", "logfiles", "spool"}) {
        const std::string folder = systemDir + "\\" + exempt;
        if (StartsWithFolder(path, folder)) {
            return path;
        }
    }
    return std::string(wow64, wow64Length) + path.substr(systemDir.size());
}

// The modules of a 32-bit process, without the 64-bit layer Windows runs it on: what its user
// asks about. Wine's Toolhelp refuses such a process (error 998); the loader list that psapi
// reads serves both.
SnapshotResult Wow64Modules(uint32_t processId, std::vector<ModuleInfo>& out) {
    ScopedHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
    if (!process.Valid()) {
        return SnapshotResult::Failed;
    }
    std::vector<HMODULE> modules(256);
    for (;;) {
        DWORD needed = 0;
        const DWORD bytes = static_cast<DWORD>(modules.size() * sizeof(HMODULE));
        if (!EnumProcessModulesEx(process.Get(), modules.data(), bytes, &needed, LIST_MODULES_32BIT)) {
            return SnapshotResult::Failed;
        }
        if (needed <= bytes) {
            modules.resize(needed / sizeof(HMODULE));
            break;
        }
        modules.resize(needed / sizeof(HMODULE) + 16);  // more were loaded meanwhile
    }
    std::vector<char> buffer(32768);
    for (HMODULE module : modules) {
        ModuleInfo info;
        DWORD length =
            GetModuleFileNameExA(process.Get(), module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            continue;  // unloaded since the list was read
        }
        info.exePath = UnredirectedPath(std::string(buffer.data(), length));
        length = GetModuleBaseNameA(process.Get(), module, buffer.data(), static_cast<DWORD>(buffer.size()));
        info.module = length > 0 ? std::string(buffer.data(), length)
                                 : info.exePath.substr(info.exePath.find_last_of('\\') + 1);
        out.push_back(std::move(info));
    }
    return out.empty() ? SnapshotResult::Failed : SnapshotResult::Ok;
}
#endif

CivilDateTime LocalDateTime(const FILETIME& utc) {
    FILETIME local;
    SYSTEMTIME parts;
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &parts)) {
        throw ConversionError("Invalid argument to date encode");
    }
    CivilDateTime t;
    t.year = parts.wYear;
    t.month = parts.wMonth;
    t.day = parts.wDay;
    t.hour = parts.wHour;
    t.minute = parts.wMinute;
    // A file search reports times with two-second precision.
    t.second = parts.wSecond & ~1;
    return t;
}

CivilDateTime UtcDateTime(const FILETIME& utc) {
    SYSTEMTIME parts;
    if (!FileTimeToSystemTime(&utc, &parts)) {
        throw ConversionError("Invalid argument to date encode");
    }
    CivilDateTime t;
    t.year = parts.wYear;
    t.month = parts.wMonth;
    t.day = parts.wDay;
    t.hour = parts.wHour;
    t.minute = parts.wMinute;
    t.second = parts.wSecond & ~1;
    return t;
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
        MODULEENTRY32 entry;
        std::memset(&entry, 0, sizeof entry);
        entry.dwSize = sizeof entry;
        for (BOOL more = Module32First(snapshot.Get(), &entry); more;
             more = Module32Next(snapshot.Get(), &entry)) {
            ModuleInfo info;
            info.module = FieldText(entry.szModule, sizeof entry.szModule);
            info.exePath = FieldText(entry.szExePath, sizeof entry.szExePath);
            out.push_back(std::move(info));
        }
        return SnapshotResult::Ok;
    }

    bool FindFile(const std::string& path, FileFacts& facts) override {
        WIN32_FIND_DATAA data;
        HANDLE search = FindFirstFileA(path.c_str(), &data);
        if (search == INVALID_HANDLE_VALUE) {
            return false;
        }
        FindClose(search);
        facts.size = static_cast<int32_t>(data.nFileSizeLow);
        facts.lastWrite = LocalDateTime(data.ftLastWriteTime);
        facts.lastWriteUtc = UtcDateTime(data.ftLastWriteTime);
        return true;
    }

    std::string VersionValue(const std::string& path, const std::string& name) override {
        return GetVersionValue(path, name);
    }

    void ModuleVersions(const std::string& path,
                        std::string& fileVersion,
                        std::string& productName,
                        std::string& productVersion) override {
        GetModuleVersionValues(path, fileVersion, productName, productVersion);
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
