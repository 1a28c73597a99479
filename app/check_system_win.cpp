#include <windows.h>

#include <psapi.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/check_system.h"
#include "base/errors.h"
#include "base/scoped_handle_win.h"
#include "inspect/module_walk.h"

namespace talmod {

namespace {

class FindHandle {
  public:
    explicit FindHandle(HANDLE h) : h_(h) {}
    ~FindHandle() {
        if (h_ != INVALID_HANDLE_VALUE) {
            FindClose(h_);
        }
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    HANDLE get() const { return h_; }

  private:
    HANDLE h_;
};

// A file date the file system's date format can hold: as local time, years 1980 to 2107.
bool InFileDateRange(const FILETIME& lastWrite) {
    FILETIME local;
    SYSTEMTIME st;
    if (!FileTimeToLocalFileTime(&lastWrite, &local) || !FileTimeToSystemTime(&local, &st)) {
        return false;
    }
    return st.wYear >= 1980 && st.wYear <= 2107;
}

// The pauses between polls. The window search costs about 0.1 ms under Wine, so it can look
// often and see the first window within a few milliseconds; the module count costs about 2 ms.
constexpr DWORD kWindowSliceMs = 2;
constexpr DWORD kCountSliceMs = 5;

std::string TrimmedMessage(const char* buffer, DWORD length) {
    std::string text(buffer, length);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

std::string FormattedMessage(DWORD flags, const void* source, DWORD code) {
    char* buffer = nullptr;
    const DWORD length =
        FormatMessageA(flags | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS, source, code,
                       0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text;
    if (length != 0 && buffer != nullptr) {
        text = TrimmedMessage(buffer, length);
    }
    if (buffer != nullptr) {
        LocalFree(buffer);
    }
    return text;
}

// For the default error handler, which adds its own full stop.
std::string PlatformMessage(DWORD code) {
    std::string text = FormattedMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code);
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text.empty() ? "System error " + std::to_string(code) : text;
}

bool SameText(const std::string& a, const std::string& b) {
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                          static_cast<int>(b.size())) == CSTR_EQUAL;
}

// The console host that the system starts for a console program is no program of the user's.
bool IsConsoleHost(const std::string& path) {
    char system[MAX_PATH];
    const UINT length = GetSystemDirectoryA(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return false;
    }
    return SameText(path, std::string(system, length) + "\\conhost.exe");
}

ULONGLONG CreationTime(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        return 0;
    }
    return (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// A program that parent started and that still runs, by its full path; empty when none. A
// process younger than the parent is its child for sure, not a later owner of a reused id.
std::string RunningChildPath(HANDLE parent) {
    const DWORD parentId = GetProcessId(parent);
    const ULONGLONG parentCreated = CreationTime(parent);
    ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.Valid()) {
        return std::string();
    }
    PROCESSENTRY32 entry;
    std::memset(&entry, 0, sizeof entry);
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot.Get(), &entry); more;
         more = Process32Next(snapshot.Get(), &entry)) {
        if (entry.th32ParentProcessID != parentId || entry.th32ProcessID == parentId) {
            continue;
        }
        ScopedHandle child(
            OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, entry.th32ProcessID));
        if (!child.Valid() || WaitForSingleObject(child.Get(), 0) != WAIT_TIMEOUT ||
            CreationTime(child.Get()) < parentCreated) {
            continue;
        }
        std::vector<char> buffer(32768);
        DWORD size = static_cast<DWORD>(buffer.size());
        if (!QueryFullProcessImageNameA(child.Get(), 0, buffer.data(), &size) || size == 0) {
            continue;
        }
        const std::string path(buffer.data(), size);
        if (!IsConsoleHost(path)) {
            return path;
        }
    }
    return std::string();
}

struct WindowSearch {
    DWORD processId;
    bool found;
};

BOOL CALLBACK FindVisibleWindow(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner == search->processId && IsWindowVisible(hwnd)) {
        search->found = true;
        return FALSE;
    }
    return TRUE;
}

