// The settings file and the language texts, seen from outside: talmod.exe is started under
// Wine with a TALMOD.INI of the test's making in the Windows directory, worked through its
// windows, closed, and the file it leaves is read back.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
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
