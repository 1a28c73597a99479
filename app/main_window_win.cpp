/*
 * Builds the main window with its menu and controls, ties clicks to handlers, and serves command_
 * as its host, passing most system work on to CheckSystem. Create comes before Show: it makes the
 * window, publishes it through g_form1 and ends in FormCreate, which sets the flag that lets Show
 * fill the drop-down list. A check starts in StartButtonClick, works on list_ and reaches the
 * controls through the CheckHost methods. Printing and copying read the grid's model, not list_,
 * which FormClose drops.
 */
#include "app/main_window.h"

#include <windows.h>

#include <algorithm>

#include "app/check_system.h"
#include "app/drop_down_width.h"
#include "app/ids.h"
#include "app/result_grid.h"
#include "app/settings.h"
#include "base/errors.h"
#include "inspect/locale_format.h"
#include "inspect/module_walk.h"
#include "output/clipboard_text.h"
#include "output/print_report.h"
#include "ui/app_icon.h"
#include "ui/application.h"
#include "ui/clipboard.h"
#include "ui/screen.h"
#include "verinfo/about_dialog.h"

namespace talmod {

// Inside TForm1 the member function LanguageCode() hides this variable, so the methods below write
// talmod::LanguageCode to reach it.
int LanguageCode = 1;

namespace {

// Set in Create as soon as the window exists, so that code called from FormCreate can already use
// Form1().
TForm1* g_form1 = nullptr;

// Designer values of the window and its controls, at 96 pixels per inch.
constexpr int kDesignerLeft = 144;
constexpr int kDesignerTop = 92;
constexpr int kDesignerWidth = 784;
constexpr int kDesignerHeight = 538;
// Holds only until FormCreate sets a sixth of the screen's pixels per inch, for example 96 / 6 =
// 16.
constexpr int kDesignerRowHeight = 15;
// The widths add up to 590, which fits into the 617 of kGridMinWidth.
constexpr int kDesignerColWidths[kGridColumns] = {78, 120, 87, 81, 64, 60, 48, 52};
constexpr COLORREF kYellow = RGB(255, 255, 0);

// The grid keeps its designer size until the window is large enough to give it more.
constexpr int kGridLeft = 8;
constexpr int kGridTop = 48;
constexpr int kGridMinWidth = 617;
constexpr int kGridMinHeight = 159;
constexpr int kWidthForGrowing = 644;
constexpr int kHeightForGrowing = 160;

// Refreshes the grid's view when the model changed under it, also when the change stopped
// half-way with an error.
class GridRefresh {
  public:
    explicit GridRefresh(ui::StringGrid& grid) : grid_(grid) {}
    ~GridRefresh() { grid_.ModelChanged(); }
    GridRefresh(const GridRefresh&) = delete;
    GridRefresh& operator=(const GridRefresh&) = delete;

