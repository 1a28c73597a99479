// The drop-down list of running programs tells two programs of one deep folder apart: it is as
// wide as its longest entry, within the screen, and the box keeps its size.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ids.h"
#include "tests/e2e/e2e_common.h"

namespace talmod::e2e {
namespace {

// A folder deep enough that its programs' paths are wider than the box, made and removed here.
class DeepFolder {
  public:
    DeepFolder() {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        path_ = std::string(temp) + "talmod_drop_down";
        CreateDirectoryA(path_.c_str(), nullptr);
        for (const char* part : {"\\a folder with a rather long name for its programs",
                                 "\\and another level below it, as installers make them"}) {
            path_ += part;
            CreateDirectoryA(path_.c_str(), nullptr);
            levels_.push_back(path_);
        }
    }
    ~DeepFolder() {
        for (const std::string& file : files_) {
            TerminateProcessesWithPath(file);
            DeleteFileA(file.c_str());
        }
        for (auto level = levels_.rbegin(); level != levels_.rend(); ++level) {
            RemoveDirectoryA(level->c_str());
        }
    }
    std::string Copy(const std::string& from, const std::string& name) {
        const std::string to = path_ + "\\" + name;
        CopyFileA(from.c_str(), to.c_str(), FALSE);
        files_.push_back(to);
        return to;
    }

  private:
    std::string path_;
    std::vector<std::string> levels_;
    std::vector<std::string> files_;
};

// The width of text in the main window's font, as the program's own list draws it.
int TextWidth(const std::string& text) {
    HDC dc = GetDC(nullptr);
    HFONT font =
        CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return size.cx;
}

TEST(DropDown, IsAsWideAsItsLongestEntryWithinTheScreen) {
    DeepFolder folder;
    std::vector<PROCESS_INFORMATION> started;
    std::vector<std::string> programs;
    for (const char* name : {"first_tool.exe", "second_tool.exe"}) {
        programs.push_back(folder.Copy(Sample("gui_sample.exe"), name));
        PROCESS_INFORMATION pi{};
        ASSERT_TRUE(StartProgram(programs.back(), pi)) << programs.back();
        started.push_back(pi);
        ASSERT_NE(SampleWindow(pi.dwProcessId), nullptr);
    }

    Talmod app;
    ASSERT_TRUE(app.Start());
    const std::vector<std::string> items = app.ProgramList();
    for (const std::string& program : programs) {
        EXPECT_NE(std::find_if(
                      items.begin(), items.end(),
                      [&](const std::string& item) { return lstrcmpiA(item.c_str(), program.c_str()) == 0; }),
                  items.end())
            << program;
    }
    int longest = 0;
    for (const std::string& item : items) {
        longest = std::max(longest, TextWidth(item));
    }

    const HWND box = app.Control(ids::kText1);
    const RECT rect = RectIn(box, app.Main());
    const int boxWidth = rect.right - rect.left;
    const int dropped = static_cast<int>(SendMessageA(box, CB_GETDROPPEDWIDTH, 0, 0));
    EXPECT_EQ(boxWidth, 257) << "the box keeps its size";
    EXPECT_GT(longest, boxWidth) << "the deep paths are wider than the box";
    EXPECT_GE(dropped, longest) << "the list shows the longest entry in full";
    EXPECT_LE(dropped, GetSystemMetrics(SM_CXSCREEN));
    // Not wider than the entry needs: its margins are a scroll bar and a few pixels.
    EXPECT_LE(dropped, longest + 64);

    for (const PROCESS_INFORMATION& pi : started) {
        TerminateProcess(pi.hProcess, 0);
        WaitForSingleObject(pi.hProcess, 5000);
        CloseHandle(pi.hProcess);
    }
}

}  // namespace
}  // namespace talmod::e2e
