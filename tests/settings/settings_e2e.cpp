// The settings file and the language texts, seen from outside: talmod.exe is started under
// Wine with a TALMOD.INI of the test's making in the Windows directory, worked through its
// windows, closed, and the file it leaves is read back.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/ids.h"
#include "tests/driver/driver.h"
#include "tests/driver/edition.h"

namespace talmod::e2e {
namespace {

// ---- the file ------------------------------------------------------------------------------

using Ini = std::map<std::string, std::map<std::string, std::string>>;

// Parsed by hand rather than through the profile functions, whose cache in this process
// could hand back what an earlier step saw.
std::optional<Ini> ReadIni() {
    std::ifstream in(IniPath(), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    Ini ini;
    std::string section;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            ini[section];
        } else if (const size_t eq = line.find('='); eq != std::string::npos) {
            ini[section][line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return ini;
}

std::string Value(const std::optional<Ini>& ini, const std::string& section, const std::string& key) {
    if (!ini) {
        return "<no file>";
    }
    auto s = ini->find(section);
    if (s == ini->end()) {
        return "<no section>";
    }
    auto k = s->second.find(key);
    return k == s->second.end() ? "<no key>" : k->second;
}

void WriteIni(const std::string& text) {
    DeleteFileA(IniPath().c_str());
    std::ofstream(IniPath(), std::ios::binary) << text;
}

// The suite shares the Windows directory with every other test: whatever TALMOD.INI was there
// before is put back at the end.
class KeepIni : public ::testing::Environment {
  public:
    void SetUp() override {
        std::ifstream in(IniPath(), std::ios::binary);
        if (in) {
            saved_ = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
    }
    void TearDown() override {
        DeleteFileA(IniPath().c_str());
        if (saved_) {
            std::ofstream(IniPath(), std::ios::binary) << *saved_;
        }
    }

  private:
    std::optional<std::string> saved_;
};

const auto* const kKeepIni = ::testing::AddGlobalTestEnvironment(new KeepIni);

// ---- the texts the window should show ------------------------------------------------------

struct Texts {
    const char* window;
    const char* label;
    const char* search;
    const char* start;
    const char* print;
    const char* info;
    const char* headings[8];
    const char* wrongNameCaption;
    const char* wrongNameText;  // before and after the name
    const char* wrongNameTail;
};

const Texts kGerman = {
    kWindowCaptionGerman,
    "&Programm:",
    "D&urchsuchen",
    "&Version's Check",
    "D&rucken",
    "&Info",
    {"Name", "Produktname", "Filename", "Fileversion", "Filegr\xF6sse", "Filedatum", "Filezeit", "Check"},
    "Falscher Programmname",
    "Programm '",
    "' existiert nicht!"};
const Texts kEnglish = {
    kWindowCaptionEnglish,
    "&Program:",
    "&Search",
    "Check &Version",
    "P&rint",
    "&Info",
    {"Name", "Productname", "Filename", "Fileversion", "Filesize", "Filedate", "Filetime", "Check"},
    "Wrong Programname",
    "Program '",
    "' does not exist!"};

const char kDesignerCaption[] = "QMR - TALMOD - Programm V1.2";

// The captions of the window and its controls (the menu is checked through its access keys).
void ExpectCaptions(const Talmod& app, const char* windowCaption, const Texts& texts) {
    EXPECT_EQ(CaptionOf(app.Main()), windowCaption);
    EXPECT_EQ(app.Caption(ids::kLabel1), texts.label);
    EXPECT_EQ(app.Caption(ids::kSearchFileButton), texts.search);
    EXPECT_EQ(app.Caption(ids::kStartButton), texts.start);
    EXPECT_EQ(app.Caption(ids::kPrintButton), texts.print);
    EXPECT_EQ(app.Caption(ids::kInfoButton), texts.info);
}

// The missing-program box in the language the program's boxes speak.
void ExpectWrongNameBox(Talmod& app, const Texts& texts) {
    const std::string name = "C:\\nowhere\\missing.exe";
    ASSERT_TRUE(app.SetProgramName(name));
    ASSERT_TRUE(app.PressButton(ids::kStartButton));
    const auto box = app.WaitBox();
    ASSERT_TRUE(box.has_value()) << "no box";
    EXPECT_EQ(box->caption, texts.wrongNameCaption);
    EXPECT_EQ(box->text, std::string(texts.wrongNameText) + name + texts.wrongNameTail);
    EXPECT_TRUE(app.Answer(*box));
}

// The grid's headings after a check of the program itself (it runs, so nothing is started).
void ExpectHeadings(Talmod& app, const Texts& texts) {
    const auto end = app.Check(TalmodExe());
    ASSERT_TRUE(end.finished) << (end.box ? end.box->caption + ": " + end.box->text : "no end");
    const auto rows = app.GridRows();
    ASSERT_FALSE(rows.empty());
    ASSERT_EQ(rows[0].size(), 8u);
    for (int column = 0; column < 8; ++column) {
        EXPECT_EQ(rows[0][column], texts.headings[column]) << "column " << column;
    }
}

struct Geometry {
    int left, top, width, height;
};

Geometry OuterGeometry(HWND hwnd) {
    const RECT r = RectIn(hwnd, nullptr);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void ExpectGeometry(const Geometry& g, int left, int top, int width, int height) {
    EXPECT_EQ(g.left, left);
    EXPECT_EQ(g.top, top);
    EXPECT_EQ(g.width, width);
    EXPECT_EQ(g.height, height);
}

void ExpectStoredGeometry(const std::optional<Ini>& ini, int left, int top, int width, int height) {
    EXPECT_EQ(Value(ini, "Window", "Left"), std::to_string(left));
    EXPECT_EQ(Value(ini, "Window", "Top"), std::to_string(top));
    EXPECT_EQ(Value(ini, "Window", "Width"), std::to_string(width));
    EXPECT_EQ(Value(ini, "Window", "Height"), std::to_string(height));
}

const char* const kColumnKeys[8] = {"Name",     "Productname", "Filename", "Fileversion",
                                    "Filesize", "Filedate",    "Filetime", "Checksum"};
const int kDefaultWidths[8] = {78, 120, 87, 81, 64, 60, 48, 52};

void ExpectStoredWidths(const std::optional<Ini>& ini, const int (&widths)[8]) {
    for (int column = 0; column < 8; ++column) {
        EXPECT_EQ(Value(ini, "Table", kColumnKeys[column]), std::to_string(widths[column]))
            << kColumnKeys[column];
    }
}

LRESULT Send(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(hwnd, message, wParam, lParam, SMTO_NORMAL, 10000, &result);
    return static_cast<LRESULT>(result);
}

// ---- the menu, worked through its access keys as a user would ----------------------------

struct PopupArgs {
    DWORD pid;
    bool found;
};

BOOL CALLBACK FindPopup(HWND hwnd, LPARAM lp) {
    auto* args = reinterpret_cast<PopupArgs*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == args->pid && IsWindowVisible(hwnd) && ClassOf(hwnd) == "#32768") {
        args->found = true;
        return FALSE;
    }
    return TRUE;
}

bool MenuPopupShown(DWORD pid) {
    PopupArgs args{pid, false};
    EnumWindows(FindPopup, reinterpret_cast<LPARAM>(&args));
    return args.found;
}

void PostKey(HWND hwnd, UINT vk) {
    const UINT scan = MapVirtualKeyA(vk, MAPVK_VK_TO_VSC);
    PostMessageA(hwnd, WM_KEYDOWN, vk, 1 | (scan << 16));
    PostMessageA(hwnd, WM_KEYUP, vk, 1 | (scan << 16) | (1u << 30) | (1u << 31));
}

// Alt+menuKey opens a menu of the menu bar, itemKey then chooses one of its items. Returns
// false when no menu opened: no menu caption has that access key.
bool ChooseByAccessKeys(const Talmod& app, char menuKey, char itemKey) {
    PostMessageA(app.Main(), WM_SYSCOMMAND, SC_KEYMENU, menuKey);
    if (!WaitFor([&] { return MenuPopupShown(app.Pid()); }, Millis(10000))) {
        return false;
    }
    PostKey(app.Main(), static_cast<UINT>(std::toupper(static_cast<unsigned char>(itemKey))));
    return WaitFor([&] { return !MenuPopupShown(app.Pid()); });
}

// ---- the tests -----------------------------------------------------------------------------

TEST(Settings, FirstStartWithoutFileUsesTheDefaultsAndWritesThemAtClose) {
    Talmod app;  // deletes TALMOD.INI first
    ASSERT_TRUE(app.Start());
    ExpectCaptions(app, kGerman.window, kGerman);
    ExpectGeometry(OuterGeometry(app.Main()), 0, 0, 643, 448);
    // The running programs are in the drop-down list, this program among them.
    EXPECT_GT(Send(app.Control(ids::kText1), CB_GETCOUNT), 0);
    EXPECT_EQ(app.ProgramName(), "");
    EXPECT_EQ(Value(ReadIni(), "Init", "Language"), "1");
    ExpectHeadings(app, kGerman);
    ExpectWrongNameBox(app, kGerman);

    // Programm &beenden in the &Datei menu closes the window.
    ASSERT_TRUE(ChooseByAccessKeys(app, 'd', 'b'));
    ASSERT_TRUE(app.WaitExit());
    const auto ini = ReadIni();
    ASSERT_TRUE(ini.has_value());
    EXPECT_EQ(Value(ini, "Init", "Programm"), "C:\\nowhere\\missing.exe");
    EXPECT_EQ(Value(ini, "Init", "Language"), "1");
    EXPECT_EQ(Value(ini, "Init", "WaitForAnswer"), "0");
    ExpectStoredGeometry(ini, 0, 0, 643, 448);
    ExpectStoredWidths(ini, kDefaultWidths);
}

TEST(Settings, TheLanguageIsWrittenAtOnceEvenWhenTheProgramIsKilled) {
    Talmod app;
    ASSERT_TRUE(app.Start());
    app.Kill();
    const auto ini = ReadIni();
    ASSERT_TRUE(ini.has_value()) << "no " << IniPath();
    EXPECT_EQ(Value(ini, "Init", "Language"), "1");
    // Nothing else was written: that happens at close only.
    EXPECT_EQ(ini->size(), 1u);
    EXPECT_EQ(ini->begin()->second.size(), 1u);
}

TEST(Settings, LanguageValuesChooseTheTextsAndAreNormalised) {
    struct Case {
        const char* stored;
        bool english;
        const char* rewritten;
    };
    const Case cases[] = {{"2", true, "2"},  {"$2", true, "2"}, {"3", false, "1"},
                          {"0", false, "1"}, {"", false, "1"},  {"Deutsch", false, "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("Language=") + c.stored);
        WriteIni(std::string("[Init]\r\nLanguage=") + c.stored + "\r\n");
        Talmod app(Talmod::Options{TalmodExe(), false});
        ASSERT_TRUE(app.Start());
        const Texts& texts = c.english ? kEnglish : kGerman;
        ExpectCaptions(app, texts.window, texts);
        EXPECT_EQ(Value(ReadIni(), "Init", "Language"), c.rewritten);
        ASSERT_TRUE(app.Close());
        EXPECT_EQ(Value(ReadIni(), "Init", "Language"), c.rewritten);
    }
}

TEST(Settings, EnglishEverywhere) {
    WriteIni("[Init]\r\nLanguage=2\r\n");
    Talmod app(Talmod::Options{TalmodExe(), false});
    ASSERT_TRUE(app.Start());
    ExpectCaptions(app, kEnglish.window, kEnglish);
    ExpectHeadings(app, kEnglish);
    ExpectWrongNameBox(app, kEnglish);
    // &Option keeps its caption and &Extended library search turns the option on, so that the
    // next check asks in English; E&xit in the &File menu closes the window.
    ASSERT_TRUE(ChooseByAccessKeys(app, 'o', 'e'));
    auto end = app.Check(TalmodExe());
    ASSERT_TRUE(end.box.has_value()) << "no extended-search box";
    EXPECT_EQ(end.box->caption, "Extended library search");
    EXPECT_EQ(end.box->text.rfind("In some cases not all librarys will be loaded", 0), 0u) << end.box->text;
    ASSERT_TRUE(app.Answer(*end.box, IDCANCEL));
    EXPECT_TRUE(app.WaitCheckEnd().finished);
    ASSERT_TRUE(ChooseByAccessKeys(app, 'f', 'x'));
    ASSERT_TRUE(app.WaitExit());
    const auto ini = ReadIni();
    EXPECT_EQ(Value(ini, "Init", "WaitForAnswer"), "1");
    EXPECT_EQ(Value(ini, "Init", "Language"), "2");
}

TEST(Settings, OnlyExactlyOneTurnsTheExtendedSearchOn) {
    const std::pair<const char*, bool> cases[] = {{"1", true}, {"2", false}, {"yes", false}};
    for (const auto& [stored, on] : cases) {
        SCOPED_TRACE(std::string("WaitForAnswer=") + stored);
        WriteIni(std::string("[Init]\r\nWaitForAnswer=") + stored + "\r\n");
        Talmod app(Talmod::Options{TalmodExe(), false});
        ASSERT_TRUE(app.Start());
        // With the option on, a check asks first.
        auto end = app.Check(TalmodExe());
        if (on) {
            ASSERT_TRUE(end.box.has_value());
            EXPECT_EQ(end.box->caption, "Erweiterte Bibliotheksuche");
            ASSERT_TRUE(app.Answer(*end.box, IDCANCEL));
            end = app.WaitCheckEnd();
        }
        EXPECT_TRUE(end.finished) << (end.box ? end.box->caption : "no end");
        ASSERT_TRUE(app.Close());
        EXPECT_EQ(Value(ReadIni(), "Init", "WaitForAnswer"), on ? "1" : "0");
    }
}

// Drags the right border of a grid column in the heading row.
void DragColumnBorder(HWND grid, int borderX, int toX) {
    const int y = 5;
    PostMessageA(grid, WM_MOUSEMOVE, 0, MAKELPARAM(borderX, y));
    PostMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(borderX, y));
    PostMessageA(grid, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((borderX + toX) / 2, y));
    PostMessageA(grid, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(toX, y));
    PostMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(toX, y));
}

TEST(Settings, EverythingWrittenAtCloseIsReadBackAfterARestart) {
    const std::string program =
        "C:\\Programme\\Gr\xF6\xDF"
        "e Firma\\tool.exe";
    {
        Talmod app;
        ASSERT_TRUE(app.Start());
        ASSERT_TRUE(app.SetProgramName(program));
        ASSERT_TRUE(app.ChooseMenu(ids::kWaitForAnswer));
        ASSERT_TRUE(SetWindowPos(app.Main(), nullptr, 100, 60, 700, 500, SWP_NOZORDER | SWP_NOACTIVATE));
        ASSERT_TRUE(WaitFor([&] {
            const Geometry g = OuterGeometry(app.Main());
            return g.left == 100 && g.top == 60 && g.width == 700 && g.height == 500;
        }));
        // Column 0 is 78 wide; its border line is the next pixel.
        DragColumnBorder(app.Control(ids::kTabelle), 78, 128);
        ASSERT_TRUE(app.Close());
    }
    auto ini = ReadIni();
    EXPECT_EQ(Value(ini, "Init", "Programm"), program);
    EXPECT_EQ(Value(ini, "Init", "WaitForAnswer"), "1");
    ExpectStoredGeometry(ini, 100, 60, 700, 500);
    const int dragged[8] = {128, 120, 87, 81, 64, 60, 48, 52};
    ExpectStoredWidths(ini, dragged);

    // Every width of its own, so that each one read back shows.
    std::ifstream in(IniPath(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const int widths[8] = {128, 101, 102, 103, 104, 105, 106, 107};
    std::string table = "[Table]\r\n";
    for (int column = 0; column < 8; ++column) {
        table += std::string(kColumnKeys[column]) + "=" + std::to_string(widths[column]) + "\r\n";
    }
    WriteIni(text.substr(0, text.find("[Table]")) + table);

    {
        Talmod app(Talmod::Options{TalmodExe(), false});
        ASSERT_TRUE(app.Start());
        ExpectGeometry(OuterGeometry(app.Main()), 100, 60, 700, 500);
        EXPECT_EQ(app.ProgramName(), program);
        ASSERT_TRUE(app.Close());
    }
    ini = ReadIni();
    EXPECT_EQ(Value(ini, "Init", "Programm"), program);
    EXPECT_EQ(Value(ini, "Init", "WaitForAnswer"), "1");
    ExpectStoredGeometry(ini, 100, 60, 700, 500);
    ExpectStoredWidths(ini, widths);
}

TEST(Settings, AMaximisedOrMinimisedWindowStoresItsNormalGeometry) {
    for (WPARAM command : {SC_MAXIMIZE, SC_MINIMIZE}) {
        SCOPED_TRACE(command == SC_MAXIMIZE ? "maximised" : "minimised");
        WriteIni("[Window]\r\nLeft=50\r\nTop=40\r\nWidth=660\r\nHeight=470\r\n");
        Talmod app(Talmod::Options{TalmodExe(), false});
        ASSERT_TRUE(app.Start());
        ExpectGeometry(OuterGeometry(app.Main()), 50, 40, 660, 470);
        PostMessageA(app.Main(), WM_SYSCOMMAND, command, 0);
        ASSERT_TRUE(WaitFor([&] {
            return command == SC_MAXIMIZE ? IsZoomed(app.Main()) != FALSE : IsIconic(app.Main()) != FALSE;
        }));
        ASSERT_TRUE(app.Close());
        ExpectStoredGeometry(ReadIni(), 50, 40, 660, 470);
    }
}

// Stored sizes the window cannot take: it stays within the least and the largest size the
// system allows a window (Wine was seen to give the 643 pixels wide window one pixel more than
// the least height), at the stored place even off the screen; the grid follows its size rules,
// and the close stores what the window had.
TEST(Settings, AStoredGeometryOutsideTheSystemsBoundsIsBroughtWithinThem) {
    const int minWidth = GetSystemMetrics(SM_CXMINTRACK);
    const int minHeight = GetSystemMetrics(SM_CYMINTRACK);
    const int maxWidth = GetSystemMetrics(SM_CXMAXTRACK);
    const int maxHeight = GetSystemMetrics(SM_CYMAXTRACK);
    struct Case {
        const char* window;
        Geometry asked;
    } const cases[] = {
        {"Height=1\r\nWidth=1\r\nTop=-50\r\nLeft=-30", {-30, -50, 1, 1}},
        {"Height=-5", {0, 0, 643, -5}},
        {"Width=0\r\nLeft=2000", {2000, 0, 0, 448}},
        {"Height=30000\r\nWidth=30000\r\nTop=10\r\nLeft=20", {20, 10, 30000, 30000}},
    };
    const auto within = [](int asked, int least, int largest) {
        return asked < least ? least : asked > largest ? largest : asked;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        WriteIni(std::string("[Window]\r\n") + c.window + "\r\n");
        Talmod app(Talmod::Options{TalmodExe(), false});
        ASSERT_TRUE(app.Start());
        const Geometry shown = OuterGeometry(app.Main());
        EXPECT_EQ(shown.left, c.asked.left);
        EXPECT_EQ(shown.top, c.asked.top);
        EXPECT_EQ(shown.width, within(c.asked.width, minWidth, maxWidth));
        const int height = within(c.asked.height, minHeight, maxHeight);
        EXPECT_TRUE(shown.height == height || (height == minHeight && shown.height == minHeight + 1))
            << shown.height << " for " << c.asked.height << ", bounds " << minHeight << ".." << maxHeight;

        RECT client{};
        GetClientRect(app.Main(), &client);
        const RECT grid = RectIn(app.Control(ids::kTabelle), app.Main());
        EXPECT_EQ(grid.right - grid.left, shown.width >= 644 ? client.right - 20 : 617);
        EXPECT_EQ(grid.bottom - grid.top, shown.height >= 160 ? client.bottom - 70 : 159);

        ASSERT_TRUE(app.Close());
        ExpectStoredGeometry(ReadIni(), shown.left, shown.top, shown.width, shown.height);
    }
}

// The box the default error handler shows, from whichever process: only the program under
// test has this caption.
struct TitleBoxArgs {
    HWND found;
};

BOOL CALLBACK FindTitleBox(HWND hwnd, LPARAM lp) {
    if (IsWindowVisible(hwnd) && ClassOf(hwnd) == "#32770" && CaptionOf(hwnd) == kApplicationTitle) {
        reinterpret_cast<TitleBoxArgs*>(lp)->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND ErrorBox() {
    TitleBoxArgs args{nullptr};
    EnumWindows(FindTitleBox, reinterpret_cast<LPARAM>(&args));
    return args.found;
}

TEST(Settings, ABadWidthStopsTheCreationAndIsReplacedAtTheNextClose) {
    // "$2" is English once it has been read and normalised; the creation stops before.
    WriteIni("[Init]\r\nLanguage=$2\r\n[Window]\r\nWidth=abc\r\nTop=300\r\n");
    Talmod app(Talmod::Options{TalmodExe(), false});
    // Whether the box comes before the window shows or after, the start waits in a thread of
    // its own while this one answers the box.
    std::atomic<bool> started{false};
    std::thread starter([&] { started = app.Start(); });
    HWND box = nullptr;
    const bool boxShown = WaitFor([&] { return (box = ErrorBox()) != nullptr; });
    std::string boxText;
    if (boxShown) {
        WaitFor([&] { return !CaptionOf(GetDlgItem(box, 0xFFFF)).empty(); });
        boxText = CaptionOf(GetDlgItem(box, 0xFFFF));
        EXPECT_NE(GetDlgItem(box, IDOK), nullptr);
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
        WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); });
    }
    starter.join();
    ASSERT_TRUE(boxShown) << "no error box";
    EXPECT_EQ(boxText, "'abc' is not a valid integer value.");
    ASSERT_TRUE(started);

    // Designer values for everything after the height: caption, position, width, German
    // captions and an empty drop-down list.
    ExpectCaptions(app, kDesignerCaption, kGerman);
    ExpectGeometry(OuterGeometry(app.Main()), 144, 92, 784, 448);
    EXPECT_EQ(Send(app.Control(ids::kText1), CB_GETCOUNT), 0);
    // Neither normalised nor stored, yet English for the boxes, since it reads as 2.
    EXPECT_EQ(Value(ReadIni(), "Init", "Language"), "$2");
    ExpectWrongNameBox(app, kEnglish);
    // A check works in English too: it ends with the English start caption on the button. The
    // heading row stays empty, since the headings come with the language texts.
    ASSERT_TRUE(app.SetProgramName(TalmodExe()));
    ASSERT_TRUE(app.PressButton(ids::kStartButton));
    ASSERT_TRUE(WaitFor([&] {
        return app.Caption(ids::kStartButton) == kEnglish.start && app.Enabled(ids::kPrintButton);
    })) << app.Caption(ids::kStartButton);
    const auto rows = app.GridRows();
    ASSERT_GT(rows.size(), 1u);
    EXPECT_EQ(rows[0], std::vector<std::string>(8, ""));
    EXPECT_FALSE(rows[1][0].empty());
    ASSERT_TRUE(app.Close());

    auto ini = ReadIni();
    ExpectStoredGeometry(ini, 144, 92, 784, 448);
    ExpectStoredWidths(ini, kDefaultWidths);
    EXPECT_EQ(Value(ini, "Init", "Language"), "$2");

    // The next start goes through: no box, the stored geometry, English texts.
    Talmod again(Talmod::Options{TalmodExe(), false});
    ASSERT_TRUE(again.Start());
    EXPECT_EQ(ErrorBox(), nullptr);
    ExpectCaptions(again, kEnglish.window, kEnglish);
    ExpectGeometry(OuterGeometry(again.Main()), 144, 92, 784, 448);
    EXPECT_EQ(Value(ReadIni(), "Init", "Language"), "2");
    ASSERT_TRUE(again.Close());
}

// What one instance keeps in the file: everything but the language, which the instance that
// started last wrote at its creation.
struct InstanceValues {
    const char* program;
    const char* waitForAnswer;
    Geometry window;
    int widths[8];

    std::string IniText() const {
        std::string text = "[Init]\r\nProgramm=" + std::string(program) + "\r\nLanguage=1\r\nWaitForAnswer=" +
                           waitForAnswer + "\r\n[Window]\r\nHeight=" + std::to_string(window.height) +
                           "\r\nWidth=" + std::to_string(window.width) + "\r\nTop=" + std::to_string(window.top) +
                           "\r\nLeft=" + std::to_string(window.left) + "\r\n[Table]\r\n";
        for (int column = 0; column < 8; ++column) {
            text += std::string(kColumnKeys[column]) + "=" + std::to_string(widths[column]) + "\r\n";
        }
        return text;
    }

    // The keys of the file that differ from this instance's values.
    std::vector<std::string> Mismatches(const std::optional<Ini>& ini) const {
        std::vector<std::string> wrong;
        const auto expect = [&](const char* section, const char* key, const std::string& value) {
            if (Value(ini, section, key) != value) {
                wrong.push_back(std::string(section) + "/" + key + "=" + Value(ini, section, key));
            }
        };
        expect("Init", "Programm", program);
        expect("Init", "WaitForAnswer", waitForAnswer);
        expect("Window", "Height", std::to_string(window.height));
        expect("Window", "Width", std::to_string(window.width));
        expect("Window", "Top", std::to_string(window.top));
        expect("Window", "Left", std::to_string(window.left));
        for (int column = 0; column < 8; ++column) {
            expect("Table", kColumnKeys[column], std::to_string(widths[column]));
        }
        return wrong;
    }
};

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : ", ") + part;
    }
    return text;
}

#ifdef TALMOD32_EXE
// In the 64-bit build the other instance is the 32-bit edition: one file for both.
std::string OtherEdition() {
    return DosPath(TALMOD32_EXE);
}
#else
std::string OtherEdition() {
    return TalmodExe();
}
#endif

// Each profile call rewrites the whole file: two instances that close within a few
// milliseconds must still leave one instance's values whole, not a mixture or a torso.
TEST(Settings, TwoInstancesClosingAtOnceLeaveOneInstancesValuesWhole) {
    const InstanceValues first{"C:\\Erste\\alpha.exe", "1", {100, 60, 700, 500},
                               {91, 92, 93, 94, 95, 96, 97, 98}};
    const InstanceValues second{"C:\\Zweite\\beta.exe", "0", {150, 90, 720, 520},
                                {71, 72, 73, 74, 75, 76, 77, 78}};
    int firstWon = 0;
    int secondWon = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Each instance reads its own values: the file is rewritten between the two starts.
        WriteIni(first.IniText());
        Talmod a(Talmod::Options{TalmodExe(), false});
        ASSERT_TRUE(a.Start());
        ASSERT_EQ(a.ProgramName(), first.program);
        WriteIni(second.IniText());
        Talmod b(Talmod::Options{OtherEdition(), false});
        ASSERT_TRUE(b.Start());
        ASSERT_EQ(b.ProgramName(), second.program);

        // Alternating who is asked first, both asked at once.
        Talmod& one = round % 2 == 0 ? a : b;
        Talmod& other = round % 2 == 0 ? b : a;
        ASSERT_TRUE(one.PostClose());
        ASSERT_TRUE(other.PostClose());
        ASSERT_TRUE(one.WaitExit());
        ASSERT_TRUE(other.WaitExit());

        const auto ini = ReadIni();
        ASSERT_TRUE(ini.has_value());
        EXPECT_EQ(Value(ini, "Init", "Language"), "1");
        const std::vector<std::string> notFirst = first.Mismatches(ini);
        const std::vector<std::string> notSecond = second.Mismatches(ini);
        EXPECT_TRUE(notFirst.empty() || notSecond.empty())
            << "not the first instance's: " << Joined(notFirst) << "\nnot the second's: " << Joined(notSecond);
        firstWon += notFirst.empty() ? 1 : 0;
        secondWon += notSecond.empty() ? 1 : 0;
        // Three sections with their 15 keys, nothing else.
        size_t keys = 0;
        for (const auto& [section, values] : *ini) {
            keys += values.size();
        }
        EXPECT_EQ(ini->size(), 3u);
        EXPECT_EQ(keys, 15u);
    }
    std::printf("the first instance's values stayed %d times, the second's %d times\n", firstWon, secondWon);
}

// ---- the grid as the screen shows it --------------------------------------------------------

// The grid's client area as it stands on the screen, row by row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;

    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Pixels in the rows top <= y < bottom that match pred.
    template <class Pred>
    int Count(int top, int bottom, Pred pred) const {
        int n = 0;
        for (int y = std::max(top, 0); y < std::min(bottom, height); ++y) {
            for (int x = 0; x < width; ++x) {
                n += pred(At(x, y)) ? 1 : 0;
            }
        }
        return n;
    }
    bool operator==(const Picture& o) const { return pixels == o.pixels; }
};