  private:
    ui::StringGrid& grid_;
};

}  // namespace

TForm1* Form1() {
    return g_form1;
}

// command_ is the last member declared, so the controls and the list it reaches through this host
// are constructed before it and destroyed after it.
TForm1::TForm1() : command_(*this) {
    CMDialog.filter = "Programme (*.exe)|*.EXE";
}

// The comparison keeps a form that was never published, or was replaced by another, from clearing
// the other one's pointer.
TForm1::~TForm1() {
    if (g_form1 == this) {
        g_form1 = nullptr;
    }
}

// The item pointers are null until this has run, and FormCloseQuery, ExtendedSearch and others use
// them unchecked. Create therefore calls it before the window exists and can receive messages.
void TForm1::BuildMenu() {
    Datei1 = &MainMenu.AddPopup("&Datei");
    Durchsuchen1 = &MainMenu.AddItem(Datei1, ids::kDurchsuchen1, "&Durchsuchen");
    Drucken1 = &MainMenu.AddItem(Datei1, ids::kDrucken1, "D&rucken");
    CopyClip = &MainMenu.AddItem(Datei1, ids::kCopyClip, "In Zwischenablage kopieren");
    MainMenu.AddSeparator(*Datei1);
    VersionsCheck1 = &MainMenu.AddItem(Datei1, ids::kVersionsCheck1, "&Version's-Check");
    Programmbeenden1 = &MainMenu.AddItem(Datei1, ids::kProgrammbeenden1, "Programm &beenden");
    Option1 = &MainMenu.AddPopup("&Option");
    WaitForAnswer = &MainMenu.AddItem(Option1, ids::kWaitForAnswer, "&Erweiterte Bibliotheksuche");
    Info1 = &MainMenu.AddItem(nullptr, ids::kInfo1, "Inf&o");

    // Stays off, like PrintButton, until EnablePrintAndCopy is called.
    CopyClip->SetEnabled(false);

    // The handlers capture this, so the form must not change its address once they are set. Menu
    // items and buttons for the same action call the same method.
    Durchsuchen1->onClick = [this] { SearchFileButtonClick(); };
    Drucken1->onClick = [this] { PrintButtonClick(); };
    CopyClip->onClick = [this] { CopyToClipboard(); };
    VersionsCheck1->onClick = [this] { StartButtonClick(); };
    Programmbeenden1->onClick = [this] { ProgrammEnde(); };
    WaitForAnswer->onClick = [this] { WaitForAnswerClick(); };
    Info1->onClick = [this] { InfoButtonClick(); };
}

// Needs hwnd_ and both fonts, so Create calls it only after the window has been made.
void TForm1::CreateControls() {
    // Creation order is the tab order.
    ui::StringGrid::CreateArgs grid;
    grid.parent = hwnd_;
    grid.id = ids::kTabelle;
    grid.x = kGridLeft;
    grid.y = kGridTop;
    grid.width = kGridMinWidth;
    // A starting value only: Create calls FormResize right afterwards, which sets the size from
    // the window.
    grid.height = 345;
    grid.colCount = kGridColumns;
    // The heading row and one empty row below it.
    grid.rowCount = 2;
    grid.fixedRows = 1;
    grid.defaultRowHeight = kDesignerRowHeight;
    grid.colWidths.assign(std::begin(kDesignerColWidths), std::end(kDesignerColWidths));
    grid.color = kYellow;
    grid.fontName = "Arial";
    grid.fontHeight = -12;
    Tabelle.Create(grid);

    // The buttons stand 90 pixels apart, 85 for the width and 5 for the gap: the first runs from
    // 270 to 355, the next starts at 360.
    auto button = [this](ui::Button& b, int id, int x, const char* caption) {
        ui::ControlArgs a;
        a.parent = hwnd_;
        a.id = id;
        a.x = x;
        a.y = 24;
        a.width = 85;
        a.height = 19;
        a.text = caption;
        a.font = controlFont_.Handle();
        b.Create(a);
    };
    button(SearchFileButton, ids::kSearchFileButton, 270, "D&urchsuchen");
    button(StartButton, ids::kStartButton, 360, "&Version's Check");
    button(PrintButton, ids::kPrintButton, 450, "D&rucken");
    button(InfoButton, ids::kInfoButton, 540, "&Info");
    PrintButton.SetEnabled(false);

    ui::ControlArgs label;
    label.parent = hwnd_;
    label.id = ids::kLabel1;
    label.x = 8;
    label.y = 8;
    label.width = 50;
    label.height = 13;
    label.text = "&Programm:";
    label.font = controlFont_.Handle();
    Label1.Create(label);

    ui::ComboBox::CreateArgs combo;
    combo.parent = hwnd_;
    combo.id = ids::kText1;
    combo.x = 8;
    combo.y = 24;
    combo.width = 257;
    combo.height = 21;
    combo.itemHeight = 13;
    combo.font = windowFont_.Handle();
    Text1.Create(combo);

    SearchFileButton.onClick = [this] { SearchFileButtonClick(); };
    StartButton.onClick = [this] { StartButtonClick(); };
    PrintButton.onClick = [this] { PrintButtonClick(); };
    InfoButton.onClick = [this] { InfoButtonClick(); };
}

// The order matters: the controls take the font handles and the window takes the menu, so those
// come first. FormResize needs the grid, and FormCreate comes last because the settings and
// captions go into controls that must exist by then.
void TForm1::Create() {
    windowFont_.Reset("MS Sans Serif", -11);
    controlFont_.Reset("MS Sans Serif", -12);
    BuildMenu();
    ui::Form::CreateArgs args;
    args.className = kClassName;
    args.caption = kDesignerCaption;
    args.x = kDesignerLeft;
    args.y = kDesignerTop;
    args.width = kDesignerWidth;
    args.height = kDesignerHeight;
    args.icon = ui::ProgramIcon();
    args.menu = &MainMenu;
    ui::Form::Create(args);
    // Thrown before g_form1 is set, so Form1() stays null when there is no window.
    if (!hwnd_) {
        throw PlatformError("Cannot create the main window (error " + std::to_string(GetLastError()) + ")");
    }
    g_form1 = this;
    ui::Application::Instance().SetMainWindow(hwnd_);
    CreateControls();
    SetActiveControl(Tabelle.Handle());
    FormResize();
    FormCreate();
}

// An error is handed to HandleException and goes no further, so Create still returns normally and
// the window can be shown. The flag for the program list is set last, so an error in an earlier
// step also leaves the drop-down list empty.
void TForm1::FormCreate() {
    // The steps run in this order; an error skips the rest, and the window opens with the
    // designer values of whatever was not applied yet.
    try {
        // 1. The list the checks fill.
        list_ = std::make_unique<ModuleList>();
        // 2. The stored settings.
        LoadFormSettings(*this);
        // 3. The row height follows the screen.
        Tabelle.SetDefaultRowHeight(ui::ScreenPixelsPerInch() / 6);
        // 4. The language, normalised and stored at once.
        StoreFormLanguage(*this);
        // 5. The captions and headings of the language.
        ApplyFormLanguage(*this);
        // 6. The running programs, once; the list is not refreshed later. Filled by Show,
        // right after the first paint.
        programListPending_ = true;
    } catch (...) {
        ui::Application::Instance().HandleException();
    }
}

void TForm1::Show(int showCommand) {
    Form::Show(showCommand);
    // Wine puts what was painted on the screen only when the program next waits for input, or
    // when GDI is flushed.
    GdiFlush();
    FillProgramList();
}

void TForm1::FillProgramList() {
    if (!programListPending_) {
        return;
    }
    // Cleared before the work starts: neither a second Show nor one after an error half-way adds
    // the same programs again.
    programListPending_ = false;
    try {
        for (const std::string& program : ListRunningPrograms(SystemInspectPlatform())) {
            Text1.AddItem(program);
        }
        // Measures the finished list, so it has to follow the last AddItem. After an error above,
        // the entries added so far stay and the list keeps its former width.
        FitDropDownWidth();
    } catch (...) {
        ui::Application::Instance().HandleException();
    }
}

// Two programs in one deep folder differ only at the end of their paths: the list is as wide
// as its longest entry, within the screen, while the box keeps its designer width.
void TForm1::FitDropDownWidth() {
    const HWND box = Text1.Handle();
    HDC dc = GetDC(box);
    if (dc == nullptr) {
        return;
    }
    // A new device context measures with the system font, so the box's own font has to be selected
    // first or the widths would not match what the list draws.
    const HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(box, WM_GETFONT, 0, 0)));
    int longest = 0;
    const int count = Text1.Count();
    for (int i = 0; i < count; ++i) {
        const std::string item = Text1.Item(i);
        SIZE size{};
        if (GetTextExtentPoint32A(dc, item.c_str(), static_cast<int>(item.size()), &size)) {
            longest = std::max(longest, static_cast<int>(size.cx));
        }
    }
    // The box's font must not stay selected in a context that is given back.
    SelectObject(dc, oldFont);
    ReleaseDC(box, dc);

    // The list's borders, the room a list item leaves beside its text, and its scroll bar.
    const int margins = 2 * GetSystemMetrics(SM_CXEDGE) + 8 + GetSystemMetrics(SM_CXVSCROLL);
    // The primary screen's width is the fallback; normally the work area of the monitor nearest to
    // the box replaces it, so a second monitor of another size gets its own limit.
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoA(MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor)) {
        screenWidth = monitor.rcWork.right - monitor.rcWork.left;
    }
    RECT rect{};
    GetWindowRect(box, &rect);
    // With margins of 29, a box of 257 and a screen of 1280, a longest entry of 400 gives 429,
    // while one of 100 gives 129 and so the box's 257.
    const int width = DropDownWidth(longest, margins, rect.right - rect.left, screenWidth);
    SendMessageA(box, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
}

