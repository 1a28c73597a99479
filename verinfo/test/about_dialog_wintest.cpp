// The about dialog as a user meets it: a host program shows it, and this test finds the
// window from outside, reads it and works its keys and its close button.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// These ids repeat the dialog's own, which are private to its source file; a change there must be
// made here too.
const int kCommand1 = 1001;
const int kGroupBox1 = 1002;
const int kSLabel0 = 1003;
const int kSymbol = 1004;

std::string HostPath() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string self(path, n);
    // Keeps the last separator, so C:\t\a.exe leads to C:\t\talmod_about_host.exe. With no
    // separator npos + 1 is 0, and the bare file name remains.
    return self.substr(0, self.find_last_of("\\/") + 1) + "talmod_about_host.exe";
}

// Owns one run of the host program. Each test starts its own, so no dialog state carries over
// between cases.
class Host {
  public:
    explicit Host(const std::string& args) {
        // Quoted so that a space in the path does not split it.
        std::string command = "\"" + HostPath() + "\" " + args;
        STARTUPINFOA si{};
        si.cb = sizeof si;
        started_ =
            CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_);
    }
    ~Host() {
        if (started_) {
            // A failed assertion leaves the test with the host still showing its dialog; the
            // process is ended here so that it does not stay behind.
            if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(pi_.hProcess, 99);
            }
            CloseHandle(pi_.hThread);
            CloseHandle(pi_.hProcess);
        }
    }
    bool Started() const { return started_ != FALSE; }

    // The host's visible dialog other than `previous`; nullptr when none shows up in time.
    HWND WaitForDialog(HWND previous = nullptr) const {
        DWORD deadline = GetTickCount() + 30000;
        // The signed difference survives the wrap of the tick count. At 4294967290 the deadline
        // wraps to 29994, and the difference still reads as -30000.
        while (static_cast<LONG>(GetTickCount() - deadline) < 0) {
            for (HWND w = FindWindowExA(nullptr, nullptr, "TVerInfo", nullptr); w;
                 w = FindWindowExA(nullptr, w, "TVerInfo", nullptr)) {
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                // The process id keeps out dialogs of other hosts running at the same time.
                // Visibility also means that the dialog is complete, since it is shown only after
                // its controls and texts are set.
                if (pid == pi_.dwProcessId && w != previous && IsWindowVisible(w)) {
                    return w;
                }
            }
            // Serves as the pause between two searches and gives up early when the host has ended.
            if (WaitForSingleObject(pi_.hProcess, 20) != WAIT_TIMEOUT) {
                return nullptr;
            }
        }
        return nullptr;
    }

    // The host's exit code once it ends; -1 if it is still running after a generous wait,
    // which only guards against a hang.
    int WaitForExit() const {
        // A failed wait also counts as -1, so an exit code is read only from a process that has
        // really ended.
        if (WaitForSingleObject(pi_.hProcess, 30000) != WAIT_OBJECT_0) {
            return -1;
        }
        DWORD code = 0;
        GetExitCodeProcess(pi_.hProcess, &code);
        return static_cast<int>(code);
    }
    bool Running() const { return WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }
    DWORD ThreadId() const { return pi_.dwThreadId; }

  private:
    PROCESS_INFORMATION pi_{};
    BOOL started_ = FALSE;
};

std::string TextOf(HWND w) {
    // Longer texts are cut to 2047 characters, and a window without text gives an empty string.
    char text[2048] = "";
    GetWindowTextA(w, text, sizeof text);
    return text;
}

