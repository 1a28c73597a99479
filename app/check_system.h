#pragma once

#include <cstdint>
#include <functional>
#include <string>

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
    static bool FindRunningProcess(const std::string& path);
    // Raises PlatformError with the platform's message when it fails.
    static void SetCurrentDirectory(const std::string& dir);
    // ShellExecuteExA with SEE_MASK_NOCLOSEPROCESS, owner window, verb "open", empty
    // parameters and directory, the show mode; returns the process handle as an id (0: none).
    static uintptr_t StartProgram(uintptr_t ownerWindow, const std::string& path, int showMode);
    // Waits until the program is ready for input, or for a program without a message loop until
    // its module list stops growing; a few seconds at most. Calls processMessages all along and
    // returns early once CancelRequested is set. Closes the handle.
    static void WaitUntilReady(uintptr_t started, const std::function<void()>& processMessages);
    // The same with other bounds: at most limitMs in all; a module count counts as settled once
    // it has held for steadyMs. The defaults are the ones above; tests on a busy machine widen them.
    struct ReadyTimes {
        unsigned limitMs = 5000;
        unsigned steadyMs = 300;
    };
    static void WaitUntilReady(uintptr_t started, const std::function<void()>& processMessages,
                               const ReadyTimes& times);
    static WalkResult WalkModules(const std::string& path, ModuleList& list);
};

}  // namespace talmod