void TForm1::SetHeading(int column, const std::string& heading) {
    Tabelle.SetCell(column, 0, heading);
}

std::string TForm1::Heading(int column) const {
    return Tabelle.Cell(column, 0);
}

void TForm1::SearchFileButtonClick() {
    CMDialog.fileName = Text1.Text();
    // A cancelled dialog leaves the text of Text1 as it was.
    if (CMDialog.Execute(hwnd_)) {
        Text1.SetText(CMDialog.fileName);
    }
}

void TForm1::StartButtonClick() {
    // FormClose drops the list, and FormCreate may have failed to make it; the command takes a
    // reference and needs a real one.
    if (!list_) {
        list_ = std::make_unique<ModuleList>();
    }
    command_.StartButtonClick(*list_);
}

void TForm1::PrintButtonClick() {
    PrintReport(Tabelle.Model(), Text1.Text(), talmod::LanguageCode);
}

void TForm1::CopyToClipboard() {
    ui::Clipboard::SetText(hwnd_, ClipboardText(Tabelle.Model()));
}

void TForm1::InfoButtonClick() {
    ShowAboutDialog(talmod::LanguageCode);
}

// Goes through WM_CLOSE, so the menu item asks FormCloseQuery just as the window's close box does.
// SendMessageA returns only after the close was handled, so the window may be gone by then.
void TForm1::ProgrammEnde() {
    if (hwnd_) {
        SendMessageA(hwnd_, WM_CLOSE, 0, 0);
    }
}