Picture GridPicture(HWND grid) {
    Picture picture;
    const RECT client = ClientRectOf(grid);
    POINT origin{0, 0};
    ClientToScreen(grid, &origin);
    picture.width = client.right;
    picture.height = client.bottom;
    if (picture.width <= 0 || picture.height <= 0) {
        return picture;
    }
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, picture.width, picture.height, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    const auto* bgra = static_cast<const unsigned char*>(bits);
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        picture.pixels[i] = RGB(bgra[4 * i + 2], bgra[4 * i + 1], bgra[4 * i]);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return picture;
}

bool HasStyle(HWND hwnd, LONG style) {
    return (GetWindowLongA(hwnd, GWL_STYLE) & style) != 0;
}

// Stored column widths of any size, from nothing to past what 32 bits add up: the grid after a
// check still paints its headings and rows, scrolls, lets column 0 be dragged back, and stores
// the widths its columns have.
TEST(Settings, AnyStoredColumnWidthLeavesAGridThatShowsScrollsAndCanBeMended) {
    constexpr COLORREF kYellow = RGB(255, 255, 0);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    HDC screen = GetDC(nullptr);
    const int rowHeight = GetDeviceCaps(screen, LOGPIXELSY) / 6;
    ReleaseDC(nullptr, screen);
    const int pitch = rowHeight + 1;

    const int widths[] = {0, 1, -5, 32767, 2000000000};
    for (const bool all : {false, true}) {
        for (const int width : widths) {
            SCOPED_TRACE((all ? "all eight columns " : "column 0 ") + std::to_string(width));
            int stored[8];
            int shown[8];
            std::string table = "[Table]\r\n";
            for (int column = 0; column < 8; ++column) {
                stored[column] = column == 0 || all ? width : kDefaultWidths[column];
                shown[column] = std::clamp(stored[column], 0, 32767);
                table += std::string(kColumnKeys[column]) + "=" + std::to_string(stored[column]) + "\r\n";
            }
            WriteIni(table);
            Talmod app(Talmod::Options{TalmodExe(), false});
            ASSERT_TRUE(app.Start());
            const auto end = app.Check(TalmodExe());
            ASSERT_TRUE(end.finished) << (end.box ? end.box->caption + ": " + end.box->text : "no end");
            const int dataRows = static_cast<int>(app.GridRows().size()) - 1;
            ASSERT_GT(dataRows, 1);
            const HWND grid = app.Control(ids::kTabelle);

            // Headings and rows are painted: the heading band holds the headings' face or their
            // lines, the rows below it the grid's yellow and its lines, and the module names
            // show where a column is wide enough for them.
            const bool textShows = !(all && shown[0] <= 1);
            const auto band = [&](const Picture& p, COLORREF color, bool heading) {
                return heading ? p.Count(0, rowHeight + 1, [&](COLORREF c) { return c == color; })
                               : p.Count(pitch, 4 * pitch, [&](COLORREF c) { return c == color; });
            };
            Picture before;
            const bool painted = WaitFor([&] {
                before = GridPicture(grid);
                return band(before, face, true) + band(before, frame, true) > 0 && band(before, kYellow, false) > 0 &&
                       band(before, face, false) > 0 && (!textShows || band(before, text, false) > 0);
            });
            EXPECT_TRUE(painted) << "heading band: face " << band(before, face, true) << ", lines "
                                 << band(before, frame, true) << "; rows: yellow " << band(before, kYellow, false)
                                 << ", lines " << band(before, face, false) << ", text " << band(before, text, false);

            // The scroll bars are there when the columns or the rows need them.
            long long total = 0;
            for (int column = 0; column < 8; ++column) {
                total += shown[column] + 1;
            }
            const RECT client = ClientRectOf(grid);
            const int visibleRows = (client.bottom - pitch) / pitch;
            EXPECT_EQ(HasStyle(grid, WS_HSCROLL), total > client.right) << "total width " << total;
            EXPECT_EQ(HasStyle(grid, WS_VSCROLL), dataRows > visibleRows) << dataRows << " rows";
            if (textShows && dataRows > visibleRows) {
                PostMessageA(grid, WM_KEYDOWN, VK_NEXT, 0);
                EXPECT_TRUE(WaitFor([&] { return !(GridPicture(grid) == before); })) << "page-down moved nothing";
            }

            // Column 0's border, scrolled into view page by page, dragged to a width of 100.
            PostMessageA(grid, WM_HSCROLL, SB_LEFT, 0);
            int border = shown[0];
            if (border >= client.right) {
                const int pages = border / client.right;
                const long long maxScroll = total - client.right;
                for (int page = 0; page < pages; ++page) {
                    PostMessageA(grid, WM_HSCROLL, SB_PAGERIGHT, 0);
                }
                border -= static_cast<int>(std::min<long long>(static_cast<long long>(pages) * client.right, maxScroll));
                const Picture unscrolled = before;
                EXPECT_TRUE(WaitFor([&] { return !(GridPicture(grid) == unscrolled); })) << "no horizontal scroll";
            }
            DragColumnBorder(grid, border, border + 100 - shown[0]);
            ASSERT_TRUE(app.Close());

            shown[0] = 100;
            ExpectStoredWidths(ReadIni(), shown);
        }
    }
}

