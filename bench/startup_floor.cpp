// The floor of TALMOD's start-up: a minimal window program with the same imports (each DLL
// is loaded and bound as in talmod.exe), the same window size at the same place, and a client
// area painted the grid's yellow. Built and started by startup_bench; it ends at WM_CLOSE.
// startup_floor_cc6.exe is this program with talmod.exe's manifest (the common controls 6).
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <winspool.h>

namespace {

LRESULT CALLBACK FloorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Never true at run time, but the linker cannot know: every DLL talmod.exe imports stays in
// the import table and is loaded at start.
volatile int g_never = 0;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);
    if (g_never) {
        DWORD handle = 0;
        GetFileVersionInfoSizeA("x", &handle);
        DWORD size = 0;
        GetDefaultPrinterA(nullptr, &size);
        CommDlgExtendedError();
        ShellExecuteA(nullptr, "open", "x", nullptr, nullptr, SW_SHOW);
    }

    WNDCLASSA wc{};
    wc.lpfnWndProc = FloorProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(RGB(255, 255, 0));
    wc.lpszClassName = "TFloorForm";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "startup floor", WS_OVERLAPPEDWINDOW, 0, 0, 643, 448,
                                nullptr, nullptr, instance, nullptr);
    ShowWindow(hwnd, showCommand);
    MSG msg;
    BOOL got;
    while ((got = GetMessageA(&msg, nullptr, 0, 0)) != 0 && got != -1) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