// Windows does not toggle a menu item's check mark on a click. The mark is itself the setting:
// ExtendedSearch reads it back from the item.
void TForm1::WaitForAnswerClick() {
    WaitForAnswer->SetChecked(!WaitForAnswer->Checked());
}

void TForm1::FormResize() {
    // Resize messages can arrive while the window is being created, before the grid exists; Create
    // calls this again once it does.
    if (!hwnd_ || !Tabelle.Handle()) {
        return;
    }
    // The thresholds look at the outer size, the new size comes from the client area. A client
    // width of 768 gives a grid of 748: 8 pixels free on the left, 12 on the right. In height, 48
    // of the 70 lie above the grid and 22 below.
    const int width = WindowWidth() >= kWidthForGrowing ? ClientWidth() - 20 : kGridMinWidth;
    const int height = WindowHeight() >= kHeightForGrowing ? ClientHeight() - 70 : kGridMinHeight;
    Tabelle.SetBounds(kGridLeft, kGridTop, width, height);
}

// A check lets messages through while it waits, so a close can arrive in the middle of it.
// Allowing it would run FormClose and destroy the list the check is still working on.
bool TForm1::FormCloseQuery() {
    if (Datei1->Enabled() && !command_.InProgress()) {
        return true;
    }
    if (talmod::LanguageCode == 1) {
        ShowMessageBox("Bitte erst Abbruch bet\xE4tigen, sonst kann das Programm nicht beendet werden",
                       "Programm l\xE4uft noch!", MB_ICONINFORMATION);
    } else {
        ShowMessageBox("Please press Cancel button before you close programm", "Program is still running!",
                       MB_ICONINFORMATION);
    }
    return false;
}

void TForm1::FormClose() {
    // Comes first, while the window and its controls still hold the values to be stored.
    SaveFormSettings(*this);
    list_.reset();
}

void TForm1::FormDblClick() {
    ShowMessageBox("Test" + std::to_string(Tabelle.FontHeight()), "Test", MB_ICONERROR);
}

namespace {
// Without a window the rectangle is all zeros, so the four geometry getters below return 0 instead
// of failing.
RECT OuterRect(HWND hwnd) {
    RECT r{};
    if (hwnd) {
        GetWindowRect(hwnd, &r);
    }
    return r;
}
}  // namespace

// In a RECT the bottom edge lies just outside the window, so the plain difference is the height:
// 630 - 92 = 538.
int TForm1::WindowHeight() const {
    const RECT r = OuterRect(hwnd_);
    return r.bottom - r.top;
}

int TForm1::WindowWidth() const {
    const RECT r = OuterRect(hwnd_);
    return r.right - r.left;
}

int TForm1::WindowTop() const {
    return OuterRect(hwnd_).top;
}

int TForm1::WindowLeft() const {
    return OuterRect(hwnd_).left;
}

