#pragma once

// Drives the real talmod.exe from another process, as a user would: start it, find its
// controls, type a program name, press buttons and menu items, answer its message boxes, read
// the grid through the program's own clipboard export, resize and close it.
//
// Everything that waits is a condition loop with a deadline; nothing sleeps for a fixed time.
// The program a Talmod object started, the programs that one started, and every process under
// one of the paths handed to KillOnExit are ended when the object goes, also when a test fails
// or crashes.

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace talmod::e2e {

using Millis = std::chrono::milliseconds;

// Long enough for a cold Wine on a slow, busy machine; a passing test never waits for it.
constexpr Millis kTimeout{30000};

// Polls cond every few milliseconds until it holds or the timeout runs out.
bool WaitFor(const std::function<bool()>& cond, Millis timeout = kTimeout);

// The Windows form of a path CMake handed in (a Linux path becomes Z:\...).
std::string DosPath(const std::string& path);

// The program under test: the TALMOD_EXE definition, or the environment variable TALMOD_EXE.
std::string TalmodExe();
// Directory of the end-to-end sample programs (E2E_FIXTURE_DIR), in Windows form.
std::string FixtureDir();
// C:\windows\TALMOD.INI.
std::string IniPath();

// ---- Processes ---------------------------------------------------------------------------

// Starts a program with the null device as its standard handles (see the driver's source for
// why); pi.hProcess is the caller's to close, pi.hThread is closed already.
bool StartProgram(const std::string& path, PROCESS_INFORMATION& pi);
// Full image path of a process, empty when it cannot be opened.
std::string ProcessImagePath(DWORD pid);
// Ids of the running processes whose image path equals path (ignoring case).
std::vector<DWORD> ProcessesWithPath(const std::string& path);
// Ids of the running processes that parent started.
std::vector<DWORD> ChildProcesses(DWORD parent);
// Ends every process whose image path equals path; returns how many were ended.
int TerminateProcessesWithPath(const std::string& path);

// A module as the test sees it itself: from its own Toolhelp snapshot and file queries.
struct ModuleInfo {
    std::string name;         // szModule
    std::string path;         // szExePath
    unsigned long long size;  // the file's size, 0 when the file cannot be read
    std::string fileVersion;  // FileVersion of the first translation, empty when none
    std::string productName;  // ProductName of the first translation, empty when none
};
// The module snapshot of a process; empty when it cannot be taken.
std::vector<ModuleInfo> SnapshotModules(DWORD pid);
// Waits until the module count of pid has stayed the same for a few polls in a row.
std::vector<ModuleInfo> SnapshotModulesWhenSettled(DWORD pid, Millis timeout = kTimeout);

// ---- Clipboard -----------------------------------------------------------------------------

bool EmptyClipboardNow();
// Replaces the clipboard's content with text (CF_TEXT).
bool PutClipboardText(const std::string& text);
// The CF_TEXT content, or nullopt when there is none (OpenClipboard is retried).
std::optional<std::string> ReadClipboardText();

// Splits the program's clipboard text into rows of cells. Lines end with CR LF; cells are
// separated by TAB. A text that does not end with CR LF yields a last row all the same.
std::vector<std::vector<std::string>> SplitRows(const std::string& text);

// ---- Windows -------------------------------------------------------------------------------

std::string ClassOf(HWND hwnd);
// The caption as the window manager holds it (no message to the window: safe while the
// program is busy). Right for buttons, statics and top-level windows.
std::string CaptionOf(HWND hwnd);
// The text through WM_GETTEXT (what an edit or combo box holds); waits for the program.
std::string TextOf(HWND hwnd);
// Window rectangle in the coordinates of parent's client area (the screen when parent is 0).
RECT RectIn(HWND hwnd, HWND parent);
RECT ClientRectOf(HWND hwnd);
// The first child of parent (any depth) with the class and caption given; empty = any.
HWND FindChild(HWND parent, const std::string& cls, const std::string& caption);

// A message box (or any "#32770" dialog) shown by the program.
struct Box {
    HWND hwnd = nullptr;
    std::string caption;
    std::string text;  // the static control 0xFFFF
    bool Has(int buttonId) const;
};

// ---- The program under test ----------------------------------------------------------------

class Talmod {
  public:
    struct Options {
        std::string exe = TalmodExe();
        // A fresh start without settings: C:\windows\TALMOD.INI is deleted first.
        bool deleteIni = true;
    };

    Talmod();
    explicit Talmod(Options options);
    ~Talmod();  // Kill()
    Talmod(const Talmod&) = delete;
    Talmod& operator=(const Talmod&) = delete;

    // Starts the program and waits for its visible, idle main window ("TForm1").
    bool Start(Millis timeout = kTimeout);
    bool Running() const;
    HWND Main() const { return main_; }
    DWORD Pid() const { return pid_; }
    HANDLE Process() const { return process_; }

    // A process started under this path (by the program or by the test) is ended at the end.
    void KillOnExit(const std::string& path);

    HWND Control(int id) const;  // GetDlgItem on the main window
    std::string Caption(int id) const { return CaptionOf(Control(id)); }
    bool Enabled(int id) const;
    bool MainEnabled() const { return IsWindowEnabled(main_) != FALSE; }

    // Text1 (the combo box): WM_SETTEXT, as typing would leave it.
    bool SetProgramName(const std::string& name);
    std::string ProgramName() const;
    // The items of Text1's drop-down list, in order.
    std::vector<std::string> ProgramList() const;

    // Posts WM_COMMAND to the main window as the button's click notification would; returns
    // at once, also when the command runs for a long time.
    bool PressButton(int id) const;
    // Posts WM_COMMAND with a menu item's id (another process cannot read the menu in Wine).
    bool ChooseMenu(int id) const;

    // The visible "#32770" windows of the program (message boxes, the open dialog), and waiting
    // for one with the caption given (any when empty; gives up early when the program ends).
    std::vector<Box> Boxes() const;
    std::optional<Box> WaitBox(const std::string& caption = "", Millis timeout = kTimeout) const;
    // Presses the button (IDOK, IDCANCEL, ...) and waits until the box is gone.
    bool Answer(const Box& box, int buttonId = IDOK, Millis timeout = kTimeout) const;

    // The check command. StartCheck presses StartButton; WaitCheckEnd waits until the check
    // has returned (PrintButton enabled, the start caption back: the command's last step) or a
    // box is up, which it returns. Since PrintButton is enabled for good by the first check,
    // StartCheck disables it first when a check has already run (EnableWindow from outside: a
    // probe, which the check's last step undoes), so that its re-enabling marks the end of this
    // one.
    bool StartCheck();
    struct CheckEnd {
        bool finished = false;   // the command's last step ran
        std::optional<Box> box;  // a box that came up first
    };
    CheckEnd WaitCheckEnd(Millis timeout = kTimeout);
    // Types the name, runs the check and waits for its end (finished, or a box).
    CheckEnd Check(const std::string& program, Millis timeout = kTimeout);

    // The grid's text through the program's own CopyClip command.
    std::optional<std::string> CopyGrid(Millis timeout = kTimeout) const;
    // The grid's rows (headings first) through CopyGrid; empty when nothing came.
    std::vector<std::vector<std::string>> GridRows(Millis timeout = kTimeout) const;

    // SetWindowPos with the outer size given, then waits until the window has that size.
    bool Resize(int width, int height) const;
    // Posts a left-button double click at client coordinates of hwnd (the main window or one
    // of its controls), as the mouse would.
    bool DoubleClick(HWND hwnd, int x, int y) const;

    // Asks the window to close (WM_CLOSE) and waits for the process to end.
    bool Close(Millis timeout = kTimeout);
    bool PostClose() const;
    bool WaitExit(Millis timeout = kTimeout);
    // Ends the program by force, the programs it started (its child processes, also those seen
    // before a Close) and every process under a KillOnExit path.
    void Kill();

  private:
    Options options_;
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
    HWND main_ = nullptr;
    std::string idleCaption_;  // StartButton's caption when the running check was started
    std::vector<std::string> killPaths_;
    std::vector<std::pair<DWORD, std::string>> children_;  // id and image path

    // Remembers the programs it started while it runs, to end them with it.
    void NoteChildren();
};

}  // namespace talmod::e2e
