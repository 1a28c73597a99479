#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/form.h"
#include "ui/string_grid.h"

namespace talmod::ui {
namespace {

constexpr int kRowHeight = 15;
constexpr int kPitch = kRowHeight + 1;  // every row has its line
constexpr int kRows = 30;

// A hidden window with a grid of 8 columns and 30 rows, the first fixed, as the main window
// has it after a check; input is sent straight to the grid, as the system would deliver it.
class StringGridView : public ::testing::Test {
  protected:
    void SetUp() override {
        Form::CreateArgs form;
        form.className = "TGridTestForm";
        form.caption = "grid test";
        form.x = 0;
        form.y = 0;
        form.width = 400;
        form.height = 300;
        parent_.Create(form);
        ASSERT_NE(parent_.Handle(), nullptr);

        StringGrid::CreateArgs a;
        a.parent = parent_.Handle();
        a.id = 106;
        a.x = 8;
        a.y = 8;
        a.width = 300;
        a.height = 200;
        a.colCount = 8;
        a.rowCount = kRows;
        a.fixedRows = 1;
        a.defaultRowHeight = kRowHeight;
        a.colWidths = {78, 120, 87, 81, 64, 60, 48, 52};
        a.color = RGB(255, 255, 0);
        grid_.Create(a);
        ASSERT_NE(grid_.Handle(), nullptr);
        for (int r = 0; r < kRows; ++r) {
            grid_.SetCell(0, r, "row " + std::to_string(r));
        }
    }

    void Key(WPARAM key) {
        SendMessageA(grid_.Handle(), WM_KEYDOWN, key, 0);
        SendMessageA(grid_.Handle(), WM_KEYUP, key, 0);
    }

    void Wheel(int delta) {
        SendMessageA(grid_.Handle(), WM_MOUSEWHEEL,
                     MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))), 0);
    }

    static LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

    // Scrolling rows that fit wholly into the client area under the heading row.
    int PageRows() const {
        RECT r;
        GetClientRect(grid_.Handle(), &r);
        return (r.bottom - kPitch) / kPitch;
    }

    int ScrollBarPos(int bar) const {
        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = SIF_POS;
        GetScrollInfo(grid_.Handle(), bar, &si);
        return si.nPos;
    }

    Form parent_;
    StringGrid grid_;
};

TEST_F(StringGridView, CellsAndDesignerProperties) {
    EXPECT_EQ(grid_.Model().ColCount(), 8);
    EXPECT_EQ(grid_.RowCount(), kRows);
    EXPECT_EQ(grid_.Model().FixedRows(), 1);
    EXPECT_EQ(grid_.Cell(0, 7), "row 7");
    EXPECT_EQ(grid_.ColWidth(1), 120);
    EXPECT_EQ(grid_.FontHeight(), -12);
    char className[64] = {};
    GetClassNameA(grid_.Handle(), className, sizeof(className));
    EXPECT_STREQ(className, "TStringGrid");
    // The selection starts on the first row under the headings.
    EXPECT_EQ(grid_.Row(), 1);
    EXPECT_EQ(grid_.TopRow(), 1);
}

TEST_F(StringGridView, KeysMoveTheSelectedRowAndKeepItInView) {
    const int page = PageRows();
    ASSERT_GT(page, 2);
    ASSERT_LT(page, kRows - 2);

    Key(VK_DOWN);
    EXPECT_EQ(grid_.Row(), 2);
    Key(VK_UP);
    Key(VK_UP);  // the heading row cannot be selected
    EXPECT_EQ(grid_.Row(), 1);

    Key(VK_NEXT);
    EXPECT_EQ(grid_.Row(), 1 + page);
    EXPECT_EQ(grid_.TopRow(), 1 + page);

    Key(VK_END);
    EXPECT_EQ(grid_.Row(), kRows - 1);
    EXPECT_EQ(grid_.TopRow(), kRows - page);
    EXPECT_EQ(ScrollBarPos(SB_VERT), grid_.TopRow() - 1);

    Key(VK_PRIOR);
    EXPECT_EQ(grid_.Row(), kRows - 1 - page);

    Key(VK_HOME);
    EXPECT_EQ(grid_.Row(), 1);
    EXPECT_EQ(grid_.TopRow(), 1);
    EXPECT_EQ(ScrollBarPos(SB_VERT), 0);
}

