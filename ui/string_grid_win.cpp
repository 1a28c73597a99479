#include "ui/string_grid.h"

#include <windowsx.h>

#include <algorithm>

#include "ui/screen.h"

namespace talmod::ui {

namespace {

class ScopedSelect {
  public:
    ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~ScopedSelect() { SelectObject(dc_, old_); }
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;

  private:
    HDC dc_;
    HGDIOBJ old_;
};

void Fill(HDC dc, const GridRect& r, COLORREF color) {
    const RECT rect{r.left, r.top, r.right, r.bottom};
    SetBkColor(dc, color);
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

}  // namespace

StringGrid::StringGrid() : model_(5, 5, 1) {}

StringGrid::~StringGrid() {
    ReleaseBuffer();
}

// The whole grid is drawn into a memory bitmap the size of the client area and copied at once,
// so that nothing flickers while scrolling or dragging a border. The bitmap stays for the next
// paint while the size holds.
HDC StringGrid::Buffer(HDC target, int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (bufferDc_ && width == bufferWidth_ && height == bufferHeight_) {
        return bufferDc_;
    }
    ReleaseBuffer();
    bufferDc_ = CreateCompatibleDC(target);
    bufferBitmap_ = CreateCompatibleBitmap(target, width, height);
    if (!bufferDc_ || !bufferBitmap_) {
        ReleaseBuffer();
        return nullptr;
    }
    bufferOld_ = SelectObject(bufferDc_, bufferBitmap_);
    bufferWidth_ = width;
    bufferHeight_ = height;
    return bufferDc_;
}

void StringGrid::ReleaseBuffer() {
    if (bufferDc_ && bufferOld_) {
        SelectObject(bufferDc_, bufferOld_);
    }
    if (bufferBitmap_) {
        DeleteObject(bufferBitmap_);
    }
    if (bufferDc_) {
        DeleteDC(bufferDc_);
    }
    bufferDc_ = nullptr;
    bufferBitmap_ = nullptr;
    bufferOld_ = nullptr;
    bufferWidth_ = 0;
    bufferHeight_ = 0;
}

void StringGrid::Create(const CreateArgs& a) {
    RegisterWindowClass(kClassName, CS_DBLCLKS, nullptr, LoadCursor(nullptr, IDC_ARROW), nullptr);
    model_ = GridModel(a.colCount, a.rowCount, a.fixedRows);
    model_.SetDefaultRowHeight(a.defaultRowHeight);
    for (int c = 0; c < static_cast<int>(a.colWidths.size()) && c < model_.ColCount(); ++c) {
        model_.SetColWidth(c, a.colWidths[c]);
    }
    color_ = a.color;
    font_.Reset(a.fontName, a.fontHeight);
    row_ = model_.FixedRows();
    topRow_ = model_.FixedRows();
    scrollX_ = 0;
    scrollValues_[SB_HORZ] = ScrollValues{};
    scrollValues_[SB_VERT] = ScrollValues{};
    CreateOwnWindow(WS_EX_CLIENTEDGE, kClassName, a.text,
                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL, a.x, a.y, a.width, a.height,
                    a.parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(a.id)));
    ModelChanged();
}

GridLayout StringGrid::Layout() const {
    GridLayout g;
    g.colWidths.resize(model_.ColCount());
    for (int c = 0; c < model_.ColCount(); ++c) {
        g.colWidths[c] = model_.ColWidth(c);
    }
    g.rowHeight = model_.DefaultRowHeight();
    g.rowCount = model_.RowCount();
    g.fixedRows = model_.FixedRows();
    if (hwnd_) {
        RECT r;
        GetClientRect(hwnd_, &r);
        g.clientWidth = r.right;
        g.clientHeight = r.bottom;
    }
    g.scrollX = scrollX_;
    g.topRow = topRow_;
    return g;
}

void StringGrid::Clamp() {
    GridLayout g = Layout();
    row_ = ClampSelectedRow(g, row_);
    topRow_ = ClampTopRow(g, topRow_);
    scrollX_ = ClampScrollX(g, scrollX_);
}

void StringGrid::ModelChanged() {
    Clamp();
    UpdateScrollBars();
    if (hwnd_) {
        InvalidateRect(hwnd_, nullptr, FALSE);
    }
}

void StringGrid::SetRowCount(int rows) {
    model_.SetRowCount(rows);
    ModelChanged();
}

void StringGrid::SetCell(int col, int row, const std::string& text) {
    model_.SetCell(col, row, text);
    if (hwnd_) {
        InvalidateRect(hwnd_, nullptr, FALSE);
    }
}

void StringGrid::SetColWidth(int col, int width) {
    model_.SetColWidth(col, width);
    ModelChanged();
}

void StringGrid::SetDefaultRowHeight(int height) {
    model_.SetDefaultRowHeight(height);
    ModelChanged();
}

void StringGrid::SetRow(int row) {
    GridLayout g = Layout();
    GridPosition pos{ClampSelectedRow(g, row), topRow_, scrollX_};
    pos.topRow = TopRowShowing(g, pos.selectedRow);
    MoveTo(pos);
}

void StringGrid::SetTopRow(int row) {
    MoveTo(GridPosition{row_, row, scrollX_});
}

void StringGrid::MoveTo(const GridPosition& pos) {
    const GridLayout g = Layout();
    const int row = ClampSelectedRow(g, pos.selectedRow);
    const int top = ClampTopRow(g, pos.topRow);
    const int x = ClampScrollX(g, pos.scrollX);
    if (row == row_ && top == topRow_ && x == scrollX_) {
        return;
    }
    row_ = row;
    topRow_ = top;
    scrollX_ = x;
    UpdateScrollBars();
    if (hwnd_) {
        InvalidateRect(hwnd_, nullptr, FALSE);
    }
}

bool StringGrid::SetScrollValues(int bar, int max, int page, int pos) {
    ScrollValues& last = scrollValues_[bar];
    if (last.max == max && last.page == page && last.pos == pos) {
        return false;
    }
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = max;
    si.nPage = static_cast<UINT>(page);
    si.nPos = pos;
    // Only a bar whose values changed is drawn again: under Wine each drawing of a bar costs
    // more than the paint of a whole page.
    SetScrollInfo(hwnd_, bar, &si, TRUE);
    last = ScrollValues{max, page, pos};
    return true;
}

void StringGrid::UpdateScrollBars() {
    if (!hwnd_ || updatingScrollBars_) {
        return;
    }
    // Showing or hiding a bar changes the client area, which changes the ranges: settle again
    // when the client area changed.
    updatingScrollBars_ = true;
    for (int round = 0; round < 2; ++round) {
        const GridLayout g = Layout();
        const int scrolling = g.rowCount - MinTopRow(g);
        int vMax = std::max(scrolling - 1, 0);
        int vPage = std::min(FullyVisibleRows(g), std::max(scrolling, 0));
        if (scrolling <= FullyVisibleRows(g)) {
            vMax = 0;
            vPage = 0;
        }
        SetScrollValues(SB_VERT, vMax, vPage, topRow_ - MinTopRow(g));

        const int total = TotalWidth(g);
        const int hMax = total > g.clientWidth ? total - 1 : 0;
        const int hPage = total > g.clientWidth ? std::max(g.clientWidth, 0) : 0;
        SetScrollValues(SB_HORZ, hMax, hPage, scrollX_);
        Clamp();
        const GridLayout after = Layout();
        if (after.clientWidth == g.clientWidth && after.clientHeight == g.clientHeight) {
            break;
        }
    }
    updatingScrollBars_ = false;
}

void StringGrid::OnScroll(int bar, int code) {
    const GridLayout g = Layout();
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    GetScrollInfo(hwnd_, bar, &si);
    GridPosition pos{row_, topRow_, scrollX_};
    if (bar == SB_VERT) {
        const int page = FullyVisibleRows(g);
        int top = topRow_;
        switch (code) {
            case SB_LINEUP:
                top -= 1;
                break;
            case SB_LINEDOWN:
                top += 1;
                break;
            case SB_PAGEUP:
                top -= page;
                break;
            case SB_PAGEDOWN:
                top += page;
                break;
            case SB_THUMBTRACK:
            case SB_THUMBPOSITION:
                top = MinTopRow(g) + si.nTrackPos;
                break;
            case SB_TOP:
                top = MinTopRow(g);
                break;
            case SB_BOTTOM:
                top = MaxTopRow(g);
                break;
            default:
                return;
        }
        pos.topRow = top;
    } else {
        const int step = 16;
        int x = scrollX_;
        switch (code) {
            case SB_LINELEFT:
                x -= step;
                break;
            case SB_LINERIGHT:
                x += step;
                break;
            case SB_PAGELEFT:
                x -= std::max(g.clientWidth, step);
                break;
            case SB_PAGERIGHT:
                x += std::max(g.clientWidth, step);
                break;
            case SB_THUMBTRACK:
            case SB_THUMBPOSITION:
                x = si.nTrackPos;
                break;
            case SB_LEFT:
                x = 0;
                break;
            case SB_RIGHT:
                x = MaxScrollX(g);
                break;
            default:
                return;
        }
        pos.scrollX = x;
    }
    MoveTo(pos);
}

bool StringGrid::OnKey(WPARAM key) {
    GridKey k;
    switch (key) {
        case VK_UP:
            k = GridKey::Up;
            break;
        case VK_DOWN:
            k = GridKey::Down;
            break;
        case VK_PRIOR:
            k = GridKey::PageUp;
            break;
        case VK_NEXT:
            k = GridKey::PageDown;
            break;
        case VK_HOME:
            k = GridKey::Home;
            break;
        case VK_END:
            k = GridKey::End;
            break;
        case VK_LEFT:
            k = GridKey::Left;
            break;
        case VK_RIGHT:
            k = GridKey::Right;
            break;
        default:
            return false;
    }
    MoveTo(NavigateByKey(Layout(), row_, k));
    return true;
}

void StringGrid::OnMouseDown(int x, int y) {
    if (GetFocus() != hwnd_) {
        SetFocus(hwnd_);
    }
    const GridLayout g = Layout();
    const int border = ColumnBorderAt(g, x, y);
    if (border >= 0) {
        dragColumn_ = border;
        dragStartX_ = x;
        dragStartWidth_ = model_.ColWidth(border);
        SetCapture(hwnd_);
        return;
    }
    const int row = RowAt(g, y);
    if (row >= FirstSelectableRow(g) && ColumnAt(g, x) >= 0) {
        SetRow(row);
    }
}

void StringGrid::OnMouseMove(int x, int y) {
    (void)y;
    if (dragColumn_ < 0) {
        return;
    }
    const int width = DragColumnWidth(dragStartWidth_, dragStartX_, x);
    if (width != model_.ColWidth(dragColumn_)) {
        SetColWidth(dragColumn_, width);
        UpdateWindow(hwnd_);
    }
}

void StringGrid::EndDrag() {
    dragColumn_ = -1;
    if (GetCapture() == hwnd_) {
        ReleaseCapture();
    }
}

void StringGrid::Paint(HDC target, const RECT& client) {
    HDC dc = Buffer(target, client.right, client.bottom);
    if (!dc) {
        return;
    }
    PaintInto(dc, client);
    BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
}

void StringGrid::PaintInto(HDC dc, const RECT& client) {
    const GridLayout g = Layout();
    const PaintPlan plan = PlanPaint(g, row_);
    const COLORREF fixedColor = GetSysColor(COLOR_BTNFACE);
    const COLORREF lineColor = GetSysColor(COLOR_BTNFACE);
    const COLORREF fixedLineColor = GetSysColor(COLOR_WINDOWFRAME);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);

