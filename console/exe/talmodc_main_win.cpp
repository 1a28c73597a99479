// talmodc.exe / talmodc64.exe: the console edition. Everything but the system is in RunConsole.
#include <windows.h>

#include <string>
#include <vector>

#include "base/system_dll_win.h"
#include "console/run.h"
#include "console/system_win.h"
#include "inspect/version_lookup.h"

int main(int argc, char** argv) {
    // Before anything loads a DLL by name: never from the program's own folder.
    talmod::sys::RestrictDllSearch();
    // A missing disk or a file that cannot be opened must not bring up a box nobody can answer.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    try {
        std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
        talmod::EmptyVersionCache();
        talmod::console::Win32ConsoleSystem system;
        return talmod::console::RunConsole(args, system);
    } catch (...) {
        const char text[] = "talmodc: out of memory\r\n";
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, sizeof text - 1, &written, nullptr);
        return talmod::console::kExitProgram;
    }
}