TEST_F(StringGridView, ArrowsLeftAndRightScrollByColumns) {
    Key(VK_RIGHT);
    EXPECT_EQ(grid_.ScrollX(), 78 + 1);
    EXPECT_EQ(ScrollBarPos(SB_HORZ), 78 + 1);
    Key(VK_RIGHT);
    EXPECT_EQ(grid_.ScrollX(), 78 + 1 + 120 + 1);
    Key(VK_LEFT);
    EXPECT_EQ(grid_.ScrollX(), 78 + 1);
    EXPECT_EQ(grid_.Row(), 1);
}

TEST_F(StringGridView, WheelScrollsTheViewNotTheSelection) {
    Wheel(-WHEEL_DELTA);
    EXPECT_EQ(grid_.TopRow(), 4);
    EXPECT_EQ(grid_.Row(), 1);
    Wheel(-WHEEL_DELTA / 2);
    EXPECT_EQ(grid_.TopRow(), 4);
    Wheel(-WHEEL_DELTA / 2);
    EXPECT_EQ(grid_.TopRow(), 7);
    Wheel(100 * WHEEL_DELTA);
    EXPECT_EQ(grid_.TopRow(), 1);
    Wheel(-100 * WHEEL_DELTA);
    EXPECT_EQ(grid_.TopRow(), kRows - PageRows());
}