    Fill(dc, GridRect{0, 0, client.right, client.bottom}, color_);
    ScopedSelect font(dc, font_.Handle());
    SetBkMode(dc, OPAQUE);
    for (const PaintCell& cell : plan.cells) {
        const COLORREF back = cell.fixed ? fixedColor : (cell.selected ? highlight : color_);
        SetBkColor(dc, back);
        SetTextColor(dc, cell.selected ? highlightText : text);
        const RECT r{cell.rect.left, cell.rect.top, cell.rect.right, cell.rect.bottom};
        const std::string& s = model_.Cell(cell.col, cell.row);
        ExtTextOutA(dc, r.left + 2, r.top + 2, ETO_OPAQUE | ETO_CLIPPED, &r, s.c_str(),
                    static_cast<UINT>(s.size()), nullptr);
        if (cell.fixed) {
            RECT edge = r;
            DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_TOPLEFT);
        }
    }
    for (const GridLine& line : plan.lines) {
        Fill(dc, line.rect, line.fixed ? fixedLineColor : lineColor);
    }
    if (GetFocus() == hwnd_ && row_ >= FirstSelectableRow(g)) {
        // The focus frame goes round the whole selected row, as the selection does.
        for (const PaintCell& cell : plan.cells) {
            if (cell.selected && cell.col == 0) {
                RECT r{std::max(cell.rect.left, 0), cell.rect.top,
                       std::min<int>(plan.cellsRight - kGridLineWidth, client.right), cell.rect.bottom};
                SetTextColor(dc, text);
                SetBkColor(dc, highlight);
                DrawFocusRect(dc, &r);
                break;
            }
        }
    }
}

