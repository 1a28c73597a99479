// A window program that needs SLOW_WINDOW_DELAY_MS before its window: it loads some libraries at
// once, works, and loads more right before it shows the window. A check that walks it too early
// misses the later ones.
#include <windows.h>

#include <initializer_list>

namespace {

LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    LoadLibraryA("version.dll");
    LoadLibraryA("e2e_sample.dll");
    Sleep(SLOW_WINDOW_DELAY_MS);
    for (const char* late : {"winmm.dll", "ws2_32.dll", "oleaut32.dll", "crypt32.dll", "wininet.dll"}) {
        LoadLibraryA(late);
    }

    WNDCLASSA wc{};
    wc.lpfnWndProc = WndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "TalmodSlowWindow";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowA("TalmodSlowWindow", "TALMOD slow sample", WS_OVERLAPPEDWINDOW, 60, 60, 320, 200,
                              nullptr, nullptr, instance, nullptr);
    ShowWindow(hwnd, show);

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        DispatchMessageA(&msg);
    }
    return 0;
}
