// Start-up to the first paint: talmod.exe beside a minimal window program with the same imports
// (startup_floor.exe), started in turns. The clock runs from CreateProcess until the window is
// visible and until the grid's yellow shows on the screen at a point of the grid's area (the
// floor paints its whole client area yellow). Run under Wine with a display by bench/run.sh; it
// prints figures and judges nothing. TALMOD.INI is put back as it was.
//
//   startup_bench TALMOD_EXE FLOOR_EXE [ROUNDS [OTHER_TALMOD_EXE]]     default: 21 rounds
//
// talmod.exe's manifest binds the common controls 6, so Wine sets up an activation context and
// loads the side-by-side comctl32 and uxtheme for it; the plain floor has no manifest and gets
// the common controls 5. When startup_floor_cc6.exe (the same floor with talmod.exe's manifest)
// lies beside FLOOR_EXE, it is started in the same rounds and measured as a second floor.
//
// With OTHER_TALMOD_EXE (say, a build of an earlier commit) that one is started in the same
// rounds too, so that a before and an after are measured in one run.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_clock.h"

namespace {

struct Search {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK FindMain(HWND hwnd, LPARAM lp) {
    auto* s = reinterpret_cast<Search*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == s->pid && IsWindowVisible(hwnd)) {
        char cls[64] = "";
        GetClassNameA(hwnd, cls, sizeof cls);
        if (std::string(cls) == "TForm1" || std::string(cls) == "TFloorForm") {
            s->found = hwnd;
            return FALSE;
        }
    }
    return TRUE;
}

struct Run {
    double visible = 0;
    double painted = 0;
    bool ok = false;
};

// The grid's client area starts at 8,48 of the window's client area; 300,200 into it nothing
// but the grid's background stands on a fresh window.
Run StartOnce(const std::string& exe) {
    Run run;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string line = "\"" + exe + "\"";
    std::vector<char> cmd(line.begin(), line.end());
    cmd.push_back('\0');
    const double t0 = Now();
    if (!CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        return run;
    }
    HWND main = nullptr;
    HDC screen = GetDC(nullptr);
    const double deadline = t0 + 15;
    COLORREF last = CLR_INVALID;
    while (Now() < deadline) {
        if (!main) {
            Search s{pi.dwProcessId, nullptr};
            EnumWindows(FindMain, reinterpret_cast<LPARAM>(&s));
            if (s.found) {
                main = s.found;
                run.visible = Now() - t0;
            }
        }
        if (main) {
            POINT p{8 + 300, 48 + 200};
            ClientToScreen(main, &p);
            last = GetPixel(screen, p.x, p.y);
            if (last == RGB(255, 255, 0)) {
                run.painted = Now() - t0;
                run.ok = true;
                break;
            }
        }
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) {
            break;
        }
    }
    ReleaseDC(nullptr, screen);
    if (!run.ok) {
        std::fprintf(stderr, "startup_bench: %s: %s, last pixel %06lx\n", exe.c_str(),
                     main ? "window shown, never painted yellow" : "no window",
                     static_cast<unsigned long>(last));
    }
    // Ended rather than closed: under Wine a closed program's process stays 2 to 4 s after its
    // window has gone, which made the rounds long, and the next start does not depend on how
    // this one ended (TALMOD.INI is reset before each start anyway).
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return run;
}

std::string IniPath() {
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof windows);
    return std::string(windows) + "\\TALMOD.INI";
}

// The floor with the manifest, when it was built beside the plain one.
std::string ManifestFloorBeside(const std::string& floorExe) {
    const size_t slash = floorExe.find_last_of("\\/");
    const std::string path =
        floorExe.substr(0, slash == std::string::npos ? 0 : slash + 1) + "startup_floor_cc6.exe";
    return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES ? std::string() : path;
}

// One program's figures over the rounds, and its first paint against each floor's in the same
// round.
struct Series {
    std::vector<double> visible;
    std::vector<double> painted;
    std::vector<double> ratioToFloor;
    std::vector<double> ratioToManifestFloor;
};

