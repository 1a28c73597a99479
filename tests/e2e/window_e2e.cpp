// The main window as a user handles it: resizing, double clicks and browsing for a program.
#include <gtest/gtest.h>

#include "app/ids.h"
#include "tests/e2e/e2e_common.h"

namespace talmod::e2e {
namespace {

TEST(Window, GridFollowsTheResizeRule) {
    Talmod app;
    ASSERT_TRUE(app.Start());
    const HWND grid = app.Control(ids::kTabelle);
    ASSERT_NE(grid, nullptr);

    struct Size {
        int width, height;
    };
    // Around both limits, and well above and below them.
    const Size sizes[] = {{900, 600}, {644, 160}, {643, 159}, {643, 400}, {500, 120},
                          {644, 300}, {700, 159}, {700, 160}, {784, 538}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << "outer size " << s.width << "x" << s.height);
        ASSERT_TRUE(app.Resize(s.width, s.height));
        const RECT client = ClientRectOf(app.Main());
        const int wantWidth = s.width >= 644 ? client.right - 20 : 617;
        const int wantHeight = s.height >= 160 ? client.bottom - 70 : 159;
        RECT r{};
        const bool settled = WaitFor(
            [&] {
                r = RectIn(grid, app.Main());
                return r.right - r.left == wantWidth && r.bottom - r.top == wantHeight;
            },
            Millis(5000));
        EXPECT_TRUE(settled);
        EXPECT_EQ(r.right - r.left, wantWidth);
        EXPECT_EQ(r.bottom - r.top, wantHeight);
        EXPECT_EQ(r.left, 8);
        EXPECT_EQ(r.top, 48);
    }
}

TEST(Window, DoubleClickOnTheFreeAreaShowsTheDiagnosticBox) {
    Talmod app;
    ASSERT_TRUE(app.Start());
    const RECT client = ClientRectOf(app.Main());
    // Right of the buttons in the top strip, and in the margin left of the grid.
    const POINT points[] = {{client.right - 12, 10}, {3, 200}};
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << "at " << p.x << "," << p.y);
        ASSERT_TRUE(app.DoubleClick(app.Main(), p.x, p.y));
        const auto box = app.WaitBox("Test");
        ASSERT_TRUE(box) << "no box came up";
        EXPECT_EQ(box->text, "Test-12");
        ASSERT_TRUE(app.Answer(*box));
    }
}

TEST(Window, DoubleClickOnTheGridShowsNoBox) {
    Talmod app;
    ASSERT_TRUE(app.Start());
    const HWND grid = app.Control(ids::kTabelle);
    ASSERT_NE(grid, nullptr);
    const std::string missing = Sample("no_such_program.exe");
    ASSERT_TRUE(app.SetProgramName(missing));

    // The program handles posted input in order: the box that the check of a missing program
    // shows marks the point by which a box for the double clicks would be up as well.
    ASSERT_TRUE(app.DoubleClick(grid, 40, 8));   // the headings
    ASSERT_TRUE(app.DoubleClick(grid, 40, 24));  // the first row
    ASSERT_TRUE(app.StartCheck());
    const auto marker = app.WaitBox("Falscher Programmname");
    ASSERT_TRUE(marker) << "no box came up";
    for (const auto& box : app.Boxes())
        EXPECT_NE(box.caption, "Test") << box.text;
    ASSERT_TRUE(app.Answer(*marker));
}

struct BrowseCase {
    const char* label;
    int answer;
};

class Browse : public ::testing::TestWithParam<BrowseCase> {};

// The open dialog's file name box and file type list (the common dialog's cmb13 and cmb1).
constexpr int kFileNameBox = 0x47C;
constexpr int kFileTypeList = 0x470;

TEST_P(Browse, OpenDialogPresetsTheNameAndSetsTheChosenFile) {
    Talmod app;
    ASSERT_TRUE(app.Start());
    const std::string before = Sample("gui_sample.exe");
    const std::string chosen = Sample("console_sample.exe");
    ASSERT_TRUE(app.SetProgramName(before));

    ASSERT_TRUE(app.PressButton(ids::kSearchFileButton));
    const auto dialog = app.WaitBox();
    ASSERT_TRUE(dialog) << "no open dialog came up";
    const HWND name = GetDlgItem(dialog->hwnd, kFileNameBox);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(TextOf(name), "gui_sample.exe") << "preset with Text1's file";
    EXPECT_EQ(TextOf(GetDlgItem(dialog->hwnd, kFileTypeList)), "Programme (*.exe)");

    DWORD_PTR ignored = 0;
    ASSERT_TRUE(SendMessageTimeoutA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(chosen.c_str()),
                                    SMTO_NORMAL, 10000, &ignored));
    ASSERT_TRUE(app.Answer(*dialog, GetParam().answer));
    const std::string want = GetParam().answer == IDOK ? chosen : before;
    EXPECT_TRUE(WaitFor([&] { return app.ProgramName() == want; }, Millis(5000)));
    EXPECT_EQ(app.ProgramName(), want);
    EXPECT_TRUE(app.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Answers,
                         Browse,
                         ::testing::Values(BrowseCase{"Open", IDOK}, BrowseCase{"Cancel", IDCANCEL}),
                         [](const auto& info) { return std::string(info.param.label); });

class CloseWhenIdle : public ::testing::TestWithParam<CloseWay> {};

TEST_P(CloseWhenIdle, EndsTheProgram) {
    Talmod app;
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(GetParam().ask(app.Main()));
    EXPECT_TRUE(app.WaitExit());
    EXPECT_TRUE(app.Boxes().empty());
}

std::vector<CloseWay> IdleCloseWays() {
    std::vector<CloseWay> ways = kCloseWays;
    ways.push_back({"ExitMenu", [](HWND w) {
                        return PostMessageA(w, WM_COMMAND, MAKEWPARAM(ids::kProgrammbeenden1, 0), 0) != FALSE;
                    }});
    return ways;
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseWhenIdle, ::testing::ValuesIn(IdleCloseWays()), [](const auto& info) {
    return std::string(info.param.label);
});

}  // namespace
}  // namespace talmod::e2e
