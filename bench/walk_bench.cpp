// What a module walk costs per module, beside the floor that any walk has to pay: the module
// snapshot, one version read and one file search per module. Run under Wine by bench/run.sh;
// it prints figures and judges nothing.
//
//   walk_bench [MODULES [ROUNDS]]     defaults: 120 modules, 15 rounds
#include <windows.h>
// After windows.h.
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_floor.h"
#include "inspect/module_list.h"
#include "inspect/module_walk.h"

namespace {

std::string WindowsPath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

struct Figures {
    std::vector<double> seconds;
    double Min() const { return *std::min_element(seconds.begin(), seconds.end()); }
    double Median() const {
        std::vector<double> s = seconds;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
};

void RemoveTree(const std::string& dir) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (std::strcmp(data.cFileName, ".") != 0 && std::strcmp(data.cFileName, "..") != 0) {
                DeleteFileA((dir + "\\" + data.cFileName).c_str());
            }
        } while (FindNextFileA(search, &data));
        FindClose(search);
    }
    RemoveDirectoryA(dir.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const int dllCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    const std::string fixtures = WindowsPath(TALMOD_FIXTURE_DIR);

    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    const std::string dir = std::string(base) + "talmod_walk_bench_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), nullptr);
    const std::string exe = dir + "\\modhost.exe";
    if (!CopyFileA((fixtures + "\\modhost.exe").c_str(), exe.c_str(), FALSE)) {
        std::fprintf(stderr, "walk_bench: no modhost.exe in %s\n", fixtures.c_str());
        return 1;
    }
    const std::string eventName = "talmod_walk_bench_" + std::to_string(GetCurrentProcessId());
    std::string commandLine = "\"" + exe + "\" --ready " + eventName;
    for (int i = 0; i < dllCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "\\bench_%03d.dll", i);
        const std::string dll = dir + name;
        CopyFileA((fixtures + "\\verdll_twotrans.dll").c_str(), dll.c_str(), FALSE);
        commandLine += " \"" + dll + "\"";
    }

    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION host;
    if (!CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &host)) {
        std::fprintf(stderr, "walk_bench: cannot start modhost (error %lu)\n",
                     static_cast<unsigned long>(GetLastError()));
        RemoveTree(dir);
        return 1;
    }
    HANDLE waits[2] = {ready, host.hProcess};
    int status = 0;
    if (WaitForMultipleObjects(2, waits, FALSE, 120000) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "walk_bench: modhost did not get ready\n");
        status = 1;
    } else {
        talmod::InspectPlatform& platform = talmod::SystemInspectPlatform();
        talmod::ModuleList list;
        Figures walk, floor;
        size_t modules = 0, floorModules = 0;
        // One round of each first, so that both start with the files in the cache.
        talmod::WalkModules(platform, exe, list);
        BareLoop(host.dwProcessId);
        for (int r = 0; r < rounds; ++r) {
            // Interleaved, so that a noisy moment of the machine hits both alike.
            double t0 = Now();
            talmod::WalkModules(platform, exe, list);
            walk.seconds.push_back(Now() - t0);
            modules = list.Count();
            t0 = Now();
            floorModules = BareLoop(host.dwProcessId);
            floor.seconds.push_back(Now() - t0);
        }
        if (modules == 0 || floorModules == 0) {
            std::fprintf(stderr, "walk_bench: no modules walked (walk %zu, floor %zu)\n", modules,
                         floorModules);
            status = 1;
        } else {
            std::printf(
                "walk_bench: %d-bit, modhost with %zu modules (%d copies of one fixture DLL), %d rounds\n",
                static_cast<int>(sizeof(void*) * 8), modules, dllCount, rounds);
            std::printf("  %-40s %10s %10s %14s\n", "", "min ms", "median ms", "median us/mod");
            std::printf("  %-40s %10.2f %10.2f %14.1f\n", "WalkModules", walk.Min() * 1e3,
                        walk.Median() * 1e3, walk.Median() * 1e6 / static_cast<double>(modules));
            std::printf("  %-40s %10.2f %10.2f %14.1f\n", "floor: snapshot + 1 version read + 1 search",
                        floor.Min() * 1e3, floor.Median() * 1e3,
                        floor.Median() * 1e6 / static_cast<double>(floorModules));
            // Where the floor's time goes.
            const char* const names[] = {"  of which the snapshot alone", "  snapshot + version read",
                                         "  snapshot + file search"};
            const int partSets[] = {kSnapshot, kVersion, kSearch};
            for (int p = 0; p < 3; ++p) {
                Figures part;
                for (int r = 0; r < rounds; ++r) {
                    const double t0 = Now();
                    BareLoop(host.dwProcessId, partSets[p]);
                    part.seconds.push_back(Now() - t0);
                }
                std::printf("  %-40s %10.2f %10.2f %14.1f\n", names[p], part.Min() * 1e3, part.Median() * 1e3,
                            part.Median() * 1e6 / static_cast<double>(floorModules));
            }
            std::printf("  ratio walk/floor: %.2f (median), %.2f (min); target at most 1.2\n",
                        walk.Median() / floor.Median(), walk.Min() / floor.Min());
        }
    }
    TerminateProcess(host.hProcess, 0);
    WaitForSingleObject(host.hProcess, 10000);
    CloseHandle(host.hProcess);
    CloseHandle(host.hThread);
    CloseHandle(ready);
    RemoveTree(dir);
    return status;
}
