// What the wait after a start costs: the real program (TALMOD_EXE, else this build's) checks
// Wine's notepad, not running, and the slow sample that needs 10 s before its window. Prints
// notepad's own ready time (start to first visible window, measured here), the check of the
// running notepad (the walk and the grid), the check that starts it, and the budget
// ready + 150 ms + walk; for the slow sample, its time and how many of its modules the grid
// lists. Run by bench/run.sh wait; it prints figures and judges nothing.
//
//   wait_bench [ROUNDS]     default 5
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "tests/driver/driver.h"

namespace {

using talmod::e2e::Millis;
using talmod::e2e::Talmod;
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The notepad of this build's bitness, as a user types it.
std::string Notepad() {
    char dir[MAX_PATH];
#ifdef _WIN64
    const UINT length = GetSystemDirectoryA(dir, MAX_PATH);
#else
    const UINT length = GetSystemWow64DirectoryA(dir, MAX_PATH);
#endif
    return std::string(dir, length) + "\\notepad.exe";
}

struct WindowSearch {
    DWORD processId;
    bool found;
};

BOOL CALLBACK FindVisible(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner == search->processId && IsWindowVisible(hwnd)) {
        search->found = true;
        return FALSE;
    }
    return TRUE;
}

// Start through the shell, minimised as the check does, to the first visible window.
double ReadyTime(const std::string& program) {
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = "open";
    info.lpFile = program.c_str();
    info.nShow = SW_SHOWMINIMIZED;
    const auto start = Clock::now();
    if (!ShellExecuteExA(&info) || info.hProcess == nullptr) {
        return -1;
    }
    WindowSearch search{GetProcessId(info.hProcess), false};
    double ready = -1;
    while (MsSince(start) < 30000) {
        EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            ready = MsSince(start);
            break;
        }
        Sleep(1);
    }
    TerminateProcess(info.hProcess, 0);
    WaitForSingleObject(info.hProcess, 10000);
    CloseHandle(info.hProcess);
    return ready;
}

// Press to the end of the check (the filled grid, or a box); -1 when it did not end.
double CheckTime(Talmod& app, const std::string& program, Millis timeout, bool* box = nullptr) {
    if (!app.SetProgramName(program)) {
        return -1;
    }
    const auto start = Clock::now();
    if (!app.StartCheck()) {
        return -1;
    }
    const auto end = app.WaitCheckEnd(timeout);
    const double ms = MsSince(start);
    if (box != nullptr) {
        *box = end.box.has_value();
    }
    if (end.box) {
        app.Answer(*end.box);
        app.WaitCheckEnd(timeout);
    }
    return end.finished || end.box ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string notepad = Notepad();
    std::printf("program: %s\n", talmod::e2e::TalmodExe().c_str());

    std::vector<double> ready, walk, started;
    int boxes = 0;
    for (int round = 0; round < rounds; ++round) {
        talmod::e2e::TerminateProcessesWithPath(notepad);
        ready.push_back(ReadyTime(notepad));

        Talmod app;
        app.KillOnExit(notepad);
        if (!app.Start()) {
            std::fprintf(stderr, "wait_bench: the program did not start\n");
            return 1;
        }
        bool box = false;
        started.push_back(CheckTime(app, notepad, Millis(30000), &box));
        boxes += box ? 1 : 0;
        // Now it runs: the same check without a start is the walk and the grid.
        walk.push_back(CheckTime(app, notepad, Millis(30000)));
        app.Kill();
        talmod::e2e::TerminateProcessesWithPath(notepad);
    }
    const double budget = Median(ready) + 150 + Median(walk);
    std::printf("notepad %s, %d rounds (medians, ms)\n", notepad.c_str(), rounds);
    std::printf("  ready (start to first visible window): %8.0f\n", Median(ready));
    std::printf("  check of the running program (walk):   %8.0f\n", Median(walk));
    std::printf("  check that starts it (press to grid):  %8.0f\n", Median(started));
    std::printf("  budget ready + 150 + walk:             %8.0f\n", budget);
    if (boxes > 0) {
        std::printf("  checks that ended with a box:          %8d\n", boxes);
    }

    const std::string slow = talmod::e2e::DosPath(CAUSES_FIXTURE_DIR) + "\\slow_window.exe";
    talmod::e2e::TerminateProcessesWithPath(slow);
    Talmod app;
    app.KillOnExit(slow);
    if (!app.Start()) {
        return 1;
    }
    const double slowMs = CheckTime(app, slow, Millis(60000));
    const auto rows = app.GridRows();
    const auto pids = talmod::e2e::ProcessesWithPath(slow);
    // What it has loaded once it is ready: its window is up.
    size_t modules = 0;
    if (!pids.empty()) {
        WindowSearch search{pids[0], false};
        talmod::e2e::WaitFor([&] {
            EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&search));
            return search.found;
        });
        modules = talmod::e2e::SnapshotModulesWhenSettled(pids[0]).size();
    }
    std::printf("slow sample (10 s before its window)\n");
    std::printf("  press to grid (ms):                    %8.0f\n", slowMs);
    std::printf("  modules listed / loaded:               %5zu / %zu\n", rows.empty() ? 0 : rows.size() - 1,
                modules);
    return 0;
}