// A child's rectangle in its dialog's client coordinates.
RECT ClientRectOf(HWND dialog, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Posted and not sent, because the dialog handles Enter and Escape in its message loop, which sent
// messages bypass.
void PostKey(HWND target, UINT vk) {
    UINT scan = MapVirtualKeyA(vk, MAPVK_VK_TO_VSC);
    // The low word is the repeat count and the scan code starts at bit 16: scan code 0x1C gives
    // 0x001C0001. The key-up adds bits 30 and 31, for a key that was down and is now released,
    // giving 0xC01C0001.
    PostMessageA(target, WM_KEYDOWN, vk, 1 | (scan << 16));
    PostMessageA(target, WM_KEYUP, vk, 1 | (scan << 16) | (3u << 30));
}

// Waits until the button shows as pressed: by then every message posted before the press has
// been handled.
bool WaitUntilPressed(HWND button) {
    DWORD deadline = GetTickCount() + 30000;
    while (static_cast<LONG>(GetTickCount() - deadline) < 0) {
        DWORD_PTR state = 0;
        // A sent message can overtake posted ones, so a single answer of "not pressed" proves
        // nothing and the question is repeated. A button that is gone or does not answer within 5
        // seconds ends the wait with false.
        if (!SendMessageTimeoutA(button, BM_GETSTATE, 0, 0, SMTO_ABORTIFHUNG, 5000, &state)) {
            return false;
        }
        if (state & BST_PUSHED) {
            return true;
        }
        Sleep(10);  // another process's button; nothing to wait on
    }
    return false;
}

// The window with the keyboard focus in the host's thread, once it is `expected` or the wait
// ran out: the dialog shows before its activation has set the focus.
HWND WaitForFocus(DWORD thread, HWND expected) {
    DWORD deadline = GetTickCount() + 10000;
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    // Also stops when the thread can no longer be queried; the result is then the last focus seen,
    // or null if there was none.
    while (GetGUIThreadInfo(thread, &gui) && gui.hwndFocus != expected &&
           static_cast<LONG>(GetTickCount() - deadline) < 0) {
        Sleep(10);  // another process's focus; nothing to wait on
    }
    return gui.hwndFocus;
}

TEST(AboutDialog, CaptionTextsAndLayoutByLanguage) {
    struct Case {
        int language;
        const char* caption;
        const char* firstLines;
    };
    // 1 is the German case, and both 2 and 5 must give English, so the choice is not tied to one
    // particular number.
    const Case cases[] = {
        {1,
         "Info \xFC"
         "ber QMR - TALMOD V3.1",
         "\r\n  QMR - TALMOD f\xFC"
         "r Windows V 3.1\r\n\r\n  "},
        {2, "About QMR - TALMOD V3.1", "\r\n  QMR - TALMOD for Windows V 3.1\r\n\r\n  "},
        {5, "About QMR - TALMOD V3.1", "\r\n  QMR - TALMOD for Windows V 3.1\r\n\r\n  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("language " + std::to_string(c.language));
        Host host(std::to_string(c.language));
        ASSERT_TRUE(host.Started());
        HWND dialog = host.WaitForDialog();
        ASSERT_NE(dialog, nullptr);

        EXPECT_EQ(TextOf(dialog), c.caption);
        HWND label = GetDlgItem(dialog, kSLabel0);
        std::string text = TextOf(label);
        // Compares only the beginning. The last two spaces of firstLines already belong to the
        // first contact line.
        EXPECT_EQ(text.compare(0, std::string(c.firstLines).size(), c.firstLines), 0) << text;
        // The search starts behind the opening lines, as these hold an empty line of their own
        // that would match too.
        EXPECT_NE(text.find("\r\n\r\n  ", std::string(c.firstLines).size()), std::string::npos)
            << "the empty line among the contact lines";

        // A client rectangle starts at (0,0), so right and bottom are its width and height.
        RECT client;
        GetClientRect(dialog, &client);
        EXPECT_EQ(client.right, 420);
        EXPECT_EQ(client.bottom, 242);
        RECT frame;
        GetWindowRect(dialog, &frame);
        int screenW = GetSystemMetrics(SM_CXSCREEN);
        int screenH = GetSystemMetrics(SM_CYSCREEN);
        // For a centred window left + right equals the screen width. Integer halving can cost one
        // pixel: 427 on 1920 gives left 746 and right 1173, which add up to 1919.
        EXPECT_LE(std::abs((frame.left + frame.right) - screenW), 1) << "centred across";
        EXPECT_LE(std::abs((frame.top + frame.bottom) - screenH), 1) << "centred down";
        LONG style = GetWindowLongA(dialog, GWL_STYLE);
        EXPECT_TRUE(style & WS_SYSMENU) << "a close button in the title bar";
        EXPECT_TRUE(style & WS_CAPTION);

        HWND button = GetDlgItem(dialog, kCommand1);
        EXPECT_EQ(TextOf(button), "&Ok");
        RECT b = ClientRectOf(dialog, button);
        EXPECT_EQ(b.left, 358);
        EXPECT_EQ(b.top, 31);
        EXPECT_EQ(b.right - b.left, 53);
        EXPECT_EQ(b.bottom - b.top, 29);
        // The button type is a number in the low style bits and not a flag, so it is masked out
        // and compared whole.
        LONG buttonType = GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK;
        EXPECT_EQ(buttonType, BS_PUSHBUTTON) << "not a default button";

        // Also needed for the end of this case, since Enter closes the dialog only while the
        // button has the focus.
        EXPECT_EQ(WaitForFocus(host.ThreadId(), button), button)
            << "Command1 has the focus when the dialog opens";

        HWND group = GetDlgItem(dialog, kGroupBox1);
        EXPECT_EQ(TextOf(group), "");
        EXPECT_EQ(GetWindowLongA(group, GWL_STYLE) & BS_TYPEMASK, BS_GROUPBOX);
        // Compared in the dialog's coordinates, like the label below, because both are children of
        // the dialog.
        RECT g = ClientRectOf(dialog, group);
        EXPECT_EQ(g.left, 54);
        EXPECT_EQ(g.top, 0);
        EXPECT_EQ(g.right - g.left, 289);
        EXPECT_EQ(g.bottom - g.top, 151);
        RECT l = ClientRectOf(dialog, label);
        EXPECT_EQ(l.left, 54 + 10);
        EXPECT_EQ(l.top, 0 + 12);
        EXPECT_GT(l.right - l.left, 100) << "the label sized itself to its text";
        // Three lines come from the product text, counting its empty ones, and six from the
        // contact lines. Nine lines of 12 pixels make 108, so more than 96 cannot be reached by
        // eight.
        EXPECT_GT(l.bottom - l.top, 8 * 12) << "nine lines of 12-pixel text";
        EXPECT_LE(l.right, g.right) << "the text stays inside the frame";
        EXPECT_LE(l.bottom, g.bottom);

        HWND symbol = GetDlgItem(dialog, kSymbol);
        RECT s = ClientRectOf(dialog, symbol);
        EXPECT_EQ(s.left, 10);
        EXPECT_EQ(s.top, 16);
        EXPECT_NE(SendMessageA(symbol, STM_GETICON, 0, 0), 0) << "an icon is shown";

        // Closing the dialog lets the host run to its end; exit code 0 then confirms that it
        // finished normally.
        PostKey(button, VK_RETURN);
        EXPECT_EQ(host.WaitForExit(), 0);
    }
}

// Every case gets its own host. A closing key is proved by the host's exit, and any other key by a
// dialog that is still there after the key was handled.
TEST(AboutDialog, KeysAndTheCloseButtonThatCloseItAndKeysThatDoNot) {
    enum class Action { Enter, Space, Escape, CloseButton, AltO, O, OtherKey };
    struct Case {
        const char* name;
        Action action;
        bool closes;
    };
    const Case cases[] = {
        {"Enter", Action::Enter, true},
        {"Space", Action::Space, true},
        {"Escape", Action::Escape, false},
        {"the title bar's close button", Action::CloseButton, true},
        {"Alt+O, the caption's access key", Action::AltO, true},
        {"O alone, as in a dialog", Action::O, true},
        {"another letter", Action::OtherKey, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host("2");
        ASSERT_TRUE(host.Started());
        HWND dialog = host.WaitForDialog();
        ASSERT_NE(dialog, nullptr);
        HWND button = GetDlgItem(dialog, kCommand1);
        switch (c.action) {
            case Action::Enter:
                PostKey(button, VK_RETURN);
                break;
            case Action::Space:
                PostKey(button, VK_SPACE);
                break;
            case Action::Escape:
                PostKey(button, VK_ESCAPE);
                break;
            case Action::CloseButton:
                // This is what a click on the title bar's button turns into; DefWindowProcA makes
                // a WM_CLOSE from it.
                PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
                break;
            case Action::AltO:
                // Bit 29 says that Alt is held. From this message TranslateMessage makes the
                // WM_SYSCHAR that the dialog's loop looks for.
                PostMessageA(button, WM_SYSKEYDOWN, 'O',
                             1 | (MapVirtualKeyA('O', MAPVK_VK_TO_VSC) << 16) | (1u << 29));
                PostMessageA(button, WM_SYSKEYUP, 'O',
                             1 | (MapVirtualKeyA('O', MAPVK_VK_TO_VSC) << 16) | (1u << 29) | (3u << 30));
                break;
            case Action::O:
                // Travels as a plain key press and becomes WM_CHAR in the dialog's loop, which
                // accepts either case of the letter.
                PostKey(button, 'O');
                break;
            case Action::OtherKey:
                PostKey(button, 'X');
                break;
        }
        if (c.closes) {
            EXPECT_EQ(host.WaitForExit(), 0);
            continue;
        }
        // Press Space down behind it: once the button shows pressed, the key before it has
        // been handled, and the dialog must still be there.
        PostMessageA(button, WM_KEYDOWN, VK_SPACE, 1 | (MapVirtualKeyA(VK_SPACE, MAPVK_VK_TO_VSC) << 16));
        // Asserted, since without the pressed state the checks below could run before the key
        // under test was handled.
        ASSERT_TRUE(WaitUntilPressed(button));
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_TRUE(host.Running());
        // Releasing Space completes the click, so the dialog closes by its button and the host can
        // end.
        PostMessageA(button, WM_KEYUP, VK_SPACE, 1 | (3u << 30));
        EXPECT_EQ(host.WaitForExit(), 0);
    }
}

TEST(AboutDialog, CentredWhereverTheMainWindowIsFreshEachTimeWithTheArrowCursor) {
    // One host shows two dialogs in a row here, so the second one shows whether the first left
    // anything behind.
    Host host("1 --owner 0 0 --twice --hourglass");
    ASSERT_TRUE(host.Started());
    HWND first = host.WaitForDialog();
    ASSERT_NE(first, nullptr);
    HWND owner = GetWindow(first, GW_OWNER);
    ASSERT_NE(owner, nullptr) << "owned by the application's main window";
    // Can be checked at once: the dialog disables its owner before it becomes visible, and
    // WaitForDialog returns only a visible one.
    EXPECT_FALSE(IsWindowEnabled(owner)) << "modal: the main window waits";
    RECT frame;
    GetWindowRect(first, &frame);
    EXPECT_LE(std::abs((frame.left + frame.right) - GetSystemMetrics(SM_CXSCREEN)), 1);
    EXPECT_LE(std::abs((frame.top + frame.bottom) - GetSystemMetrics(SM_CYSCREEN)), 1);
    PostKey(GetDlgItem(first, kCommand1), VK_RETURN);

    // The first dialog may still be on the screen just after the posted key, so its handle is
    // passed to be skipped.
    HWND second = host.WaitForDialog(first);
    ASSERT_NE(second, nullptr) << "a second activation shows a dialog of its own";
    EXPECT_EQ(TextOf(second),
              "Info \xFC"
              "ber QMR - TALMOD V3.1");
    // The first dialog was closed with Enter and this one by its title bar, so the host's final
    // checks cover both ways out.
    PostMessageA(second, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(host.WaitForExit(), 0)
        << "4: the main window was left disabled; 5: the cursor was not the arrow";
}

}  // namespace