// The flags leave the window's place in the stacking order and the activation alone, which also
// makes the nullptr for the insert-after window meaningless.
void TForm1::MoveWindowTo(int left, int top, int width, int height) {
    if (hwnd_) {
        SetWindowPos(hwnd_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// This and the next three setters read the other values back from the window as it stands. A
// minimised window reports its parked position, so call RestoreNormalState before using them.
void TForm1::SetWindowHeight(int height) {
    MoveWindowTo(WindowLeft(), WindowTop(), WindowWidth(), height);
}

void TForm1::SetWindowWidth(int width) {
    MoveWindowTo(WindowLeft(), WindowTop(), width, WindowHeight());
}

void TForm1::SetWindowTop(int top) {
    MoveWindowTo(WindowLeft(), top, WindowWidth(), WindowHeight());
}

void TForm1::SetWindowLeft(int left) {
    MoveWindowTo(left, WindowTop(), WindowWidth(), WindowHeight());
}

bool TForm1::IsMinimizedOrMaximized() const {
    return hwnd_ && (IsIconic(hwnd_) || IsZoomed(hwnd_));
}

void TForm1::RestoreNormalState() {
    if (!IsMinimizedOrMaximized()) {
        return;
    }
    WINDOWPLACEMENT wp{};
    wp.length = sizeof(wp);
    // The placement keeps the normal rectangle even while the window is minimised or maximised, so
    // writing it back with another show state brings the window to its former normal place.
    GetWindowPlacement(hwnd_, &wp);
    // Straight to the normal window, also from a minimised one that was maximised before.
    wp.flags &= ~static_cast<UINT>(WPF_RESTORETOMAXIMIZED);
    wp.showCmd = SW_SHOWNORMAL;
    SetWindowPlacement(hwnd_, &wp);
}

// Nothing in this class disables the two again, so they stay usable for the rest of the window's
// life.
void TForm1::EnablePrintAndCopy() {
    PrintButton.SetEnabled(true);
    CopyClip->SetEnabled(true);
}

void TForm1::SetHourglass(bool hourglass) {
    ui::SetScreenCursor(hourglass ? ui::CursorShape::Hourglass : ui::CursorShape::Default);
}

void TForm1::FillResultGrid(ModuleList& list) {
    // Declared before the fill so that its destructor runs after it, whether the fill returns or
    // throws.
    GridRefresh refresh(Tabelle);
    // The qualifier is needed: the member of the same name hides the free function.
    talmod::FillResultGrid(list, Tabelle.Model(), CurrentLocaleSettings(), CurrentYear());
}

void TForm1::ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    ui::Application::Instance().ShowMessageBox(text, caption, flags);
}

// Without an owner the box does not disable the main window; it keeps taking input unless
// EnableMainWindow(false) was called before.
int TForm1::MessageBoxNoOwner(const std::string& text, const std::string& caption, unsigned flags) {
    return MessageBoxA(nullptr, text.c_str(), caption.c_str(), flags);
}

// Other handlers can run inside this call, among them button clicks and FormCloseQuery, so a
// caller must expect the form's state to have changed when it returns.
void TForm1::ProcessMessages() {
    ui::Application::Instance().ProcessMessages();
}

bool TForm1::FileExists(const std::string& path) {
    return CheckSystem::FileExists(path);
}

// GetFullPathNameA returns the length without the terminator when the result fits, otherwise the
// size needed with it. A full path of 300 characters gives 301 at first; the buffer grows to 301
// and the second call returns 300. If that still does not fit, the path comes back unchanged.
std::string TForm1::FullPathOf(const std::string& path) {
    std::vector<char> buffer(MAX_PATH);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length =
            GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (length == 0) {
            return path;  // the later steps report what is wrong with it
        }
        if (length < buffer.size()) {
            return std::string(buffer.data(), length);
        }
        buffer.resize(length);
    }
    return path;
}

FileKind TForm1::ReadFileKind(const std::string& path) {
    return CheckSystem::ReadFileKind(path);
}

bool TForm1::FindRunningProcess(const std::string& path) {
    return CheckSystem::FindRunningProcess(path);
}

// The current directory belongs to the whole process, and FullPathOf resolves relative paths
// against it, so the same relative path can give another result after this call.
void TForm1::SetCurrentDirectory(const std::string& dir) {
    CheckSystem::SetCurrentDirectory(dir);
}

StartResult TForm1::StartProgram(const std::string& path, int showMode) {
    return CheckSystem::StartProgram(reinterpret_cast<uintptr_t>(hwnd_), path, showMode);
}

// The callback lets the wait handle the window's messages, so it can repaint and react meanwhile;
// what is said at ProcessMessages about other handlers holds here too.
void TForm1::WaitUntilReady(uintptr_t started, FileKind kind) {
    CheckSystem::WaitUntilReady(started, kind, [this] { ProcessMessages(); });
}

ProgramEnd TForm1::StartedProgramEnd(uintptr_t started) {
    return CheckSystem::StartedProgramEnd(started);
}

void TForm1::ReleaseStarted(uintptr_t started) {
    CheckSystem::ReleaseStarted(started);
}

WalkReport TForm1::WalkModules(const std::string& path, ModuleList& list) {
    return CheckSystem::WalkModules(path, list);
}

std::string TForm1::SystemMessage(uint32_t code, bool ntStatus) {
    return CheckSystem::SystemMessage(code, ntStatus);
}

}  // namespace talmod