LRESULT StringGrid::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd_, &ps);
            RECT client;
            GetClientRect(hwnd_, &client);
            Paint(dc, client);
            EndPaint(hwnd_, &ps);
            return 0;
        }
        case WM_SIZE:
            Clamp();
            UpdateScrollBars();
            InvalidateRect(hwnd_, nullptr, FALSE);
            return 0;
        case WM_GETDLGCODE:
            // The arrow keys move the selection instead of the dialog focus; Tab still leaves.
            return DLGC_WANTARROWS;
        case WM_KEYDOWN:
            if (OnKey(wParam)) {
                return 0;
            }
            break;
        case WM_MOUSEWHEEL: {
            const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
            MoveTo(GridPosition{row_, TopRowAfterWheel(Layout(), delta, wheelRemainder_), scrollX_});
            return 0;
        }
        case WM_VSCROLL:
            OnScroll(SB_VERT, LOWORD(wParam));
            return 0;
        case WM_HSCROLL:
            OnScroll(SB_HORZ, LOWORD(wParam));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            OnMouseDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        case WM_MOUSEMOVE:
            OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        case WM_LBUTTONUP:
            EndDrag();
            return 0;
        case WM_CAPTURECHANGED:
            dragColumn_ = -1;
            return 0;
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT && ScreenCursor() != CursorShape::Hourglass) {
                POINT pt;
                GetCursorPos(&pt);
                ScreenToClient(hwnd_, &pt);
                if (dragColumn_ >= 0 || ColumnBorderAt(Layout(), pt.x, pt.y) >= 0) {
                    SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
                    return TRUE;
                }
            }
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(hwnd_, nullptr, FALSE);
            return 0;
        default:
            break;
    }
    return Default(msg, wParam, lParam);
}

}  // namespace talmod::ui
