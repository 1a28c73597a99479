// A program that loads a library for a while and frees it again, for the tests of --watch.
//
//   watchhost TRIGGERFILE DLL DELAY_MS HOLD_MS
//
// Once TRIGGERFILE exists (the test makes it when the watch has begun) it waits DELAY_MS, loads
// DLL, keeps it HOLD_MS, frees it and then waits until it is ended. Without a trigger within a
// minute it ends on its own, so that a failed test leaves nothing behind for long.
// Exit code 1: bad command line; 2: the DLL did not load; 3: no trigger came.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: watchhost TRIGGERFILE DLL DELAY_MS HOLD_MS\n");
        return 1;
    }
    const DWORD delay = static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10));
    const DWORD hold = static_cast<DWORD>(std::strtoul(argv[4], nullptr, 10));
    const ULONGLONG deadline = GetTickCount64() + 60000;
    while (GetFileAttributesA(argv[1]) == INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount64() > deadline) {
            return 3;
        }
        Sleep(10);  // the trigger is a file another system writes: there is nothing to wait on
    }
    Sleep(delay);
    HMODULE library = LoadLibraryA(argv[2]);
    if (!library) {
        std::fprintf(stderr, "watchhost: cannot load %s (error %lu)\n", argv[2],
                     static_cast<unsigned long>(GetLastError()));
        return 2;
    }
    Sleep(hold);
    FreeLibrary(library);
    for (;;) {
        Sleep(INFINITE);
    }
}
