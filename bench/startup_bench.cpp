// Start-up to the first paint: talmod.exe beside a minimal window program with the same imports
// (startup_floor.exe), started in turns. The clock runs from CreateProcess until the window is
// visible and until the grid's yellow shows on the screen at a point of the grid's area (the
// floor paints its whole client area yellow). Run under Wine with a display by bench/run.sh; it
// prints figures and judges nothing. TALMOD.INI is put back as it was.
//
//   startup_bench TALMOD_EXE FLOOR_EXE [ROUNDS [OTHER_TALMOD_EXE]]     default: 11 rounds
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

namespace {

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> s) {
    std::sort(s.begin(), s.end());
    return s.empty() ? 0 : s[s.size() / 2];
}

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
                     main ? "window shown, never painted yellow" : "no window", static_cast<unsigned long>(last));
    }
    if (main) {
        PostMessageA(main, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) {
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, 10000);
    }
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return run;
}

std::string IniPath() {
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof windows);
    return std::string(windows) + "\\TALMOD.INI";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_bench TALMOD_EXE FLOOR_EXE [ROUNDS]\n");
        return 2;
    }
    const std::string talmod = argv[1];
    const std::string floorExe = argv[2];
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 11;
    const std::string other = argc > 4 ? argv[4] : "";

    std::optional<std::string> savedIni;
    if (std::ifstream in(IniPath(), std::ios::binary); in) {
        savedIni = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Every start reads the same settings: the window at 0,0 in its default size.
    const auto resetIni = [] { DeleteFileA(IniPath().c_str()); };

    resetIni();
    StartOnce(talmod);  // warm-up: both start with their files in the cache
    StartOnce(floorExe);
    std::vector<double> tVisible, tPainted, fVisible, fPainted, ratios, oVisible, oPainted, oRatios;
    int failures = 0;
    for (int r = 0; r < rounds; ++r) {
        resetIni();
        const Run t = StartOnce(talmod);
        const Run f = StartOnce(floorExe);
        if (!t.ok || !f.ok) {
            ++failures;
            continue;
        }
        if (!other.empty()) {
            resetIni();
            const Run o = StartOnce(other);
            if (o.ok) {
                oVisible.push_back(o.visible);
                oPainted.push_back(o.painted);
                oRatios.push_back(o.painted / f.painted);
            }
        }
        tVisible.push_back(t.visible);
        tPainted.push_back(t.painted);
        fVisible.push_back(f.visible);
        fPainted.push_back(f.painted);
        ratios.push_back(t.painted / f.painted);
    }
    DeleteFileA(IniPath().c_str());
    if (savedIni) {
        std::ofstream(IniPath(), std::ios::binary) << *savedIni;
    }
    if (tPainted.empty()) {
        std::fprintf(stderr, "startup_bench: no start reached its first paint (%d failures)\n", failures);
        return 1;
    }
    std::printf("startup_bench: %d-bit, medians of %zu pairs (%d failed), ms\n", static_cast<int>(sizeof(void*) * 8),
                tPainted.size(), failures);
    std::printf("  %-44s %10s %10s %8s\n", "", "TALMOD", "floor", "ratio");
    std::printf("  %-44s %10.1f %10.1f %8.2f\n", "start to visible window", Median(tVisible) * 1e3,
                Median(fVisible) * 1e3, Median(tVisible) / Median(fVisible));
    std::printf("  %-44s %10.1f %10.1f %8.2f\n", "start to first paint of the grid's area", Median(tPainted) * 1e3,
                Median(fPainted) * 1e3, Median(tPainted) / Median(fPainted));
    std::printf("  median of the pairwise ratios (first paint): %.2f; target at most 1.1\n", Median(ratios));
    if (!oPainted.empty()) {
        std::printf("  %-44s %10.1f %10.1f %8.2f\n", "other TALMOD: start to visible window", Median(oVisible) * 1e3,
                    Median(fVisible) * 1e3, Median(oVisible) / Median(fVisible));
        std::printf("  %-44s %10.1f %10.1f %8.2f\n", "other TALMOD: start to first paint", Median(oPainted) * 1e3,
                    Median(fPainted) * 1e3, Median(oPainted) / Median(fPainted));
        std::printf("  other TALMOD, median of the pairwise ratios (first paint): %.2f\n", Median(oRatios));
    }
    return 0;
}
