#include <windows.h>

#include <shellapi.h>
#include <tlhelp32.h>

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

std::string SystemMessage(DWORD code) {
    char* buffer = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text;
    if (length != 0 && buffer != nullptr) {
        text.assign(buffer, length);
    }
    if (buffer != nullptr) {
        LocalFree(buffer);
    }
    // The default error handler adds its own full stop.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    if (text.empty()) {
        text = "System error " + std::to_string(code);
    }
    return text;
}

// The number of modules in the process's snapshot, -1 when none can be taken (yet). Counted as
// the walk lists them, so that a 64-bit build also sees a 32-bit program settle.
int ModuleCount(DWORD processId) {
    std::vector<ModuleInfo> modules;
    if (SystemInspectPlatform().Modules(processId, modules) != SnapshotResult::Ok) {
        return -1;
    }
    return static_cast<int>(modules.size());
}

constexpr DWORD kSliceMs = 20;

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

bool CheckSystem::FindRunningProcess(const std::string& path) {
    return talmod::FindRunningProcess(SystemInspectPlatform(), path);
}

void CheckSystem::SetCurrentDirectory(const std::string& dir) {
    if (!SetCurrentDirectoryA(dir.c_str())) {
        throw PlatformError(SystemMessage(GetLastError()));
    }
}

uintptr_t CheckSystem::StartProgram(uintptr_t ownerWindow, const std::string& path, int showMode) {
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof(info);
    // No error box of the shell's own, as with ShellExecuteA: a failed start shows up later as a
    // program the walk does not find.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.hwnd = reinterpret_cast<HWND>(ownerWindow);
    info.lpVerb = "open";
    info.lpFile = path.c_str();
    info.lpParameters = "";
    info.lpDirectory = nullptr;
    info.nShow = showMode;
    if (!ShellExecuteExA(&info)) {
        return 0;
    }
    return reinterpret_cast<uintptr_t>(info.hProcess);
}

void CheckSystem::WaitUntilReady(uintptr_t started, const std::function<void()>& processMessages) {
    // Under Wine a console program's module count was seen to rest for about 65 ms during its
    // start; 300 ms of rest is taken as loaded.
    WaitUntilReady(started, processMessages, ReadyTimes());
}

void CheckSystem::WaitUntilReady(uintptr_t started,
                                 const std::function<void()>& processMessages,
                                 const ReadyTimes& times) {
    if (started == 0) {
        return;
    }
    ScopedHandle process(reinterpret_cast<HANDLE>(started));
    HANDLE handle = process.Get();
    const ULONGLONG begin = GetTickCount64();
    bool waitForIdle = true;
    int lastCount = -2;
    ULONGLONG lastChange = begin;
    while (!CancelRequested) {
        const ULONGLONG now = GetTickCount64();
        if (now - begin >= times.limitMs || WaitForSingleObject(handle, 0) == WAIT_OBJECT_0) {
            return;  // long enough, or it has ended and nothing more will load
        }
        if (waitForIdle) {
            // A console program has no input queue that could become idle (WAIT_FAILED). Wine
            // reports a program idle a little before it has made its first window, and a window
            // loads libraries of its own: after the idle signal the module count has to settle too.
            waitForIdle = WaitForInputIdle(handle, kSliceMs) == WAIT_TIMEOUT;
        } else {
            const int count = ModuleCount(GetProcessId(handle));
            if (count != lastCount) {
                lastCount = count;
                lastChange = now;
            } else if (now - lastChange >= times.steadyMs) {
                return;
            }
            MsgWaitForMultipleObjects(1, &handle, FALSE, kSliceMs, QS_ALLINPUT);
        }
        processMessages();
    }
}

WalkResult CheckSystem::WalkModules(const std::string& path, ModuleList& list) {
    return talmod::WalkModules(SystemInspectPlatform(), path, list);
}

}  // namespace talmod
