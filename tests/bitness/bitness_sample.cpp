// A program to check, built as bitness_sample32.exe and bitness_sample64.exe: it loads a few
// libraries with version resources and waits in its message loop. The test cannot read the
// modules of the 32-bit one from its 64-bit process under Wine, so the program tells them
// itself: started with --report FILE, a WM_APP sent to its window writes its own module list,
// as this program sees it, into FILE. --load PATH loads one more library.
//
// One line per module, TAB-separated: name, path, FileVersion and ProductName of the first
// translation, size, and the file's identity (volume serial, index high, index low), by which
// the test finds out whether a path it reads names the same file.
#include <windows.h>
// tlhelp32.h needs the types of windows.h.
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/bitness/version_text.h"

namespace {

const char kClass[] = "TalmodBitnessSample";
std::string reportPath;

std::string ModuleLine(const MODULEENTRY32& entry) {
    const std::string path = entry.szExePath;
    unsigned long long size = 0;
    BY_HANDLE_FILE_INFORMATION identity{};
    HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        if (GetFileInformationByHandle(file, &identity))
            size = (static_cast<unsigned long long>(identity.nFileSizeHigh) << 32) | identity.nFileSizeLow;
        CloseHandle(file);
    }
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "%llu\t%lu\t%lu\t%lu", size,
                  static_cast<unsigned long>(identity.dwVolumeSerialNumber),
                  static_cast<unsigned long>(identity.nFileIndexHigh),
                  static_cast<unsigned long>(identity.nFileIndexLow));
    using talmod::bitness::VersionText;
    return std::string(entry.szModule) + "\t" + path + "\t" + VersionText(path, "FileVersion") + "\t" +
           VersionText(path, "ProductName") + "\t" + numbers + "\r\n";
}

// Written beside and then moved into place, so that the test never reads half a report.
bool WriteReport() {
    if (reportPath.empty())
        return false;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId());
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    std::string text;
    MODULEENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32First(snapshot, &entry); more; more = Module32Next(snapshot, &entry))
        text += ModuleLine(entry);
    CloseHandle(snapshot);

    const std::string temporary = reportPath + ".part";
    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size();
    CloseHandle(file);
    return ok && MoveFileExA(temporary.c_str(), reportPath.c_str(), MOVEFILE_REPLACE_EXISTING);
}

LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_APP:
            return WriteReport() ? 1 : 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    // System libraries, which a 32-bit program finds in its redirected view of the system
    // folder, and libraries of our own beside the program; --load adds one more by its path.
    std::vector<std::string> libraries = {"version.dll", "comctl32.dll", "verdll_twotrans.dll",
                                          "verdll_notrans.dll"};
    for (int i = 1; i + 1 < __argc; i += 2) {
        if (std::strcmp(__argv[i], "--report") == 0)
            reportPath = __argv[i + 1];
        else if (std::strcmp(__argv[i], "--load") == 0)
            libraries.push_back(__argv[i + 1]);
    }
    for (const std::string& library : libraries) {
        if (!LoadLibraryA(library.c_str()))
            return 2;
    }

    WNDCLASSA wc{};
    wc.lpfnWndProc = WndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kClass;
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowA(kClass, sizeof(void*) == 8 ? "TALMOD 64-bit sample" : "TALMOD 32-bit sample",
                              WS_OVERLAPPEDWINDOW, 60, 60, 320, 200, nullptr, nullptr, instance, nullptr);
    ShowWindow(hwnd, show);

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