// A manifest that names an execution level turns off the virtualisation that lets a user
// without administrator rights write TALMOD.INI into the Windows directory.
TEST(Settings, TheManifestRequestsNoExecutionLevel) {
    HMODULE exe = LoadLibraryExA(TalmodExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(exe, nullptr) << TalmodExe();
    const HRSRC resource = FindResourceA(exe, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // RT_MANIFEST
    ASSERT_NE(resource, nullptr);
    const HGLOBAL loaded = LoadResource(exe, resource);
    ASSERT_NE(loaded, nullptr);
    std::string manifest(static_cast<const char*>(LockResource(loaded)), SizeofResource(exe, resource));
    FreeLibrary(exe);
    // Comments may talk about it; only the elements count.
    for (size_t open; (open = manifest.find("<!--")) != std::string::npos;) {
        const size_t close = manifest.find("-->", open);
        manifest.erase(open, close == std::string::npos ? std::string::npos : close + 3 - open);
    }
    EXPECT_NE(manifest.find("<assembly"), std::string::npos) << manifest;
    EXPECT_EQ(manifest.find("requestedExecutionLevel"), std::string::npos) << manifest;
    EXPECT_EQ(manifest.find("trustInfo"), std::string::npos) << manifest;
}

#ifdef _WIN64
// The 64-bit edition shares the copy that Windows made of the 32-bit edition's file in the
// user's VirtualStore (Windows redirects the Windows directory there for 32-bit programs
// only): it reads that copy and writes its values back into it.
TEST(Settings, The64BitEditionUsesThe32BitEditionsVirtualStoreCopy) {
    char local[MAX_PATH];
    char windows[MAX_PATH];
    ASSERT_GT(GetEnvironmentVariableA("LOCALAPPDATA", local, sizeof local), 0u);
    ASSERT_GT(GetWindowsDirectoryA(windows, sizeof windows), 2u);
    const std::string store = std::string(local) + "\\VirtualStore";
    const std::string storeDir = store + (windows + 2);
    const std::string copy = storeDir + "\\TALMOD.INI";
    CreateDirectoryA(store.c_str(), nullptr);
    CreateDirectoryA(storeDir.c_str(), nullptr);
    DeleteFileA(IniPath().c_str());
    std::ofstream(copy, std::ios::binary) << "[Init]\r\nLanguage=2\r\n";
    struct RemoveCopy {
        std::string path;
        ~RemoveCopy() { DeleteFileA(path.c_str()); }
    } removeCopy{copy};

    Talmod app(Talmod::Options{TalmodExe(), false});
    ASSERT_TRUE(app.Start());
    ExpectCaptions(app, kEnglish.window, kEnglish);
    ASSERT_TRUE(app.Close());

    // Everything went into the copy; the Windows directory got no file of its own.
    EXPECT_EQ(GetFileAttributesA(IniPath().c_str()), INVALID_FILE_ATTRIBUTES);
    std::ifstream in(copy, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Language=2"), std::string::npos) << text;
    EXPECT_NE(text.find("Checksum=52"), std::string::npos) << text;
}
#endif

}  // namespace
}  // namespace talmod::e2e
