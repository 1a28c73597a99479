// Looks at windows and printers from outside the program under test, for the shell tests.
//   desktop_probe wait-box CAPTION SECONDS   text of the message box (static 0xFFFF), then OK
//   desktop_probe printer-orientation        the default printer's own orientation
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int WaitBox(const char* caption, int seconds) {
    DWORD deadline = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
    HWND box = nullptr;
    while (!(box = FindWindowA("#32770", caption))) {
        if (static_cast<LONG>(GetTickCount() - deadline) > 0) {
            std::printf("no box\n");
            return 1;
        }
        Sleep(50);  // polling another process's windows; there is nothing to wait on
    }
    char text[1024] = "";
    GetWindowTextA(GetDlgItem(box, 0xFFFF), text, sizeof text);
    std::printf("%s\n", text);
    std::fflush(stdout);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    return 0;
}

int PrinterOrientation() {
    DWORD size = 0;
    GetDefaultPrinterA(nullptr, &size);
    std::vector<char> name(size + 1, '\0');
    if (size == 0 || !GetDefaultPrinterA(name.data(), &size)) {
        std::printf("no default printer\n");
        return 1;
    }
    HANDLE printer = nullptr;
    if (!OpenPrinterA(name.data(), &printer, nullptr)) {
        std::printf("cannot open %s\n", name.data());
        return 1;
    }
    LONG needed = DocumentPropertiesA(nullptr, printer, name.data(), nullptr, nullptr, 0);
    std::vector<char> buffer(needed > 0 ? needed : sizeof(DEVMODEA), '\0');
    auto* mode = reinterpret_cast<DEVMODEA*>(buffer.data());
    LONG got = DocumentPropertiesA(nullptr, printer, name.data(), mode, nullptr, DM_OUT_BUFFER);
    ClosePrinter(printer);
    if (got != IDOK) {
        std::printf("no settings\n");
        return 1;
    }
    std::printf("%s %s\n", name.data(), mode->dmOrientation == DMORIENT_LANDSCAPE ? "landscape" : "portrait");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "wait-box") == 0) {
        return WaitBox(argv[2], std::atoi(argv[3]));
    }
    if (argc >= 2 && std::strcmp(argv[1], "printer-orientation") == 0) {
        return PrinterOrientation();
    }
    std::fprintf(stderr, "usage: desktop_probe wait-box CAPTION SECONDS | printer-orientation\n");
    return 2;
}
