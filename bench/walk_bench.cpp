// What a module walk costs per module, beside the floor that any walk has to pay: the module
// snapshot, one version read and one file search per module; and the version read alone, as two
// calls (size, then data) and as one data call into a 16 KB buffer. Run under Wine by
// bench/run.sh; it prints figures and judges nothing.
//
//   walk_bench [MODULES [ROUNDS [HOST]]]     defaults: 120 modules, 15 rounds, our own modhost
//
// HOST is another build's modhost.exe (its fixture DLLs beside it): the 64-bit walk of a 32-bit
// process. Toolhelp cannot read such a process from a 64-bit program under Wine, so there is no
// floor then; bench/run.sh sets the walk beside the 32-bit edition's.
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

// The version read of every module's file as the two calls do it: size, then data into a fresh
// buffer of that size.
size_t TwoCallReads(const std::vector<std::string>& paths) {
    size_t read = 0;
    std::vector<char> buffer;
    for (const std::string& path : paths) {
        DWORD handle = 0;
        const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
        if (size == 0) {
            continue;
        }
        buffer.assign(size, 0);
        read += GetFileVersionInfoA(path.c_str(), 0, size, buffer.data()) ? 1 : 0;
    }
    return read;
}

// The same with one data call into a 16 KB buffer; the size call only where the data's first word
// (the root block's length) says that it and the room for the ANSI copies did not fit.
size_t OneCallReads(const std::vector<std::string>& paths) {
    constexpr DWORD kFirst = 16 * 1024;
    size_t read = 0;
    std::vector<char> first(kFirst);
    std::vector<char> buffer;
    for (const std::string& path : paths) {
        std::fill(first.begin(), first.end(), 0);
        if (!GetFileVersionInfoA(path.c_str(), 0, kFirst, first.data())) {
            continue;
        }
        const unsigned length = static_cast<unsigned char>(first[0]) | (static_cast<unsigned char>(first[1]) << 8);
        if (length * 2 + 4 <= kFirst) {
            ++read;
            continue;
        }
        DWORD handle = 0;
        const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
        buffer.assign(size, 0);
        read += size > 0 && GetFileVersionInfoA(path.c_str(), 0, size, buffer.data()) ? 1 : 0;
    }
    return read;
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
    const std::string hostExe = argc > 3 ? WindowsPath(argv[3]) : std::string();
    const std::string fixtures =
        hostExe.empty() ? WindowsPath(TALMOD_FIXTURE_DIR) : hostExe.substr(0, hostExe.find_last_of('\\'));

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
        const bool haveFloor = BareLoop(host.dwProcessId) > 0;
        for (int r = 0; r < rounds; ++r) {
            // Interleaved, so that a noisy moment of the machine hits both alike.
            double t0 = Now();
            talmod::WalkModules(platform, exe, list);
            walk.seconds.push_back(Now() - t0);
            modules = list.Count();
            if (haveFloor) {
                t0 = Now();
                floorModules = BareLoop(host.dwProcessId);
                floor.seconds.push_back(Now() - t0);
            }
        }
        std::vector<std::string> paths;
        for (size_t i = 0; i < list.Count(); ++i) {
            paths.push_back(list.Record(i).Path);
        }
        if (modules > 0 && !haveFloor) {
            std::printf("walk_bench: %d-bit, %s with %zu modules (%d copies of one fixture DLL), %d rounds\n",
                        static_cast<int>(sizeof(void*) * 8), hostExe.c_str(), modules, dllCount, rounds);
            std::printf("  %-40s %10s %10s %14s\n", "", "min ms", "median ms", "median us/mod");
            std::printf("  %-40s %10.2f %10.2f %14.1f\n", "WalkModules", walk.Min() * 1e3, walk.Median() * 1e3,
                        walk.Median() * 1e6 / static_cast<double>(modules));
            std::printf("  floor: none (no Toolhelp snapshot of this process from here)\n");
            std::printf("RESULT walk_ms=%.2f modules=%zu\n", walk.Median() * 1e3, modules);
        } else if (modules == 0 || floorModules == 0) {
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
            std::printf("  ratio walk/floor: %.2f (median), %.2f (min); target at most 0.75\n",
                        walk.Median() / floor.Median(), walk.Min() / floor.Min());
            std::printf("RESULT walk_ms=%.2f floor_ms=%.2f modules=%zu\n", walk.Median() * 1e3,
                        floor.Median() * 1e3, modules);
        }
        if (modules > 0) {
            // The version read alone, over the same files, the two ways interleaved.
            Figures two, one;
            TwoCallReads(paths);
            OneCallReads(paths);
            size_t twoRead = 0, oneRead = 0;
            for (int r = 0; r < rounds; ++r) {
                double t0 = Now();
                twoRead = TwoCallReads(paths);
                two.seconds.push_back(Now() - t0);
                t0 = Now();
                oneRead = OneCallReads(paths);
                one.seconds.push_back(Now() - t0);
            }
            const double n = static_cast<double>(paths.size());
            std::printf("  version read alone, %zu files (%zu / %zu with data):\n", paths.size(), twoRead, oneRead);
            std::printf("  %-40s %10.2f %10.2f %14.1f\n", "  size call + data call", two.Min() * 1e3,
                        two.Median() * 1e3, two.Median() * 1e6 / n);
            std::printf("  %-40s %10.2f %10.2f %14.1f\n", "  one data call into 16 KB", one.Min() * 1e3,
                        one.Median() * 1e3, one.Median() * 1e6 / n);
            std::printf("  ratio one/two calls: %.2f (median)\n", one.Median() / two.Median());
            std::printf("RESULT version_two_ms=%.2f version_one_ms=%.2f files=%zu\n", two.Median() * 1e3,
                        one.Median() * 1e3, paths.size());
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