TEST_F(StringGridView, ScrollBarMovesTheView) {
    SendMessageA(grid_.Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
    SendMessageA(grid_.Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(grid_.TopRow(), 3);
    SendMessageA(grid_.Handle(), WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(grid_.TopRow(), kRows - PageRows());
    SendMessageA(grid_.Handle(), WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(grid_.TopRow(), 1);
}

TEST_F(StringGridView, ClickSelectsTheRowUnderTheMouse) {
    SendMessageA(grid_.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At(10, kPitch * 3 + 4));
    SendMessageA(grid_.Handle(), WM_LBUTTONUP, 0, At(10, kPitch * 3 + 4));
    EXPECT_EQ(grid_.Row(), 3);
    // A click on the heading row selects nothing.
    SendMessageA(grid_.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At(10, 4));
    SendMessageA(grid_.Handle(), WM_LBUTTONUP, 0, At(10, 4));
    EXPECT_EQ(grid_.Row(), 3);
}

TEST_F(StringGridView, DraggingAHeadingBorderChangesTheColumnWidth) {
    const int border = 78;  // the line right of column 0
    SendMessageA(grid_.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At(border + 1, 5));
    SendMessageA(grid_.Handle(), WM_MOUSEMOVE, MK_LBUTTON, At(border + 31, 5));
    SendMessageA(grid_.Handle(), WM_LBUTTONUP, 0, At(border + 31, 5));
    EXPECT_EQ(grid_.ColWidth(0), 78 + 30);
    EXPECT_EQ(grid_.ColWidth(1), 120);

    // Dragged far to the left, the column keeps a width of one pixel.
    SendMessageA(grid_.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At(108, 5));
    SendMessageA(grid_.Handle(), WM_MOUSEMOVE, MK_LBUTTON, At(-500, 5));
    SendMessageA(grid_.Handle(), WM_LBUTTONUP, 0, At(-500, 5));
    EXPECT_EQ(grid_.ColWidth(0), 1);

    // The same press on a data row is a selection, not a drag.
    SendMessageA(grid_.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At(121, kPitch * 2 + 3));
    SendMessageA(grid_.Handle(), WM_MOUSEMOVE, MK_LBUTTON, At(200, kPitch * 2 + 3));
    SendMessageA(grid_.Handle(), WM_LBUTTONUP, 0, At(200, kPitch * 2 + 3));
    EXPECT_EQ(grid_.ColWidth(1), 120);
    EXPECT_EQ(grid_.Row(), 2);
}

TEST_F(StringGridView, ShrinkingKeepsTheSelectionInsideAndOneRowDropsTheFixedRow) {
    Key(VK_END);
    grid_.SetRowCount(5);
    EXPECT_EQ(grid_.Row(), 4);
    EXPECT_EQ(grid_.TopRow(), 1);

    grid_.SetRowCount(1);
    EXPECT_EQ(grid_.Model().FixedRows(), 0);
    EXPECT_EQ(grid_.Row(), 0);  // the former heading row is an ordinary row now
    EXPECT_EQ(grid_.TopRow(), 0);
    Key(VK_DOWN);
    EXPECT_EQ(grid_.Row(), 0);
}

TEST_F(StringGridView, GridTakesTheArrowKeysFromDialogNavigation) {
    const LRESULT code = SendMessageA(grid_.Handle(), WM_GETDLGCODE, 0, 0);
    EXPECT_TRUE(code & DLGC_WANTARROWS);
    EXPECT_FALSE(code & DLGC_WANTTAB);
}

// The vertical bar as it is on the screen: its pixels read back from the grid's window.
std::vector<uint32_t> BarOnScreen(HWND grid) {
    SCROLLBARINFO info{};
    info.cbSize = sizeof(info);
    RECT window;
    if (!GetScrollBarInfo(grid, OBJID_VSCROLL, &info) || !GetWindowRect(grid, &window)) {
        return {};
    }
    const int width = info.rcScrollBar.right - info.rcScrollBar.left;
    const int height = info.rcScrollBar.bottom - info.rcScrollBar.top;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HDC screen = GetWindowDC(grid);
    BitBlt(memory, 0, 0, width, height, screen, info.rcScrollBar.left - window.left,
           info.rcScrollBar.top - window.top, SRCCOPY);
    ReleaseDC(grid, screen);
    GdiFlush();
    std::vector<uint32_t> pixels(static_cast<const uint32_t*>(bits), static_cast<const uint32_t*>(bits) + width * height);
    for (uint32_t& pixel : pixels) {
        pixel &= 0xFFFFFFu;
    }
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return pixels;
}

// The main window's grid after a check of 400 modules, on the screen. One window serves all
// the tests: under Wine hiding a window takes seconds.
class StringGridOnScreen : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        parent_ = new Form;
        grid_ = new StringGrid;
        Form::CreateArgs form;
        form.className = "TGridScreenTestForm";
        form.caption = "grid on the screen";
        form.x = 120;
        form.y = 80;
        form.width = 643;
        form.height = 448;
        parent_->Create(form);
        StringGrid::CreateArgs a;
        a.parent = parent_->Handle();
        a.id = 106;
        a.x = 8;
        a.y = 48;
        a.width = 617;
        a.height = 345;
        a.colCount = 8;
        a.rowCount = 401;
        a.fixedRows = 1;
        a.defaultRowHeight = 16;
        a.color = RGB(255, 255, 0);
        grid_->Create(a);
        for (int r = 0; r < grid_->RowCount(); ++r) {
            grid_->SetCell(0, r, "module " + std::to_string(r));
        }
        parent_->Show(SW_SHOWNOACTIVATE);
    }

    static void TearDownTestSuite() {
        delete grid_;
        delete parent_;
        grid_ = nullptr;
        parent_ = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(grid_->Handle(), nullptr);
        grid_->SetRowCount(401);
        grid_->SetRow(1);
        grid_->SetTopRow(1);
        CursorAwayFromTheGrid();
        UpdateWindow(parent_->Handle());
    }

    static void CursorAwayFromTheGrid() { SetCursorPos(2, 2); }

    void CursorOnTheBar() {
        SCROLLBARINFO info{};
        info.cbSize = sizeof(info);
        ASSERT_TRUE(GetScrollBarInfo(grid_->Handle(), OBJID_VSCROLL, &info));
        SetCursorPos((info.rcScrollBar.left + info.rcScrollBar.right) / 2, info.rcScrollBar.bottom - 30);
    }

    // The bar as the system draws it now, at the values the grid gave it.
    std::vector<uint32_t> BarAsTheSystemDrawsIt() {
        RedrawWindow(grid_->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
        return BarOnScreen(grid_->Handle());
    }

    void Step(const std::string& what) {
        const HWND g = grid_->Handle();
        if (what == "page down") {
            SendMessageA(g, WM_KEYDOWN, VK_NEXT, 0);
        } else if (what == "page up") {
            SendMessageA(g, WM_KEYDOWN, VK_PRIOR, 0);
        } else if (what == "down") {
            SendMessageA(g, WM_KEYDOWN, VK_DOWN, 0);
        } else if (what == "end") {
            SendMessageA(g, WM_KEYDOWN, VK_END, 0);
        } else if (what == "home") {
            SendMessageA(g, WM_KEYDOWN, VK_HOME, 0);
        } else if (what == "wheel down") {
            SendMessageA(g, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
        } else if (what == "bar line down") {
            SendMessageA(g, WM_VSCROLL, SB_LINEDOWN, 0);
        } else {
            ADD_FAILURE() << "no step " << what;
        }
        UpdateWindow(g);
    }

    static Form* parent_;
    static StringGrid* grid_;
};

Form* StringGridOnScreen::parent_ = nullptr;
StringGrid* StringGridOnScreen::grid_ = nullptr;

// Whoever draws the thumb, the screen ends each step as the system itself would draw the bar.
TEST_F(StringGridOnScreen, TheThumbShowsWhereTheSystemDrawsIt) {
    const int before = grid_->ThumbMovesByGrid();
    const char* steps[] = {"page down", "page down", "page down", "down",          "page up",
                           "wheel down", "bar line down", "end",   "page up",       "home",
                           "page down",  "end",           "home"};
    for (const char* step : steps) {
        const int moves = grid_->ThumbMovesByGrid();
        Step(step);
        const std::vector<uint32_t> shown = BarOnScreen(grid_->Handle());
        ASSERT_FALSE(shown.empty());
        EXPECT_TRUE(shown == BarAsTheSystemDrawsIt()) << "after " << step << ", top row " << grid_->TopRow()
                                                      << (grid_->ThumbMovesByGrid() > moves ? ", thumb moved by the grid"
                                                                                           : ", bar drawn by the system");
    }
    // Most steps moved the thumb without a drawing of the whole bar (the first one learns the bar).
    EXPECT_GE(grid_->ThumbMovesByGrid() - before, 10);
}

TEST_F(StringGridOnScreen, ManyStepsInARowEndOnTheSystemsPicture) {
    const int before = grid_->ThumbMovesByGrid();
    for (int i = 0; i < 12; ++i) {
        Step("page down");
    }
    Step("page up");
    Step("wheel down");
    EXPECT_GE(grid_->ThumbMovesByGrid() - before, 10);
    const std::vector<uint32_t> shown = BarOnScreen(grid_->Handle());
    EXPECT_TRUE(shown == BarAsTheSystemDrawsIt()) << "top row " << grid_->TopRow();
}

// With the mouse on the bar the system draws it, lit as it wants it.
TEST_F(StringGridOnScreen, TheSystemDrawsTheBarUnderTheMouse) {
    Step("page down");
    Step("page down");
    CursorOnTheBar();
    const int moves = grid_->ThumbMovesByGrid();
    Step("page down");
    Step("page down");
    EXPECT_EQ(grid_->ThumbMovesByGrid(), moves);
    const std::vector<uint32_t> shown = BarOnScreen(grid_->Handle());
    EXPECT_TRUE(shown == BarAsTheSystemDrawsIt());
    CursorAwayFromTheGrid();
}

// A new number of rows gives the thumb another length: the grid learns it again and draws
// no thumb of the old length.
TEST_F(StringGridOnScreen, AnotherRowCountGivesTheThumbItsNewLength) {
    Step("page down");
    Step("page down");
    grid_->SetRowCount(60);
    UpdateWindow(grid_->Handle());
    for (const char* step : {"page down", "page down", "page up"}) {
        Step(step);
        const std::vector<uint32_t> shown = BarOnScreen(grid_->Handle());
        EXPECT_TRUE(shown == BarAsTheSystemDrawsIt()) << "after " << step << ", top row " << grid_->TopRow();
    }
}

// After a change of theme or colours the bar may look different: the system draws it until the
// grid has seen it anew.
TEST_F(StringGridOnScreen, AfterAThemeChangeTheSystemDrawsTheBarFirst) {
    Step("page down");
    Step("page down");
    Step("page down");
    SendMessageA(grid_->Handle(), WM_THEMECHANGED, 0, 0);
    const int moves = grid_->ThumbMovesByGrid();
    Step("page down");
    EXPECT_EQ(grid_->ThumbMovesByGrid(), moves);
    Step("page down");
    Step("page down");
    EXPECT_GT(grid_->ThumbMovesByGrid(), moves);
    const std::vector<uint32_t> shown = BarOnScreen(grid_->Handle());
    EXPECT_TRUE(shown == BarAsTheSystemDrawsIt()) << "top row " << grid_->TopRow();
}

}  // namespace
}  // namespace talmod::ui
