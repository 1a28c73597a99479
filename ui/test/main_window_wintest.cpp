/*
 * Drives a real TForm1 with window messages and direct calls, and compares its controls, menus,
 * dialogs and cursor with fixed expectations. The fixture gives each test a new form, created with
 * no settings file and LanguageCode 1, and puts the file back afterwards. A modal box would block
 * the call that opens it, so a test that may meet one keeps a BoxWatcher alive around that call.
 * The watcher's records are static, so only one may be alive at a time.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <dlgs.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/ids.h"
#include "app/main_window.h"
#include "base/errors.h"
#include "ui/application.h"

namespace talmod {
namespace {

// Message boxes and dialogs shown on this thread: their caption and text are recorded and each
// is answered (with OK, unless the test answers itself) as soon as it is activated, so that the
// modal loop returns.
class BoxWatcher {
  public:
    struct Box {
        std::string caption;
        std::string text;
    };

    using Answer = std::function<void(HWND)>;

    // Records and answer are shared by all watchers, so a new one starts by clearing the first and
    // replacing the second. Both must be ready before the hook is installed, because Hook uses
    // them.
    explicit BoxWatcher(Answer answer = nullptr) {
        boxes_.clear();
        // Posted rather than sent, because the box is still being activated while the hook runs;
        // the modal loop takes the IDOK from the queue afterwards.
        answer_ = answer ? answer : [](HWND box) { PostMessageA(box, WM_COMMAND, IDOK, 0); };
        hook_ = SetWindowsHookExA(WH_CBT, &BoxWatcher::Hook, nullptr, GetCurrentThreadId());
    }
    ~BoxWatcher() { UnhookWindowsHookEx(hook_); }
    const std::vector<Box>& Boxes() const { return boxes_; }

  private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_ACTIVATE) {
            HWND box = reinterpret_cast<HWND>(wParam);
            char className[32] = {};
            GetClassNameA(box, className, sizeof(className));
            if (std::string(className) == "#32770") {
                char caption[256] = {};
                char text[512] = {};
                GetWindowTextA(box, caption, sizeof(caption));
                GetDlgItemTextA(box, 0xFFFF, text, sizeof(text));
                // Recorded before the answer runs, since an answer may change the dialog's
                // contents.
                boxes_.push_back(Box{caption, text});
                answer_(box);
            }
        }
        // For HCBT_ACTIVATE a nonzero result would prevent the activation, so the result of the
        // next hook is handed back unchanged.
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    HHOOK hook_;
    static std::vector<Box> boxes_;
    static Answer answer_;
};

std::vector<BoxWatcher::Box> BoxWatcher::boxes_;
BoxWatcher::Answer BoxWatcher::answer_;

std::string ClassOf(HWND hwnd) {
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof(name));
    return name;
}

std::string TextOf(HWND hwnd) {
    char text[256] = {};
    GetWindowTextA(hwnd, text, sizeof(text));
    return text;
}

RECT RectInParent(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A control that was never given a font answers WM_GETFONT with null; the result is then all
// zeros, with height 0 and an empty face name.
LOGFONTA FontOf(HWND hwnd) {
    LOGFONTA lf{};
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
    if (font) {
        GetObjectA(font, sizeof(lf), &lf);
    }
    return lf;
}

std::string MenuText(HMENU menu, int position) {
    char text[128] = {};
    GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof(text), MF_BYPOSITION);
    return text;
}

// The main window as the program creates it, with the settings file out of the way so that the
// designer's (and the default settings') values hold.
class MainWindow : public ::testing::Test {
  protected:
    static constexpr const char* kIni = "C:\\windows\\TALMOD.INI";

    void SetUp() override {
        // The settings file of whoever ran before is put back afterwards.
        std::ifstream in(kIni, std::ios::binary);
        if (in) {
            savedIni_ = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        in.close();
        DeleteFileA(kIni);
        LanguageCode = 1;
        form_.Create();
        ASSERT_NE(form_.Handle(), nullptr);
        hwnd_ = form_.Handle();
    }

    void TearDown() override {
        // A test may have closed the window already. If not, the File menu is enabled first,
        // because the form refuses WM_CLOSE while that menu is disabled and the window would stay
        // open.
        if (IsWindow(hwnd_)) {
            form_.EnableFileMenu(true);
            SendMessageA(hwnd_, WM_CLOSE, 0, 0);
        }
        // Closing the main window ends the message loop; this test has none to end.
        MSG msg;
        // A WM_QUIT left in the queue would end the next message loop on this thread, such as that
        // of a dialog in a later test.
        while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        LanguageCode = 1;
        // Whatever the test left in the settings file is removed before the saved bytes go back;
        // if there was no file before, none remains.
        DeleteFileA(kIni);
        if (savedIni_) {
            std::ofstream(kIni, std::ios::binary) << *savedIni_;
        }
    }

    HWND Control(int id) const { return GetDlgItem(hwnd_, id); }
    // Sent, not posted, so the handler has finished when this returns. A command that opens a
    // dialog therefore needs its BoxWatcher beforehand.
    void Command(int id) { SendMessageA(hwnd_, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    void DoubleClick(HWND target, int x, int y) {
        SendMessageA(target, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
    }

    TForm1 form_;
    HWND hwnd_ = nullptr;
    // Empty when no settings file existed, which differs from a file of zero length: that one is
    // written back.
    std::optional<std::string> savedIni_;
};

TEST_F(MainWindow, ControlsHaveTheirClassesPlacesCaptionsAndFonts) {
    EXPECT_EQ(ClassOf(hwnd_), "TForm1");
    struct Expected {
        int id;
        const char* className;
        int x, y, width, height;  // width/height 0: not fixed by the designer
        const char* caption;
        // 0 skips the font check, as for the grid, whose font height is read from the grid object
        // in the next test.
        int fontHeight;
        bool enabled;
    } controls[] = {
        {ids::kLabel1, "Static", 8, 8, 0, 0, "&Programm:", -12, true},
        {ids::kText1, "ComboBox", 8, 24, 257, 21, "", -11, true},
        {ids::kSearchFileButton, "Button", 270, 24, 85, 19, "D&urchsuchen", -12, true},
        {ids::kStartButton, "Button", 360, 24, 85, 19, "&Version's Check", -12, true},
        {ids::kPrintButton, "Button", 450, 24, 85, 19, "D&rucken", -12, false},
        {ids::kInfoButton, "Button", 540, 24, 85, 19, "&Info", -12, true},
        {ids::kTabelle, "TStringGrid", 8, 48, 0, 0, "", 0, true},
    };
    for (const Expected& c : controls) {
        HWND h = Control(c.id);
        ASSERT_NE(h, nullptr) << c.id;
        // Windows does not distinguish case in class names, so "COMBOBOX" would be as good as
        // "ComboBox".
        EXPECT_STRCASEEQ(ClassOf(h).c_str(), c.className) << c.id;
        const RECT r = RectInParent(h);
        EXPECT_EQ(r.left, c.x) << c.id;
        EXPECT_EQ(r.top, c.y) << c.id;
        if (c.width) {
            EXPECT_EQ(r.right - r.left, c.width) << c.id;
            EXPECT_EQ(r.bottom - r.top, c.height) << c.id;
        }
        // The program box holds editable text, not a caption, so its table entry is not compared.
        if (c.id != ids::kText1) {
            EXPECT_EQ(TextOf(h), c.caption) << c.id;
        }
        if (c.fontHeight) {
            const LOGFONTA lf = FontOf(h);
            EXPECT_EQ(lf.lfHeight, c.fontHeight) << c.id;
            EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif") << c.id;
        }
        EXPECT_EQ(IsWindowEnabled(h) != FALSE, c.enabled) << c.id;
    }
    // The combo box is an editable one: its text lives in an edit child.
    EXPECT_NE(FindWindowExA(Control(ids::kText1), nullptr, "Edit", nullptr), nullptr);
    // The label is at least as large as the designer made it, and shows its whole caption.
    const RECT label = RectInParent(Control(ids::kLabel1));
    EXPECT_GE(label.right - label.left, 40);
    EXPECT_GE(label.bottom - label.top, 12);
}

TEST_F(MainWindow, GridStartsWithHeadingsAndOneEmptyRow) {
    const GridModel& grid = form_.Tabelle.Model();
    EXPECT_EQ(grid.ColCount(), 8);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.FixedRows(), 1);
    const int widths[] = {78, 120, 87, 81, 64, 60, 48, 52};
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(form_.ColumnWidth(c), widths[c]) << c;
        // Cell takes the column first, so this reads row 1, the only row under the headings.
        EXPECT_EQ(grid.Cell(c, 1), "") << c;
    }
    EXPECT_EQ(form_.Heading(0), "Name");
    EXPECT_EQ(form_.Heading(4), "Filegr\xF6sse");
    EXPECT_EQ(form_.Tabelle.FontHeight(), -12);
    // Window creation sets the row height from the screen: a sixth of its pixels per inch.
    HDC dc = GetDC(nullptr);
    const int ppi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    // At 96 pixels per inch this is 16, at 120 it is 20.
    EXPECT_EQ(form_.Tabelle.DefaultRowHeight(), ppi / 6);
}

TEST_F(MainWindow, TabOrderRunsFromTheGridToTheProgramBox) {
    // Creation order decides the tab order.
    std::vector<int> order;
    for (HWND h = GetWindow(hwnd_, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        order.push_back(GetDlgCtrlID(h));
    }
    const std::vector<int> expected = {ids::kTabelle,     ids::kSearchFileButton, ids::kStartButton,
                                       ids::kPrintButton, ids::kInfoButton,       ids::kLabel1,
                                       ids::kText1};
    EXPECT_EQ(order, expected);

    // Walking with Tab skips the disabled print button and the label, and wraps around.
    std::vector<int> walk;
    HWND h = Control(ids::kTabelle);
    // Five steps make one full round: three enabled buttons, the program box, and the grid again.
    for (int i = 0; i < 5; ++i) {
        h = GetNextDlgTabItem(hwnd_, h, FALSE);
        walk.push_back(GetDlgCtrlID(h));
    }
    const std::vector<int> expectedWalk = {ids::kSearchFileButton, ids::kStartButton, ids::kInfoButton,
                                           ids::kText1, ids::kTabelle};
    EXPECT_EQ(walk, expectedWalk);
}

TEST_F(MainWindow, KeyboardMovesTheFocusAsInADialog) {
    // Keys are posted so that they pass through the message loop, where dialog navigation turns
    // Tab and access keys into focus changes; sent straight to the control they would bypass it.
    // ProcessMessages then handles them before press returns, so the focus can be checked at once.
    auto press = [&](WPARAM key, bool alt) {
        HWND focus = GetFocus();
        if (alt) {
            PostMessageA(focus, WM_SYSKEYDOWN, key, 0x20000000);
            // Access keys are matched by the character in WM_SYSCHAR, not by the key code; tolower
            // gives what the unshifted key produces, 'p' for 'P'.
            PostMessageA(focus, WM_SYSCHAR, static_cast<WPARAM>(tolower(static_cast<int>(key))), 0x20000000);
        } else {
            PostMessageA(focus, WM_KEYDOWN, key, 0);
        }
        ui::Application::Instance().ProcessMessages();
    };
    // Each key goes to the window that GetFocus returns, so the form has to be shown and active
    // before the first press.
    form_.Show(SW_SHOWNORMAL);
    SetForegroundWindow(hwnd_);
    form_.Tabelle.Focus();
    ui::Application::Instance().ProcessMessages();
    ASSERT_EQ(GetFocus(), Control(ids::kTabelle));

    press(VK_TAB, false);
    EXPECT_EQ(GetFocus(), Control(ids::kSearchFileButton));
    // The label's access key goes to the program box (its edit).
    press('P', true);
    // IsChild is false for the window itself, so the combo box needs its own comparison beside its
    // edit child.
    EXPECT_TRUE(IsChild(Control(ids::kText1), GetFocus()) || GetFocus() == Control(ids::kText1));
    press(VK_TAB, false);
    EXPECT_EQ(GetFocus(), Control(ids::kTabelle));
    // In the grid the arrows move the selection, not the focus.
    form_.Tabelle.SetRowCount(5);
    // With the initial two rows, row 1 would be the last and the selection could not move; with
    // five it goes from 1 to 2.
    press(VK_DOWN, false);
    EXPECT_EQ(GetFocus(), Control(ids::kTabelle));
    EXPECT_EQ(form_.Tabelle.Row(), 2);
}

TEST_F(MainWindow, MenuHasItsItemsIdsAndStates) {
    HMENU bar = GetMenu(hwnd_);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 3);
    EXPECT_EQ(MenuText(bar, 0), "&Datei");
    EXPECT_EQ(MenuText(bar, 1), "&Option");
    EXPECT_EQ(MenuText(bar, 2), "Inf&o");
    // An entry that opened a submenu would give -1 here, so this also shows that the third entry
    // is a plain command.
    EXPECT_EQ(GetMenuItemID(bar, 2), static_cast<UINT>(ids::kInfo1));

    HMENU file = GetSubMenu(bar, 0);
    struct Item {
        int id;
        const char* caption;
        bool enabled;
    } items[] = {
        {ids::kDurchsuchen1, "&Durchsuchen", true},
        {ids::kDrucken1, "D&rucken", true},
        {ids::kCopyClip, "In Zwischenablage kopieren", false},
        {0, "", true},  // the separator
        {ids::kVersionsCheck1, "&Version's-Check", true},
        {ids::kProgrammbeenden1, "Programm &beenden", true},
    };
    ASSERT_EQ(GetMenuItemCount(file), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(GetMenuItemID(file, i), static_cast<UINT>(items[i].id)) << i;
        EXPECT_EQ(MenuText(file, i), items[i].caption) << i;
        const UINT state = GetMenuState(file, static_cast<UINT>(i), MF_BYPOSITION);
        if (items[i].id == 0) {
            EXPECT_TRUE(state & MF_SEPARATOR);
        } else {
            // MF_ENABLED is 0, so an enabled item shows only by the absence of MF_GRAYED.
            EXPECT_EQ((state & MF_GRAYED) == 0, items[i].enabled) << i;
        }
    }
    HMENU option = GetSubMenu(bar, 1);
    ASSERT_EQ(GetMenuItemCount(option), 1);
    EXPECT_EQ(GetMenuItemID(option, 0), static_cast<UINT>(ids::kWaitForAnswer));
    EXPECT_EQ(MenuText(option, 0), "&Erweiterte Bibliotheksuche");
    EXPECT_FALSE(GetMenuState(option, 0, MF_BYPOSITION) & MF_CHECKED);
}

TEST_F(MainWindow, ExtendedSearchItemTogglesItsCheckMark) {
    HMENU option = GetSubMenu(GetMenu(hwnd_), 1);
    Command(ids::kWaitForAnswer);
    EXPECT_TRUE(GetMenuState(option, 0, MF_BYPOSITION) & MF_CHECKED);
    EXPECT_TRUE(form_.ExtendedSearch());
    Command(ids::kWaitForAnswer);
    EXPECT_FALSE(GetMenuState(option, 0, MF_BYPOSITION) & MF_CHECKED);
    EXPECT_FALSE(form_.ExtendedSearch());
}

TEST_F(MainWindow, ItemsOfADisabledMenuDoNothing) {
    form_.EnableFileMenu(false);
    // For an entry with a submenu, GetMenuState puts the number of items above the flag byte, so
    // the flag is tested with a mask and not by equality.
    EXPECT_TRUE(GetMenuState(GetMenu(hwnd_), 0, MF_BYPOSITION) & MF_GRAYED);
    {
        // SendMessage bypasses the graying, so the form itself must drop the command. If it closed
        // instead, the refusal box would appear, and the watcher would record it and keep the test
        // from hanging.
        BoxWatcher watcher;
        Command(ids::kProgrammbeenden1);  // a user cannot reach it: nothing happens, not even the box
        EXPECT_TRUE(watcher.Boxes().empty());
    }
    EXPECT_TRUE(IsWindow(hwnd_));
    // The Option menu is not part of it.
    Command(ids::kWaitForAnswer);
    EXPECT_TRUE(form_.ExtendedSearch());
}

TEST_F(MainWindow, GridFollowsTheWindowSizeOnlyAboveItsMinimum) {
    // Sizes are those of the outer window, and each direction has its own threshold. From width
    // 644 the grid takes the client width less 20, from height 160 the client height less 70;
    // below that it is 617 wide or 159 high. So 643x500 keeps the fixed width but still grows in
    // height.
    struct Case {
        int width;
        int height;
        bool growsWide;
        bool growsHigh;
    } cases[] = {
        {700, 500, true, true},  {644, 160, true, true},
        {643, 500, false, true},  // narrower than 644: the grid keeps 617, past the window's edge
        {700, 159, true, false}, {400, 120, false, false},
    };
    for (const Case& c : cases) {
        SetWindowPos(hwnd_, nullptr, 10, 10, c.width, c.height, SWP_NOZORDER | SWP_NOACTIVATE);
        RECT outer;
        GetWindowRect(hwnd_, &outer);
        // Windows may refuse a size below a window's minimum, and the case would then not test the
        // size it names.
        ASSERT_EQ(outer.right - outer.left, c.width);
        RECT client;
        GetClientRect(hwnd_, &client);
        const RECT grid = RectInParent(Control(ids::kTabelle));
        EXPECT_EQ(grid.left, 8);
        EXPECT_EQ(grid.top, 48);
        EXPECT_EQ(grid.right - grid.left, c.growsWide ? client.right - 20 : 617)
            << c.width << "x" << c.height;
        if (c.growsHigh) {
            // With a tall caption and menu the client height could fall below 70, and a window has
            // no negative height. The literal is 0L because std::max needs both arguments of one
            // type and RECT holds LONG.
            EXPECT_EQ(grid.bottom - grid.top, std::max(client.bottom - 70, 0L)) << c.width << "x" << c.height;
        } else {
            // In the 700x159 case the grid was taller just before, so its height must be set back
            // to 159, not merely left alone.
            EXPECT_EQ(grid.bottom - grid.top, 159) << c.width << "x" << c.height;
        }
    }
}

TEST_F(MainWindow, DoubleClickOnTheFreeAreaOnlyShowsTheDiagnostic) {
    BoxWatcher watcher;
    DoubleClick(Control(ids::kTabelle), 20, 30);
    DoubleClick(Control(ids::kStartButton), 5, 5);
    // The disabled print button passes the mouse on to the window; it is still not free area.
    DoubleClick(hwnd_, 460, 30);
    EXPECT_TRUE(watcher.Boxes().empty());

    // The last button ends at 540 + 85 = 625 and the grid starts at y 48, so this point touches no
    // control.
    DoubleClick(hwnd_, 640, 10);
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_EQ(watcher.Boxes()[0].caption, "Test");
    EXPECT_EQ(watcher.Boxes()[0].text, "Test-12");
}

TEST_F(MainWindow, CloseIsRefusedWhileTheFileMenuIsDisabled) {
    struct Case {
        int languageCode;
        const char* caption;
        const char* text;
    } cases[] = {
        {1, "Programm l\xE4uft noch!",
         "Bitte erst Abbruch bet\xE4tigen, sonst kann das Programm nicht beendet werden"},
        {2, "Program is still running!", "Please press Cancel button before you close programm"},
        {3, "Program is still running!", "Please press Cancel button before you close programm"},
    };
    form_.EnableFileMenu(false);
    for (const Case& c : cases) {
        LanguageCode = c.languageCode;
        // A new watcher for each language empties the records, so the count is 1 every time
        // instead of rising to 3.
        BoxWatcher watcher;
        SendMessageA(hwnd_, WM_CLOSE, 0, 0);
        ASSERT_EQ(watcher.Boxes().size(), 1u) << c.languageCode;
        EXPECT_EQ(watcher.Boxes()[0].caption, c.caption);
        EXPECT_EQ(watcher.Boxes()[0].text, c.text);
        EXPECT_TRUE(IsWindow(hwnd_));
    }
    form_.EnableFileMenu(true);
    BoxWatcher watcher;
    SendMessageA(hwnd_, WM_CLOSE, 0, 0);
    EXPECT_TRUE(watcher.Boxes().empty());
    EXPECT_FALSE(IsWindow(hwnd_));
    EXPECT_EQ(form_.List(), nullptr);  // released with the window
}

TEST_F(MainWindow, BrowsePresetsTheNameAndTakesTheChosenFile) {
    SendMessageA(Control(ids::kText1), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("C:\\windows\\notepad.exe"));
    std::string preset;
    {
        BoxWatcher watcher([&](HWND dialog) {
            // The system's own file name box: an edit on older systems, a combo box on newer ones.
            HWND name = GetDlgItem(dialog, edt1);
            if (!name) {
                name = GetDlgItem(dialog, cmb13);
            }
            preset = TextOf(name);
            SetWindowTextA(name, "C:\\windows\\regedit.exe");
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
        // The handler is called directly here, while the cancelled run below goes through the menu
        // command, so both ways to the dialog are used.
        form_.SearchFileButtonClick();
        ASSERT_EQ(watcher.Boxes().size(), 1u);
    }
    // Only the file name is looked for, since the dialog may show it with or without its folder.
    EXPECT_NE(preset.find("notepad.exe"), std::string::npos) << preset;
    EXPECT_STRCASEEQ(form_.ProgramText().c_str(), "C:\\windows\\regedit.exe");

    // Cancelled, the name stays.
    {
        BoxWatcher watcher([](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
        Command(ids::kDurchsuchen1);
        ASSERT_EQ(watcher.Boxes().size(), 1u);
    }
    EXPECT_STRCASEEQ(form_.ProgramText().c_str(), "C:\\windows\\regedit.exe");
}

TEST_F(MainWindow, HourglassShowsOverTheWindowAndItsControls) {
    // LoadCursor returns the same shared handle for a system cursor each time, so cursors can be
    // compared by handle.
    const HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    form_.SetHourglass(true);
    for (HWND target : {hwnd_, Control(ids::kTabelle), Control(ids::kStartButton)}) {
        // Back to the arrow before each target, so that an hourglass left by the previous one
        // cannot satisfy the check.
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(GetCursor(), wait) << ClassOf(target);
    }
    form_.SetHourglass(false);
    // The window chooses its cursor when it gets WM_SETCURSOR, so the message is sent again after
    // the hourglass is switched off.
    SendMessageA(hwnd_, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd_), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
}

TEST_F(MainWindow, ErrorsOfAHandlerReachTheDefaultHandlerAndTheWindowGoesOn) {
    ui::Application::Instance().SetTitle("QMR - TALMOD V3.0");
    // Replaces the browse handler, so no file dialog opens. The exception starts inside a
    // SendMessage call and must be caught before it leaves the window procedure; it may not unwind
    // through the system's code.
    form_.Durchsuchen1->onClick = [] { throw PlatformError("Something failed"); };
    BoxWatcher watcher;
    Command(ids::kDurchsuchen1);
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_EQ(watcher.Boxes()[0].caption, "QMR - TALMOD V3.0");
    // The thrown text has no full stop; the one expected here is added on the way to the box.
    EXPECT_EQ(watcher.Boxes()[0].text, "Something failed.");
    EXPECT_TRUE(IsWindow(hwnd_));
}

}  // namespace
}  // namespace talmod
