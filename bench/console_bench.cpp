// What the console edition costs beside the floor of bench/bench_floor.h, on a modhost with
// many modules: a whole `talmodc --pid` run (in this process, output discarded), the same as
// its own process, and one --watch snapshot round beside one bare module snapshot. Run under
// Wine by bench/run_console.sh; it prints figures and judges nothing.
//
//   console_bench [MODULES [ROUNDS]]     defaults: 400 modules, 15 rounds
#include "bench/bench_floor.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/run.h"
#include "console/system_win.h"
#include "console/watch.h"
#include "inspect/module_walk.h"
#include "inspect/version_lookup.h"

namespace {

// The real system with the standard streams discarded.
class QuietSystem final : public talmod::console::Win32ConsoleSystem {
  public:
    // Only the length is kept. The count runs on over all in-process runs, the warm-up included,
    // and main divides it accordingly.
    void WriteOut(const std::string& bytes, bool) override { outBytes += bytes.size(); }
    void WriteErr(const std::string& bytes) override { errBytes += bytes.size(); }
    bool ErrIsConsole() override { return false; }

    size_t outBytes = 0;
    size_t errBytes = 0;
};

// Min and Median both need at least one sample; main ensures it by running at least one round
// before it prints.
struct Figures {
    std::vector<double> seconds;
    double Min() const { return *std::min_element(seconds.begin(), seconds.end()); }
    // Sorts a copy, so the samples stay in the order they were taken. Of 15 values it returns
    // s[7]; of an even count such as 4, the upper middle, s[2].
    double Median() const {
        std::vector<double> s = seconds;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
};

std::string WindowsPath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// talmodc.exe as its own process, its output to the null device; false when it failed.
bool RunProcess(const std::string& commandLine) {
    // The null device's handle must be inheritable, and CreateProcessA must be told to inherit, or
    // the child could not use it as its standard streams.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE null = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = si.hStdOutput = si.hStdError = null;
    PROCESS_INFORMATION pi{};
    // CreateProcessA takes the command line as a writable, null-terminated buffer, hence the copy.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    // The child holds its own inherited handle by now, so this one can go whether or not the start
    // succeeded.
    CloseHandle(null);
    if (!started) {
        return false;
    }
    DWORD code = 1;
    // A run longer than 120 seconds is ended by force and counts as failed, whatever exit code it
    // leaves.
    const bool ended = WaitForSingleObject(pi.hProcess, 120000) == WAIT_OBJECT_0;
    if (!ended) {
        TerminateProcess(pi.hProcess, 1);
    }
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return ended && code == 0;
}

// Deletes plain files only, with no descent into subfolders, and ignores errors; a folder that is
// not empty afterwards stays.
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

// Takes seconds and prints minimum and median in milliseconds, then the median per module in
// microseconds: 0.020 s over 400 modules gives 20.00 and 50.0. modules must not be 0.
void Line(const char* label, const Figures& f, size_t modules) {
    std::printf("  %-44s %10.2f %10.2f %14.1f\n", label, f.Min() * 1e3, f.Median() * 1e3,
                f.Median() * 1e6 / static_cast<double>(modules));
}

}  // namespace

int main(int argc, char** argv) {
    const int dllCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 400;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    const std::string fixtures = WindowsPath(TALMOD_FIXTURE_DIR);

    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    const std::string dir = std::string(base) + "talmod_console_bench_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), nullptr);
    const std::string exe = dir + "\\modhost.exe";
    if (!CopyFileA((fixtures + "\\modhost.exe").c_str(), exe.c_str(), FALSE)) {
        std::fprintf(stderr, "console_bench: no modhost.exe in %s\n", fixtures.c_str());
        return 1;
    }
    const std::string eventName = "talmod_console_bench_" + std::to_string(GetCurrentProcessId());
    // Every library adds its full quoted path to this line, and Windows limits a command line to
    // 32767 characters, so the length of the temporary path bounds how many modules fit.
    std::string commandLine = "\"" + exe + "\" --ready " + eventName;
    for (int i = 0; i < dllCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "\\bench_%03d.dll", i);
        // Each copy gets a name of its own, because the loader maps a file once per process
        // however often the same path is loaded.
        CopyFileA((fixtures + "\\verdll_twotrans.dll").c_str(), (dir + name).c_str(), FALSE);
        commandLine += " \"" + dir + name + "\"";
    }
    // Created before the host starts, so the name exists when the host looks for it. Manual reset
    // keeps the event signalled once set.
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION host{};
    if (!CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &host)) {
        std::fprintf(stderr, "console_bench: cannot start modhost (error %lu)\n",
                     static_cast<unsigned long>(GetLastError()));
        RemoveTree(dir);
        return 1;
    }
    // Waiting on the process as well ends the wait at once if the host exits early, instead of
    // after 120 seconds. Only index 0, the event, counts as ready.
    HANDLE waits[2] = {ready, host.hProcess};
    int status = 0;
    if (WaitForMultipleObjects(2, waits, FALSE, 120000) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "console_bench: modhost did not get ready\n");
        status = 1;
    } else {
        const std::string pid = std::to_string(host.dwProcessId);
        const std::vector<std::string> args = {"--pid", pid};
        const std::string process = "\"" + WindowsPath(TALMODC_EXE) + "\" --pid " + pid;
        talmod::EmptyVersionCache();
        QuietSystem system;
        talmod::InspectPlatform& platform = system.Platform();
        Figures run, ownProcess, floor, watchRound, snapshot;
        size_t modules = 0;
        // One of each first, so that all start with the files in the cache.
        talmod::console::RunConsole(args, system);
        BareLoop(host.dwProcessId);
        bool processOk = RunProcess(process);
        talmod::console::WatchLog log;
        std::vector<talmod::ModuleInfo> seen;
        // The first round is logged outside the clock, so the timed rounds go to a log that has
        // already seen the module list.
        platform.Modules(host.dwProcessId, seen);
        log.Round(0, seen);
        for (int r = 0; r < rounds && status == 0; ++r) {
            // Interleaved, so that a noisy moment of the machine hits all alike.
            double t0 = Now();
            // A failure ends the loop after this pass; the rest of the pass still runs, but no
            // figures are printed.
            if (talmod::console::RunConsole(args, system) != 0) {
                std::fprintf(stderr, "console_bench: talmodc --pid failed\n");
                status = 1;
            }
            run.seconds.push_back(Now() - t0);
            t0 = Now();
            // Counts the whole snapshot, the host program and system DLLs included, so it is
            // larger than the number of copies that were loaded.
            modules = BareLoop(host.dwProcessId);
            floor.seconds.push_back(Now() - t0);
            t0 = Now();
            // RunProcess stands first so that it runs in every round; the other way round, one
            // failure would short-circuit the later runs and time nothing.
            processOk = RunProcess(process) && processOk;
            ownProcess.seconds.push_back(Now() - t0);
            // One watch round: the snapshot through the walk's platform and the bookkeeping.
            t0 = Now();
            std::vector<talmod::ModuleInfo> round;
            platform.Modules(host.dwProcessId, round);
            // The times are made up, rising by 0.05 without any waiting: the first pass logs 0.05,
            // the fifteenth 0.75.
            log.Round(static_cast<double>(r + 1) * 0.05, round);
            watchRound.seconds.push_back(Now() - t0);
            t0 = Now();
            // kSnapshot is 0, so both part tests in BareLoop fail and only the snapshot and the
            // step through its entries remain.
            BareLoop(host.dwProcessId, kSnapshot);
            snapshot.seconds.push_back(Now() - t0);
        }
        // modules is 0 when the last snapshot failed, and the per-module column divides by it.
        if (status == 0 && modules > 0) {
            std::printf("console_bench: %d-bit, modhost with %zu modules (%d copies of one fixture DLL), %d rounds\n",
                        static_cast<int>(sizeof(void*) * 8), modules, dllCount, rounds);
            std::printf("  %-44s %10s %10s %14s\n", "", "min ms", "median ms", "median us/mod");
            Line("talmodc --pid, in this process", run, modules);
            Line("floor: snapshot + 1 version read + 1 search", floor, modules);
            Line("talmodc --pid, its own process (for scale)", ownProcess, modules);
            Line("--watch: one snapshot round", watchRound, modules);
            Line("bare module snapshot", snapshot, modules);
            std::printf("  ratio talmodc --pid/floor: %.2f (median), %.2f (min); target at most 1.2\n",
                        run.Median() / floor.Median(), run.Min() / floor.Min());
            std::printf("  ratio watch round/snapshot: %.2f (median), %.2f (min); target at most 1.2\n",
                        watchRound.Median() / snapshot.Median(), watchRound.Min() / snapshot.Min());
            // Only a note: the exit status stays 0, since the ratios do not use the separate
            // process.
            if (!processOk) {
                std::printf("  (talmodc.exe as a process failed in some rounds)\n");
            }
            // One more run than rounds, for the warm-up: 15 rounds make 16 runs. The separate
            // processes write to the null device and are not counted.
            std::printf("  %zu bytes of list per run\n", system.outBytes / static_cast<size_t>(rounds + 1));
        }
    }
    // The host does not end by itself here, and its program and libraries cannot be deleted while
    // it runs, so it is ended and waited for before RemoveTree.
    TerminateProcess(host.hProcess, 0);
    WaitForSingleObject(host.hProcess, 10000);
    CloseHandle(host.hProcess);
    CloseHandle(host.hThread);
    CloseHandle(ready);
    RemoveTree(dir);
    return status;
}
