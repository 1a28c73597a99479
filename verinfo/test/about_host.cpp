// Shows the about dialog the way the Info command does, for tests that drive it from outside.
//   about_host LANGUAGE [--owner X Y] [--twice] [--hourglass]
// With --owner, a main window at X,Y owns the dialog; the host exits with 4 when that window
// is not enabled again after the dialog closed. With --hourglass the cursor is the hourglass
// when the dialog opens, and the host exits with 5 unless the dialog set it to the arrow.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ui/application.h"
#include "ui/screen.h"
#include "verinfo/about_dialog.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: about_host LANGUAGE [--owner X Y] [--twice]\n");
        return 2;
    }
    int language = std::atoi(argv[1]);
    HWND owner = nullptr;
    int shows = 1;
    bool hourglass = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--owner") == 0 && i + 2 < argc) {
            int x = std::atoi(argv[i + 1]);
            int y = std::atoi(argv[i + 2]);
            i += 2;
            owner = CreateWindowExA(0, "STATIC", "about host owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y,
                                    300, 200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
            talmod::ui::Application::Instance().SetMainWindow(owner);
        } else if (std::strcmp(argv[i], "--twice") == 0) {
            shows = 2;
        } else if (std::strcmp(argv[i], "--hourglass") == 0) {
            hourglass = true;
        }
    }
    for (int i = 0; i < shows; ++i) {
        if (hourglass) {
            talmod::ui::SetScreenCursor(talmod::ui::CursorShape::Hourglass);
        }
        talmod::ShowAboutDialog(language);
        if (hourglass && talmod::ui::ScreenCursor() != talmod::ui::CursorShape::Default) {
            return 5;
        }
    }
    if (owner && !IsWindowEnabled(owner)) {
        return 4;
    }
    return 0;
}