void PrintRows(const char* name,
               const Series& s,
               const Series& floor,
               const Series& manifestFloor,
               bool withManifest) {
    const double visible = Median(s.visible) * 1e3;
    const double painted = Median(s.painted) * 1e3;
    std::printf("  %-40s %8.1f %8.1f %6.2f", (std::string(name) + ": start to visible window").c_str(),
                visible, Median(floor.visible) * 1e3, visible / (Median(floor.visible) * 1e3));
    if (withManifest) {
        std::printf(" %9.1f %6.2f", Median(manifestFloor.visible) * 1e3,
                    visible / (Median(manifestFloor.visible) * 1e3));
    }
    std::printf("\n  %-40s %8.1f %8.1f %6.2f", (std::string(name) + ": start to first paint").c_str(),
                painted, Median(floor.painted) * 1e3, painted / (Median(floor.painted) * 1e3));
    if (withManifest) {
        std::printf(" %9.1f %6.2f", Median(manifestFloor.painted) * 1e3,
                    painted / (Median(manifestFloor.painted) * 1e3));
    }
    std::printf("\n  %-40s %8s %8s %6.2f", (std::string(name) + ": median of pairwise ratios").c_str(), "",
                "", Median(s.ratioToFloor));
    if (withManifest) {
        std::printf(" %9s %6.2f", "", Median(s.ratioToManifestFloor));
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_bench TALMOD_EXE FLOOR_EXE [ROUNDS [OTHER_TALMOD_EXE]]\n");
        return 2;
    }
    const std::string talmod = argv[1];
    const std::string floorExe = argv[2];
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 21;
    const std::string other = argc > 4 ? argv[4] : "";
    const std::string manifestFloor = ManifestFloorBeside(floorExe);

    std::optional<std::string> savedIni;
    if (std::ifstream in(IniPath(), std::ios::binary); in) {
        savedIni = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Every start reads the same settings: the window at 0,0 in its default size.
    const auto resetIni = [] { DeleteFileA(IniPath().c_str()); };

    resetIni();
    StartOnce(talmod);  // warm-up: all start with their files in the cache
    StartOnce(floorExe);
    if (!manifestFloor.empty()) {
        StartOnce(manifestFloor);
    }
    Series t, f, m, o;
    int failures = 0;
    // The programs start in a rotating order, so that none of them is always the one that
    // follows another's end.
    std::vector<std::string> programs{talmod, floorExe};
    if (!manifestFloor.empty()) {
        programs.push_back(manifestFloor);
    }
    if (!other.empty()) {
        programs.push_back(other);
    }
    for (int r = 0; r < rounds; ++r) {
        std::vector<Run> runs(programs.size());
        for (size_t k = 0; k < programs.size(); ++k) {
            const size_t which = (k + static_cast<size_t>(r)) % programs.size();
            resetIni();
            runs[which] = StartOnce(programs[which]);
        }
        const Run& tr = runs[0];
        const Run& fr = runs[1];
        const Run mr = manifestFloor.empty() ? Run{} : runs[2];
        if (!tr.ok || !fr.ok || (!manifestFloor.empty() && !mr.ok)) {
            ++failures;
            continue;
        }
        const auto add = [&](Series& s, const Run& run) {
            s.visible.push_back(run.visible);
            s.painted.push_back(run.painted);
            s.ratioToFloor.push_back(run.painted / fr.painted);
            if (mr.ok) {
                s.ratioToManifestFloor.push_back(run.painted / mr.painted);
            }
        };
        if (!other.empty() && runs.back().ok) {
            add(o, runs.back());
        }
        add(t, tr);
        add(f, fr);
        if (mr.ok) {
            add(m, mr);
        }
    }
    DeleteFileA(IniPath().c_str());
    if (savedIni) {
        std::ofstream(IniPath(), std::ios::binary) << *savedIni;
    }
    if (t.painted.empty()) {
        std::fprintf(stderr, "startup_bench: no start reached its first paint (%d failures)\n", failures);
        return 1;
    }
    const bool withManifest = !m.painted.empty();
    std::printf(
        "startup_bench: %d-bit, medians of %zu rounds (%d failed), ms; target: TALMOD at most 1.1 x floor\n",
        static_cast<int>(sizeof(void*) * 8), t.painted.size(), failures);
    std::printf(
        "  floor:     startup_floor.exe, a minimal window with talmod.exe's DLLs, no manifest (common "
        "controls 5)\n");
    if (withManifest) {
        std::printf(
            "  floor cc6: startup_floor_cc6.exe, the same with talmod.exe's manifest (common controls 6,\n"
            "             activation context, uxtheme)\n");
    }
    std::printf("  %-40s %8s %8s %6s", "", "TALMOD", "floor", "ratio");
    if (withManifest) {
        std::printf(" %9s %6s", "floor cc6", "ratio");
    }
    std::printf("\n");
    PrintRows("TALMOD", t, f, m, withManifest);
    if (!o.painted.empty()) {
        PrintRows("other TALMOD", o, f, m, withManifest);
    }
    return 0;
}
