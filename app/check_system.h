#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/check_command.h"
#include "app/file_kind.h"
#include "inspect/module_list.h"
#include "inspect/module_walk.h"

#ifdef _WIN32
// <windows.h> maps SetCurrentDirectory to SetCurrentDirectoryA, which would rename the member
// below in the files that include it first and not in the others. Included here once and the
// macro dropped, the member keeps its name in every file, whatever that file includes later.
#include <windows.h>
#undef SetCurrentDirectory
#endif

namespace talmod {

// The system side of the check command over Win32 (check_system_win.cpp). The main window's
// CheckHost implementation delegates its system calls here.
class CheckSystem {
public:
    // A directory search that finds an entry which is not a directory and whose last-write
    // time lies in the file-date range (1980 to 2107); wildcards pass when they match one.
    static bool FileExists(const std::string& path);
    // The kind its header names; Unknown when the file cannot be opened (a name with
    // wildcards, a file locked by another program).
    static FileKind ReadFileKind(const std::string& path);
    static bool FindRunningProcess(const std::string& path);
    // Raises PlatformError with the platform's message when it fails.
    static void SetCurrentDirectory(const std::string& dir);
    // ShellExecuteExA with SEE_MASK_NOCLOSEPROCESS, owner window, verb "open", empty
    // parameters and directory, the show mode. The id is the process handle (0: none); the
    // error is GetLastError's when the shell failed.
    static StartResult StartProgram(uintptr_t ownerWindow, const std::string& path, int showMode);
    // The bounds of the wait. A window program is ready once it shows a visible top-level
    // window and then its module count has held for steadyMs; a console program once its count
    // has held for consoleSteadyMs. Each phase ends after limitMs at the latest. Tests on a busy
    // machine widen them.
    struct ReadyTimes {
        unsigned limitMs = 15000;
        unsigned steadyMs = 150;
        unsigned consoleSteadyMs = 2000;
    };
    // Calls processMessages all along; returns early when the program ends or CancelRequested
    // is set. Takes no kernel handle of its own.
    static void WaitUntilReady(uintptr_t started,
                               FileKind kind,
                               const std::function<void()>& processMessages,
                               const ReadyTimes& times);
    static void WaitUntilReady(uintptr_t started,
                               FileKind kind,
                               const std::function<void()>& processMessages);
    static ProgramEnd StartedProgramEnd(uintptr_t started);
    static void ReleaseStarted(uintptr_t started);
    // The walk; when it lists nothing, whether the program's process was found and the error
    // that reading its modules gives.
    static WalkReport WalkModules(const std::string& path, ModuleList& list);
    // FormatMessageA's text without its trailing line break; for an NTSTATUS ntdll's text, else
    // the text of the system error it maps to. Empty when there is none.
    static std::string SystemMessage(uint32_t code, bool ntStatus);

    // The number of modules the process has loaded as its own bitness sees them, from the
    // loader's list (no snapshot); -1 when it cannot be read.
    static int ModuleCount(uintptr_t process);
    // Whether the process shows a visible top-level window.
    static bool HasVisibleWindow(uint32_t processId);
};

}  // namespace talmod
