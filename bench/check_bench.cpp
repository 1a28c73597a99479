// Press to filled grid, as a user waits for it: talmod.exe and talmod64.exe driven through their
// windows on one 32-bit program that loads MODULES libraries, once while it runs and once when
// the check has to start it. Prints figures and judges nothing; bench/run.sh checks runs it.
//
//   check_bench TALMOD_EXE TALMOD64_EXE HOST32_EXE DLL32 [MODULES [ROUNDS]]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "tests/driver/driver.h"

namespace {

using talmod::e2e::Talmod;

// Works one level deep: DeleteFileA does not remove subfolders, and RemoveDirectoryA refuses a
// folder that still has something in it, so whatever cannot be deleted keeps the folder. Failures
// are ignored.
void RemoveTree(const std::string& dir) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (std::string(data.cFileName) != "." && std::string(data.cFileName) != "..") {
                DeleteFileA((dir + "\\" + data.cFileName).c_str());
            }
        } while (FindNextFileA(search, &data));
        // Closed before the folder is removed, because an open search handle keeps the directory
        // in use.
        FindClose(search);
    }
    RemoveDirectoryA(dir.c_str());
}

// Milliseconds. Measure adds to both vectors together, so entry i of each comes from the same
// round.
struct Times {
    std::vector<double> running;
    std::vector<double> started;
};

// One check's time in milliseconds, or a negative value when it did not end with a filled grid.
double TimedCheck(Talmod& app, const std::string& program) {
    const auto t0 = std::chrono::steady_clock::now();
    const Talmod::CheckEnd end = app.Check(program, talmod::e2e::Millis(300000));
    const auto t1 = std::chrono::steady_clock::now();
    // Either a message box or a missing finish within 300000 ms makes the check a failure; the
    // box's text goes to stderr and the box is answered before returning.
    if (end.box || !end.finished) {
        std::fprintf(stderr, "check_bench: the check of %s did not fill the grid%s%s\n", program.c_str(),
                     end.box ? ": " : "", end.box ? end.box->text.c_str() : "");
        if (end.box) {
            app.Answer(*end.box);
        }
        return -1;
    }
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// Returns false at the first failed step; times may then hold the rounds completed so far, and
// main prints no figures from them.
bool Measure(const std::string& exe, const std::string& program, int rounds, Times& times) {
    Talmod::Options options;
    options.exe = exe;
    Talmod app(options);
    app.KillOnExit(program);
    // Ends any instance left by the edition measured before, so that the warm-up check has to
    // start the program itself.
    talmod::e2e::TerminateProcessesWithPath(program);
    if (!app.Start()) {
        return false;
    }
    if (TimedCheck(app, program) < 0) {  // starts it, and brings the files into the cache
        return false;
    }
    for (int r = 0; r < rounds; ++r) {
        // The program is already up here: the warm-up started it for the first round, the previous
        // round's second check for the later ones.
        const double running = TimedCheck(app, program);
        talmod::e2e::TerminateProcessesWithPath(program);
        // Termination takes a moment. Without this wait the next check could still find the old
        // process and would time the running case again.
        if (!talmod::e2e::WaitFor([&] { return talmod::e2e::ProcessesWithPath(program).empty(); })) {
            return false;
        }
        const double started = TimedCheck(app, program);
        if (running < 0 || started < 0) {
            return false;
        }
        times.running.push_back(running);
        times.started.push_back(started);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: check_bench TALMOD_EXE TALMOD64_EXE HOST32_EXE DLL32 [MODULES [ROUNDS]]\n");
        return 2;
    }
    // Index 0 is the 32-bit edition and index 1 the 64-bit one; times and names in main use the
    // same order.
    const std::string editions[2] = {talmod::e2e::DosPath(argv[1]), talmod::e2e::DosPath(argv[2])};
    const std::string hostExe = talmod::e2e::DosPath(argv[3]);
    const std::string dll = talmod::e2e::DosPath(argv[4]);
    // atoi gives 0 for text that is no number, so "abc" or "0" becomes 1. At least one round also
    // keeps Median from returning 0 for an empty list.
    const int modules = argc > 5 ? std::max(1, std::atoi(argv[5])) : 400;
    const int rounds = argc > 6 ? std::max(1, std::atoi(argv[6])) : 5;

    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    const std::string dir = std::string(base) + "talmod_check_bench_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), nullptr);
    const std::string program = dir + "\\bench_host.exe";
    std::string list;
    bool ok = CopyFileA(hostExe.c_str(), program.c_str(), FALSE) != FALSE;
    for (int i = 0; ok && i < modules; ++i) {
        char name[32];
        // The width is a minimum: 7 gives lib_007.dll and 1000 gives lib_1000.dll.
        std::snprintf(name, sizeof name, "lib_%03d.dll", i);
        ok = CopyFileA(dll.c_str(), (dir + "\\" + name).c_str(), FALSE) != FALSE;
        list += std::string(name) + "\r\n";
    }
    HANDLE file = CreateFileA((dir + "\\bench_host.load").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ok = ok && file != INVALID_HANDLE_VALUE &&
         WriteFile(file, list.data(), static_cast<DWORD>(list.size()), &written, nullptr);
    // The file was opened without sharing, so it has to be closed before the program can read its
    // list.
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    int status = 0;
    Times times[2];
    if (!ok) {
        std::fprintf(stderr, "check_bench: cannot set up %s\n", dir.c_str());
        status = 1;
    } else {
        for (int e = 0; e < 2 && status == 0; ++e) {
            if (!Measure(editions[e], program, rounds, times[e])) {
                std::fprintf(stderr, "check_bench: no figures for %s\n", editions[e].c_str());
                status = 1;
            }
        }
    }
    if (status == 0) {
        std::printf("check_bench: press to filled grid, a 32-bit program with %d libraries, %d rounds\n", modules,
                    rounds);
        std::printf("  %-34s %12s %12s\n", "", "running ms", "started ms");
        const char* names[2] = {"talmod.exe", "talmod64.exe"};
        for (int e = 0; e < 2; ++e) {
            std::printf("  %-34s %12.0f %12.0f\n", names[e], Median(times[e].running), Median(times[e].started));
        }
        // Above 1 means the 64-bit edition is slower: medians of 600 and 500 ms print 1.20.
        std::printf("  %-34s %12.2f %12.2f   (target at most 1.2)\n", "ratio talmod64 / talmod",
                    Median(times[1].running) / Median(times[0].running),
                    Median(times[1].started) / Median(times[0].started));
        std::printf("RESULT check32_running_ms=%.0f check64_running_ms=%.0f check32_started_ms=%.0f "
                    "check64_started_ms=%.0f\n",
                    Median(times[0].running), Median(times[1].running), Median(times[0].started),
                    Median(times[1].started));
    }
    // Runs after a failure too. Windows does not delete the files of a running program, so the
    // process has to be gone before the folder is cleared.
    talmod::e2e::TerminateProcessesWithPath(program);
    talmod::e2e::WaitFor([&] { return talmod::e2e::ProcessesWithPath(program).empty(); });
    RemoveTree(dir);
    return status;
}
