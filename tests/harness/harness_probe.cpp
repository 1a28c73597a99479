// What a desktop holds, read and written from inside it, for the suite's own tests:
//   harness_probe clip-set TEXT     puts TEXT on the clipboard and keeps it there (until ended)
//   harness_probe clip-get          prints the clipboard's text, "(none)" without one
//   harness_probe ini-set TEXT      writes TEXT into TALMOD.INI, section Probe, key Value
//   harness_probe ini-get           prints that value, "(none)" without one
//   harness_probe locale            prints the user's short date and time formats
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool OpenClipboardSoon() {
    // Wine's clipboard manager may hold the clipboard for a moment.
    for (int i = 0; i < 100; ++i) {
        if (OpenClipboard(nullptr)) return true;
        Sleep(10);
    }
    return false;
}

int ClipSet(const char* text) {
    if (!OpenClipboardSoon()) return 2;
    EmptyClipboard();
    const size_t n = std::strlen(text) + 1;
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(GlobalLock(mem), text, n);
    GlobalUnlock(mem);
    const bool ok = SetClipboardData(CF_TEXT, mem) != nullptr;
    CloseClipboard();
    if (!ok) return 3;
    std::printf("set\n");
    std::fflush(stdout);
    // The owner of the X selection must live on for others to read it.
    for (MSG msg; GetMessageA(&msg, nullptr, 0, 0) > 0;) DispatchMessageA(&msg);
    return 0;
}

int ClipGet() {
    if (!OpenClipboardSoon()) return 2;
    HANDLE data = GetClipboardData(CF_TEXT);
    const char* text = data ? static_cast<const char*>(GlobalLock(data)) : nullptr;
    std::printf("%s\n", text ? text : "(none)");
    if (text) GlobalUnlock(data);
    CloseClipboard();
    return 0;
}

int IniSet(const char* text) {
    return WritePrivateProfileStringA("Probe", "Value", text, "TALMOD.INI") ? 0 : 2;
}

int IniGet() {
    char value[256];
    GetPrivateProfileStringA("Probe", "Value", "(none)", value, sizeof value, "TALMOD.INI");
    std::printf("%s\n", value);
    return 0;
}

int Locale() {
    char date[80] = "", time[80] = "";
    if (!GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, date, sizeof date) ||
        !GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, time, sizeof time)) {
        return 2;
    }
    std::printf("%s %s\n", date, time);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc >= 2 ? argv[1] : "";
    if (command == "clip-set" && argc >= 3) return ClipSet(argv[2]);
    if (command == "clip-get") return ClipGet();
    if (command == "ini-set" && argc >= 3) return IniSet(argv[2]);
    if (command == "ini-get") return IniGet();
    if (command == "locale") return Locale();
    std::fprintf(stderr, "usage: harness_probe clip-set TEXT | clip-get | ini-set TEXT | ini-get | locale\n");
    return 64;
}
