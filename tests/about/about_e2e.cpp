// The about dialog from the real program: its Info button and its Info1 menu item.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/ids.h"
#include "tests/driver/driver.h"

namespace talmod::e2e {
namespace {

// The program's visible about dialog other than `previous`.
HWND WaitForAbout(const Talmod& app, HWND previous = nullptr) {
    // Stays null when the wait ends without a match; the callers assert on that.
    HWND found = nullptr;
    WaitFor([&] {
        // With no parent given, FindWindowExA walks the top-level windows of this class, each call
        // going on after the window found last.
        for (HWND w = FindWindowExA(nullptr, nullptr, "TVerInfo", nullptr); w;
             w = FindWindowExA(nullptr, w, "TVerInfo", nullptr)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            // The process id rules out a dialog of another running instance, and `previous` a
            // closed dialog whose window may still be around.
            if (pid == app.Pid() && w != previous && IsWindowVisible(w)) {
                found = w;
                return true;
            }
        }
        return false;
    });
    return found;
}

bool Centred(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    // left + right is twice the dialog's centre, so it is compared with the whole screen width and
    // nothing is halved. The 1 allows for an odd remainder: a dialog 301 wide on a 1024 screen
    // sits at 361 to 662, sum 1023.
    return std::abs(r.left + r.right - GetSystemMetrics(SM_CXSCREEN)) <= 1 &&
           std::abs(r.top + r.bottom - GetSystemMetrics(SM_CYSCREEN)) <= 1;
}

struct Case {
    int languageCode;
    bool menu;
    const char* caption;
    const char* productLine;
};

class AboutFromTheProgram : public ::testing::TestWithParam<Case> {};

TEST_P(AboutFromTheProgram, OpensCentredModalAndClosesWithEnter) {
    const Case& c = GetParam();
    DeleteFileA(IniPath().c_str());
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program starts.
    std::ofstream(IniPath(), std::ios::binary) << "[Init]\r\nLanguage=" << c.languageCode << "\r\n";
    Talmod::Options options;
    options.deleteIni = false;
    Talmod app(options);
    ASSERT_TRUE(app.Start());
    // Away from the screen's centre, which the dialog takes all the same.
    SetWindowPos(app.Main(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    ASSERT_TRUE(c.menu ? app.ChooseMenu(ids::kInfo1) : app.PressButton(ids::kInfoButton));
    HWND about = WaitForAbout(app);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(CaptionOf(about), c.caption);
    const std::string text = CaptionOf(GetDlgItem(about, 1003));
    // rfind from position 0 can only match at the very start, which makes this a prefix test; the
    // text after the blank line is left open.
    EXPECT_EQ(text.rfind(std::string("\r\n") + c.productLine + "\r\n\r\n", 0), 0u) << text;
    EXPECT_TRUE(Centred(about));
    EXPECT_EQ(GetWindow(about, GW_OWNER), app.Main()) << "owned by the program";
    EXPECT_FALSE(app.MainEnabled()) << "modal";

    // Escape leaves it open; Enter on the focused button closes it.
    HWND button = GetDlgItem(about, 1001);
    // Posted messages are handled in order. Once the button shows as pushed by Space, Escape has
    // been dealt with, and only then does the visibility check below prove anything.
    PostMessageA(button, WM_KEYDOWN, VK_ESCAPE, 1);
    PostMessageA(button, WM_KEYUP, VK_ESCAPE, 1 | (3u << 30));
    PostMessageA(button, WM_KEYDOWN, VK_SPACE, 1);
    ASSERT_TRUE(WaitFor([&] { return (SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }));
    EXPECT_TRUE(IsWindowVisible(about)) << "Escape closed the dialog";
    PostMessageA(button, WM_KEYUP, VK_SPACE, 1 | (3u << 30));
    ASSERT_TRUE(WaitFor([&] { return app.MainEnabled(); })) << "Space closes it";

    // A second activation brings a fresh dialog, closed with Enter this time.
    ASSERT_TRUE(app.PressButton(ids::kInfoButton));
    HWND second = WaitForAbout(app, about);
    ASSERT_NE(second, nullptr);
    HWND secondButton = GetDlgItem(second, 1001);
    // A visible window need not have the focus yet, and Enter is meant for the focused button.
    // GetGUIThreadInfo is used since GetFocus knows only the calling thread's windows.
    ASSERT_TRUE(WaitFor([&] {
        GUITHREADINFO gui{};
        gui.cbSize = sizeof gui;
        return GetGUIThreadInfo(GetWindowThreadProcessId(second, nullptr), &gui) &&
               gui.hwndFocus == secondButton;
    })) << "Command1 has the focus";
    PostMessageA(secondButton, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageA(secondButton, WM_KEYUP, VK_RETURN, 1 | (3u << 30));
    ASSERT_TRUE(WaitFor([&] { return app.MainEnabled(); })) << "Enter closes it";
    EXPECT_TRUE(app.Close());
}

// The literal is split after \xFC because a hex escape takes in every hex digit that follows:
// unsplit, "\xFCber" would read as \xFCBE and "r".
INSTANTIATE_TEST_SUITE_P(Languages,
                         AboutFromTheProgram,
                         ::testing::Values(Case{1, false,
                                                "Info \xFC"
                                                "ber QMR - TALMOD V3.1",
                                                "  QMR - TALMOD f\xFC"
                                                "r Windows V 3.1"},
                                           Case{2, true, "About QMR - TALMOD V3.1",
                                                "  QMR - TALMOD for Windows V 3.1"}));

}  // namespace
}  // namespace talmod::e2e