// Why the modules of a running process cannot be read: the error of the first step that fails.
uint32_t ModuleReadError(uint32_t processId) {
    ScopedHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
    if (!process.Valid()) {
        return GetLastError();
    }
#ifdef _WIN64
    BOOL wow64 = FALSE;
    if (IsWow64Process(process.Get(), &wow64) && wow64) {
        HMODULE first = nullptr;
        DWORD needed = 0;
        return EnumProcessModulesEx(process.Get(), &first, sizeof first, &needed, LIST_MODULES_32BIT)
                   ? 0
                   : GetLastError();
    }
    ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, processId));
#else
    ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId));
#endif
    return snapshot.Valid() ? 0 : GetLastError();
}

}  // namespace

bool CheckSystem::FileExists(const std::string& path) {
    WIN32_FIND_DATAA data;
    FindHandle search(FindFirstFileA(path.c_str(), &data));
    if (search.get() == INVALID_HANDLE_VALUE) {
        return false;
    }
    do {
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            InFileDateRange(data.ftLastWriteTime)) {
            return true;
        }
    } while (FindNextFileA(search.get(), &data));
    return false;
}

FileKind CheckSystem::ReadFileKind(const std::string& path) {
    ScopedHandle file(CreateFileA(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        return FileKind::Unknown;
    }
    return ClassifyExecutable([&](uint32_t offset, void* out, size_t size) {
        LARGE_INTEGER at;
        at.QuadPart = offset;
        DWORD read = 0;
        return SetFilePointerEx(file.Get(), at, nullptr, FILE_BEGIN) &&
               ReadFile(file.Get(), out, static_cast<DWORD>(size), &read, nullptr) && read == size;
    });
}

bool CheckSystem::FindRunningProcess(const std::string& path) {
    return talmod::FindRunningProcess(SystemInspectPlatform(), path);
}

void CheckSystem::SetCurrentDirectory(const std::string& dir) {
    if (!SetCurrentDirectoryA(dir.c_str())) {
        throw PlatformError(PlatformMessage(GetLastError()));
    }
}

StartResult CheckSystem::StartProgram(uintptr_t ownerWindow, const std::string& path, int showMode) {
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof(info);
    // No error box of the shell's own: the check tells the user why the start failed.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.hwnd = reinterpret_cast<HWND>(ownerWindow);
    info.lpVerb = "open";
    info.lpFile = path.c_str();
    info.lpParameters = "";
    info.lpDirectory = nullptr;
    info.nShow = showMode;
    StartResult result;
    if (!ShellExecuteExA(&info)) {
        result.error = GetLastError();
        if (result.error == 0) {
            // The shell's own code, for a failure that set none of the system's.
            const auto code = reinterpret_cast<uintptr_t>(info.hInstApp);
            result.error = code != 0 && code <= 32 ? static_cast<uint32_t>(code) : ERROR_GEN_FAILURE;
        }
        return result;
    }
    result.id = reinterpret_cast<uintptr_t>(info.hProcess);
    return result;
}

int CheckSystem::ModuleCount(uintptr_t process) {
    HANDLE handle = reinterpret_cast<HANDLE>(process);
    // Only the size the loader's list needs is read, not the list: one module's room is enough.
    HMODULE first = nullptr;
    DWORD needed = 0;
#ifdef _WIN64
    BOOL wow64 = FALSE;
    const DWORD which = IsWow64Process(handle, &wow64) && wow64 ? LIST_MODULES_32BIT : LIST_MODULES_DEFAULT;
    if (!EnumProcessModulesEx(handle, &first, sizeof first, &needed, which)) {
        return -1;
    }
#else
    if (!EnumProcessModules(handle, &first, sizeof first, &needed)) {
        return -1;
    }
#endif
    return static_cast<int>(needed / sizeof(HMODULE));
}

bool CheckSystem::HasVisibleWindow(uint32_t processId) {
    WindowSearch search{processId, false};
    EnumWindows(FindVisibleWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void CheckSystem::WaitUntilReady(uintptr_t started,
                                 FileKind kind,
                                 const std::function<void()>& processMessages) {
    WaitUntilReady(started, kind, processMessages, ReadyTimes());
}

void CheckSystem::WaitUntilReady(uintptr_t started,
                                 FileKind kind,
                                 const std::function<void()>& processMessages,
                                 const ReadyTimes& times) {
    if (started == 0) {
        return;
    }
    // Wine reports no reliable input-idle moment and leaks a kernel handle with every
    // WaitForInputIdle; the first visible window is the sign of a program that has started.
    // A console program has none: its module list only has to stop growing, for longer, since
    // such a program was seen to rest for about 65 ms in the middle of its start.
    HANDLE handle = reinterpret_cast<HANDLE>(started);
    const DWORD processId = GetProcessId(handle);
    const bool console = kind == FileKind::Console;
    const unsigned steadyMs = console ? times.consoleSteadyMs : times.steadyMs;
    bool shown = console;
    ULONGLONG phaseBegin = GetTickCount64();
    int lastCount = -2;
    ULONGLONG lastChange = phaseBegin;
    while (!CancelRequested) {
        if (WaitForSingleObject(handle, 0) == WAIT_OBJECT_0) {
            return;  // it has ended: nothing more will load
        }
        const ULONGLONG now = GetTickCount64();
        if (!shown && HasVisibleWindow(processId)) {
            shown = true;
            phaseBegin = now;
        }
        if (now - phaseBegin >= times.limitMs) {
            return;  // no window, or a module list that never settles: long enough
        }
        DWORD slice = shown ? kCountSliceMs : kWindowSliceMs;
        if (shown) {
            const int count = ModuleCount(started);
            if (count != lastCount) {
                lastCount = count;
                lastChange = now;
            } else if (now - lastChange >= steadyMs) {
                return;
            }
            // Wake at the moment the count will have held long enough, not a slice later.
            slice = static_cast<DWORD>(std::min<ULONGLONG>(slice, lastChange + steadyMs - now));
        }
        MsgWaitForMultipleObjects(1, &handle, FALSE, slice, QS_ALLINPUT);
        processMessages();
    }
}

ProgramEnd CheckSystem::StartedProgramEnd(uintptr_t started) {
    ProgramEnd end;
    HANDLE handle = reinterpret_cast<HANDLE>(started);
    if (started == 0 || WaitForSingleObject(handle, 0) != WAIT_OBJECT_0) {
        return end;
    }
    DWORD code = 0;
    end.ended = GetExitCodeProcess(handle, &code) != FALSE;
    end.exitCode = code;
    if (end.ended) {
        end.childPath = RunningChildPath(handle);
    }
    return end;
}

void CheckSystem::ReleaseStarted(uintptr_t started) {
    if (started != 0) {
        CloseHandle(reinterpret_cast<HANDLE>(started));
    }
}

WalkReport CheckSystem::WalkModules(const std::string& path, ModuleList& list) {
    WalkReport report;
    report.walk = talmod::WalkModules(SystemInspectPlatform(), path, list);
    if (list.Count() == 0 && !report.walk.otherBitness) {
        uint32_t processId = 0;
        report.processFound = FindRunningProcessId(SystemInspectPlatform(), path, processId);
        if (report.processFound) {
            report.error = ModuleReadError(processId);
        }
    }
    return report;
}

std::string CheckSystem::SystemMessage(uint32_t code, bool ntStatus) {
    if (!ntStatus) {
        return FormattedMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code);
    }
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    std::string text =
        ntdll != nullptr ? FormattedMessage(FORMAT_MESSAGE_FROM_HMODULE, ntdll, code) : std::string();
    if (!text.empty() || ntdll == nullptr) {
        return text;
    }
    using ToDosError = ULONG(WINAPI*)(LONG);
    const auto toDosError = reinterpret_cast<ToDosError>(
        reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "RtlNtStatusToDosError")));
    if (toDosError == nullptr) {
        return text;
    }
    const ULONG dosError = toDosError(static_cast<LONG>(code));
    constexpr ULONG kNoMapping = 317;  // ERROR_MR_MID_NOT_FOUND
    if (dosError == kNoMapping || dosError == code) {
        return text;
    }
    return FormattedMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, dosError);
}

}  // namespace talmod
