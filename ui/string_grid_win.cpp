/*
 * Runs a read-only text grid in its own child window. Input messages become a wanted selection and
 * scroll position; MoveTo clamps and stores it, brings the scroll bars up to date and invalidates
 * the window, and the next WM_PAINT draws from the stored state through a kept memory bitmap.
 * Changes of size go through ModelChanged, which clamps first because fewer rows or narrower
 * columns can leave the old position out of range. The vertical bar has a path of its own:
 * LearnBar reads the system's drawing back, and MoveThumb reuses those pixels while just the
 * position changes.
 */
#include "ui/string_grid.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>

#include "ui/screen.h"

namespace talmod::ui {

namespace {

// Selects an object into a device context for one scope and puts the previous one back at the end.
// Copying is off because a second copy would restore twice.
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

// An opaque text output without characters fills the rectangle with the background colour, so no
// brush has to be made. The context keeps that background colour, and PaintInto therefore sets its
// own again for each cell.
void Fill(HDC dc, const GridRect& r, COLORREF color) {
    const RECT rect{r.left, r.top, r.right, r.bottom};
    SetBkColor(dc, color);
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

// The colour of a pixel read from the screen; the top byte means nothing there.
bool SameRow(const uint32_t* a, const uint32_t* b, int width) {
    for (int x = 0; x < width; ++x) {
        // The mask leaves the three colour bytes: 0x00C0C0C0 and 0xFFC0C0C0 count as equal.
        if ((a[x] & 0xFFFFFFu) != (b[x] & 0xFFFFFFu)) {
            return false;
        }
    }
    return true;
}

// What decides the bar's look apart from its size and thumb: the bar's and the arrows' states.
// The page areas beside the thumb count as invisible when they have no length; that follows
// from the position and changes nothing but where the thumb is.
void BarLook(const SCROLLBARINFO& info, DWORD (&look)[CCHILDREN_SCROLLBAR + 1]) {
    // Entry 0 is the bar itself and the rest are its parts, hence the inclusive end. Setting
    // entries 2 and 4 to zero lets two looks be compared with memcmp.
    for (int i = 0; i <= CCHILDREN_SCROLLBAR; ++i) {
        const bool pageArea = i == 2 || i == 4;
        look[i] = pageArea ? 0 : info.rgstate[i];
    }
}

// The bar's range, page and position, drawn again only with redraw.
void SetBarValues(HWND hwnd, int bar, int max, int page, int pos, BOOL redraw) {
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // The range includes its end, and the system lets the position go up to max - page + 1: with
    // max 98 and page 10 that is 89.
    si.nMax = max;
    si.nPage = static_cast<UINT>(page);
    si.nPos = pos;
    SetScrollInfo(hwnd, bar, &si, redraw);
}

}  // namespace

StringGrid::StringGrid() : model_(5, 5, 1) {}

StringGrid::~StringGrid() {
    ReleaseBuffer();
    ReleaseBarBitmap();
}

// The whole grid is drawn into a memory bitmap the size of the client area and copied at once,
// so that nothing flickers while scrolling or dragging a border. The bitmap stays for the next
// paint while the size holds.
HDC StringGrid::Buffer(HDC target, int width, int height) {
    // A squeezed window can have an empty client area, but a bitmap needs a pixel each way. The
    // raised size is also the one remembered, so an empty area finds its bitmap again.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (bufferDc_ && width == bufferWidth_ && height == bufferHeight_) {
        return bufferDc_;
    }
    ReleaseBuffer();
    bufferDc_ = CreateCompatibleDC(target);
    // The bitmap is made to match the target and not the new memory context, which still holds a
    // monochrome bitmap and would yield another one.
    bufferBitmap_ = CreateCompatibleBitmap(target, width, height);
    if (!bufferDc_ || !bufferBitmap_) {
        // One of the two handles may exist; ReleaseBuffer copes with half a pair and leaves the
        // members null, so the next paint tries again.
        ReleaseBuffer();
        return nullptr;
    }
    bufferOld_ = SelectObject(bufferDc_, bufferBitmap_);
    bufferWidth_ = width;
    bufferHeight_ = height;
    return bufferDc_;
}

void StringGrid::ReleaseBuffer() {
    // A bitmap cannot be deleted while it is selected into a context, so the context's first
    // bitmap goes back before anything is freed.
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

// The model, the font and the positions are set before the window is made, because messages sent
// during its creation can already ask for the layout. ModelChanged at the end fits the positions
// to the real client area and gives the bars their first values.
void StringGrid::Create(const CreateArgs& a) {
    RegisterWindowClass(kClassName, CS_DBLCLKS, nullptr, LoadCursor(nullptr, IDC_ARROW), nullptr);
    model_ = GridModel(a.colCount, a.rowCount, a.fixedRows);
    model_.SetDefaultRowHeight(a.defaultRowHeight);
    // Widths beyond the last column are ignored.
    for (int c = 0; c < static_cast<int>(a.colWidths.size()) && c < model_.ColCount(); ++c) {
        model_.SetColWidth(c, a.colWidths[c]);
    }
    color_ = a.color;
    font_.Reset(a.fontName, a.fontHeight);
    row_ = model_.FixedRows();
    topRow_ = model_.FixedRows();
    scrollX_ = 0;
    // The bars of a new window have been given nothing yet; page -1 marks that, so that the first
    // real values count as a change.
    scrollValues_[SB_HORZ] = ScrollValues{};
    scrollValues_[SB_VERT] = ScrollValues{};
    CreateOwnWindow(WS_EX_CLIENTEDGE, kClassName, a.text,
                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL, a.x, a.y, a.width, a.height,
                    a.parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(a.id)));
    ModelChanged();
}

// Collects model, client size and scroll position for the geometry functions. It is taken afresh
// at each call because a bar that appears or vanishes changes the client area. A client rectangle
// starts at 0,0, so its right and bottom are the size.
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

// Neither repaints nor touches the bars; that is left to the caller.
void StringGrid::Clamp() {
    GridLayout g = Layout();
    row_ = ClampSelectedRow(g, row_);
    topRow_ = ClampTopRow(g, topRow_);
    scrollX_ = ClampScrollX(g, scrollX_);
}

// Clamping comes before the bars, since their positions are worked out from topRow_ and scrollX_.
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

// The texts do not enter the layout, so a repaint is enough: nothing to clamp and no bar to
// update.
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

// TopRowShowing is asked about the clamped row, since an impossible one would scroll the view for
// a row that is not selected in the end. SetTopRow, in contrast, leaves the selection where it is.
void StringGrid::SetRow(int row) {
    GridLayout g = Layout();
    GridPosition pos{ClampSelectedRow(g, row), topRow_, scrollX_};
    pos.topRow = TopRowShowing(g, pos.selectedRow);
    MoveTo(pos);
}

void StringGrid::SetTopRow(int row) {
    MoveTo(GridPosition{row_, row, scrollX_});
}

// Scrolling, keys, the wheel and clicks on rows end here. The wanted values may lie beyond the
// ends: a page up of 10 rows from top row 3 asks for -7. They are clamped before the comparison,
// so a request that leads nowhere costs neither a paint nor an update of the bars.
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

// Tries the cheap way first: when just the vertical position differs, MoveThumb may do it;
// otherwise the system draws the bar and LearnBar reads the result for the next move. The
// remembered position changes after MoveThumb and not before, because MoveThumb needs the old one
// to undo a failed attempt.
bool StringGrid::SetScrollValues(int bar, int max, int page, int pos) {
    ScrollValues& last = scrollValues_[bar];
    if (last.max == max && last.page == page && last.pos == pos) {
        return false;
    }
    if (bar == SB_VERT && last.max == max && last.page == page && MoveThumb(max, page, pos)) {
        last.pos = pos;
        return true;
    }
    // Only a bar whose values changed is drawn again: under Wine each drawing of a bar costs
    // more than the paint of a whole page.
    SetBarValues(hwnd_, bar, max, page, pos, TRUE);
    last = ScrollValues{max, page, pos};
    if (bar == SB_VERT) {
        LearnBar();
    }
    return true;
}

// Turns the system's screen coordinates into window coordinates, as a window's device context uses
// them: a bar at 483 in a window at 100 lies at 383. False for a bar that is hidden, disabled or
// without a thumb inside it. info is cleared first, so its thumb edges have a value even after a
// failure; bar may then be unset.
bool StringGrid::ReadBar(SCROLLBARINFO& info, RECT& bar) const {
    info = SCROLLBARINFO{};
    info.cbSize = sizeof(info);
    if (!GetScrollBarInfo(hwnd_, OBJID_VSCROLL, &info) ||
        (info.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN | STATE_SYSTEM_UNAVAILABLE))) {
        return false;
    }
    RECT window;
    if (!GetWindowRect(hwnd_, &window)) {
        return false;
    }
    bar = RECT{info.rcScrollBar.left - window.left, info.rcScrollBar.top - window.top,
               info.rcScrollBar.right - window.left, info.rcScrollBar.bottom - window.top};
    const int height = bar.bottom - bar.top;
    // The thumb's edges are relative to the bar.
    return bar.right > bar.left && height > 0 && info.xyThumbTop >= 0 && info.xyThumbTop < info.xyThumbBottom &&
           info.xyThumbBottom <= height;
}

// Nothing but the values may decide how the bar looks: no mouse on it or holding it, no part
// of it pressed or lit, and the window on the screen.
bool StringGrid::BarIsQuiet(const SCROLLBARINFO& info) const {
    // A capture is present while a column border is dragged and while the system tracks a held
    // bar. A negative key state means that the button is down.
    if (!IsWindowVisible(hwnd_) || GetCapture() || GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0) {
        return false;
    }
    for (DWORD state : info.rgstate) {
        if (state & (STATE_SYSTEM_PRESSED | STATE_SYSTEM_HOTTRACKED)) {
            return false;
        }
    }
    POINT cursor;
    // Both the cursor and rcScrollBar are in screen coordinates here. A cursor that cannot be read
    // counts as not quiet.
    return GetCursorPos(&cursor) && !PtInRect(&info.rcScrollBar, cursor);
}

// Makes the picture belong to this bar. The rows without the thumb belong to the bar's place,
// size and state, and stay while only the thumb's length changes (a new number of rows); the
// thumb belongs to its length as well.
bool StringGrid::PrepareBarPicture(const SCROLLBARINFO& info, const RECT& bar) {
    BarPicture& p = barPicture_;
    const int width = bar.right - bar.left;
    const int height = bar.bottom - bar.top;
    const int thumbLength = info.xyThumbBottom - info.xyThumbTop;
    DWORD look[CCHILDREN_SCROLLBAR + 1];
    BarLook(info, look);
    // For example, a bar of 17 by 300 whose thumb shrinks from 40 to 25 keeps its 5100 row pixels
    // and gets a new, empty thumb of 425.
    const bool sameBar = p.bits && EqualRect(&p.bar, &bar) && std::memcmp(p.state, look, sizeof(p.state)) == 0;
    if (sameBar && p.thumbLength == thumbLength) {
        return true;
    }
    if (!sameBar) {
        // The bitmap depends on the size alone, so a bar that moved or changed its state keeps it,
        // while the learnt rows are dropped in either case.
        if (p.bar.right - p.bar.left != width || p.bar.bottom - p.bar.top != height || !p.bits) {
            ReleaseBarBitmap();
            BITMAPINFO bi{};
            bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
            bi.bmiHeader.biWidth = width;
            bi.bmiHeader.biHeight = -height;  // top-down
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 32;
            bi.bmiHeader.biCompression = BI_RGB;
            void* bits = nullptr;
            p.bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
            p.dc = CreateCompatibleDC(nullptr);
            if (!p.bitmap || !p.dc || !bits) {
                ReleaseBarBitmap();
                return false;
            }
            p.old = SelectObject(p.dc, p.bitmap);
            p.bits = static_cast<uint32_t*>(bits);
        }
        p.bar = bar;
        std::memcpy(p.state, look, sizeof(p.state));
        p.rows.assign(static_cast<size_t>(width) * height, 0);
        p.rowKnown.assign(height, 0);
    }
    // The kept thumb has the wrong length now, and MoveThumb refuses until LearnBar has read the
    // new one.
    p.thumbLength = thumbLength;
    p.thumb.assign(static_cast<size_t>(width) * thumbLength, 0);
    p.thumbKnown = false;
    p.shownTop = -1;
    p.shownBottom = -1;
    return true;
}

// Right after the system drew the bar: reads it back, keeps the rows the thumb leaves free and
// the thumb, and checks them against what was kept before.
void StringGrid::LearnBar() {
    BarPicture& p = barPicture_;
    // Cleared before the checks, so that an early return leaves the place unknown and MoveThumb
    // does not draw from an outdated one.
    p.shownTop = -1;
    SCROLLBARINFO info;
    RECT bar;
    if (p.failed || !ReadBar(info, bar) || !BarIsQuiet(info) || !PrepareBarPicture(info, bar)) {
        return;
    }
    HDC window = GetWindowDC(hwnd_);
    if (!window) {
        return;
    }
    // Only a bar that is wholly on the screen is read: elsewhere a window in front of it could
    // be read instead.
    RECT visible;
    RECT common;
    // SIMPLEREGION means that the visible part is one rectangle; the bar lies wholly in it when
    // their intersection equals the bar.
    if (GetClipBox(window, &visible) != SIMPLEREGION || !IntersectRect(&common, &visible, &bar) ||
        !EqualRect(&common, &bar)) {
        ReleaseDC(hwnd_, window);
        return;
    }
    const int width = bar.right - bar.left;
    const int height = bar.bottom - bar.top;
    const BOOL copied = BitBlt(p.dc, 0, 0, width, height, window, bar.left, bar.top, SRCCOPY);
    ReleaseDC(hwnd_, window);
    // GDI may still hold the copy in its batch, and the loop below reads the bits directly, so the
    // copy has to be finished first.
    GdiFlush();
    if (!copied) {
        return;
    }
    bool same = true;
    for (int y = 0; y < height; ++y) {
        const uint32_t* seen = p.bits + static_cast<size_t>(y) * width;
        // With the thumb at 20 to 60, row 25 belongs to the thumb as its row 5, and row 10 is a
        // free row. Rows 20 to 59 of the bar without the thumb stay unknown until the thumb has
        // been seen elsewhere.
        const bool onThumb = y >= info.xyThumbTop && y < info.xyThumbBottom;
        uint32_t* kept = onThumb ? p.thumb.data() + static_cast<size_t>(y - info.xyThumbTop) * width
                                 : p.rows.data() + static_cast<size_t>(y) * width;
        const bool known = onThumb ? p.thumbKnown : p.rowKnown[y] != 0;
        if (known) {
            // What was seen before is compared and not overwritten; what is new is stored.
            same = same && SameRow(seen, kept, width);
        } else {
            std::memcpy(kept, seen, sizeof(uint32_t) * width);
            if (!onThumb) {
                p.rowKnown[y] = 1;
            }
        }
    }
    if (!same) {
        // This bar does not look like rows and a thumb that moves over them.
        ForgetBarPicture(false);
        // From here on LearnBar and MoveThumb return at once, until ForgetBarPicture is called
        // with retry.
        p.failed = true;
        return;
    }
    p.thumbKnown = true;
    p.shownTop = info.xyThumbTop;
    p.shownBottom = info.xyThumbBottom;
}

// Gives the vertical bar its new position without the system's drawing and draws the rows that
// change from the picture; false when the picture cannot do it (the bar then still has its
// old values).
bool StringGrid::MoveThumb(int max, int page, int pos) {
    BarPicture& p = barPicture_;
    if (p.failed || !p.thumbKnown || p.shownTop < 0) {
        return false;
    }
    SCROLLBARINFO info;
    RECT bar;
    DWORD look[CCHILDREN_SCROLLBAR + 1];
    // The picture is used just when the system has the bar and the thumb where the grid last saw
    // them; otherwise the rows outside the redrawn span could be showing something else.
    if (!ReadBar(info, bar) || !BarIsQuiet(info) || !EqualRect(&bar, &p.bar) ||
        info.xyThumbBottom - info.xyThumbTop != p.thumbLength || info.xyThumbTop != p.shownTop) {
        return false;
    }
    BarLook(info, look);
    if (std::memcmp(p.state, look, sizeof(p.state)) != 0) {
        return false;
    }
    // The position is stored without drawing, and the system is then asked where the thumb
    // belongs. The rounding from position to pixels is thus the system's own.
    SetBarValues(hwnd_, SB_VERT, max, page, pos, FALSE);
    SCROLLBARINFO moved;
    RECT movedBar;
    const bool read = ReadBar(moved, movedBar);
    const int top = moved.xyThumbTop;
    const int bottom = moved.xyThumbBottom;
    // The rows that change run from the higher to the lower of the old and new thumb. A thumb of
    // 40 going from 20 to 30 gives rows 20 to 69: 20 to 29 are uncovered and come from the free
    // rows, 30 to 69 come from the thumb.
    const int from = std::min(top, p.shownTop);
    const int to = std::max(bottom, p.shownBottom);
    if (read) {
        BarLook(moved, look);
    }
    bool drawable = read && EqualRect(&movedBar, &p.bar) && bottom - top == p.thumbLength &&
                    std::memcmp(p.state, look, sizeof(p.state)) == 0;
    // In that example rows 20 to 29 must have been seen without the thumb. If not, the move is
    // refused, the system draws, and LearnBar picks them up for later moves.
    for (int y = from; drawable && y < to; ++y) {
        drawable = (y >= top && y < bottom) || p.rowKnown[y] != 0;
    }
    if (!drawable) {
        // scrollValues_ still holds the old position, so this takes back the silent change before
        // SetScrollValues has the system draw the bar.
        SetBarValues(hwnd_, SB_VERT, max, page, scrollValues_[SB_VERT].pos, FALSE);
        return false;
    }
    HDC window = GetWindowDC(hwnd_);
    if (!window) {
        SetBarValues(hwnd_, SB_VERT, max, page, scrollValues_[SB_VERT].pos, FALSE);
        return false;
    }
    const int width = bar.right - bar.left;
    // An earlier copy out of this bitmap may still wait in GDI's batch and has to finish before
    // the bits are overwritten.
    GdiFlush();
    for (int y = from; y < to; ++y) {
        const uint32_t* source = (y >= top && y < bottom) ? p.thumb.data() + static_cast<size_t>(y - top) * width
                                                          : p.rows.data() + static_cast<size_t>(y) * width;
        std::memcpy(p.bits + static_cast<size_t>(y) * width, source, sizeof(uint32_t) * width);
    }
    // The bitmap counts from the bar's corner and the window context from the window's, so the
    // bar's offset is added on the target side alone.
    BitBlt(window, bar.left, bar.top + from, width, to - from, p.dc, 0, from, SRCCOPY);
    ReleaseDC(hwnd_, window);
    p.shownTop = top;
    p.shownBottom = bottom;
    ++thumbMoves_;
    return true;
}

// The empty rectangle equals no bar that ReadBar accepts, so the next PrepareBarPicture starts
// afresh. The bitmap stays until then.
void StringGrid::ForgetBarPicture(bool retry) {
    BarPicture& p = barPicture_;
    p.bar = RECT{};
    p.thumbLength = -1;
    p.rows.clear();
    p.rowKnown.clear();
    p.thumb.clear();
    p.thumbKnown = false;
    p.shownTop = -1;
    p.shownBottom = -1;
    if (retry) {
        p.failed = false;
    }
}

// The bits belong to the bitmap and go with it, so the pointer is cleared as well;
// PrepareBarPicture takes null to mean that there is no bitmap.
void StringGrid::ReleaseBarBitmap() {
    BarPicture& p = barPicture_;
    if (p.dc && p.old) {
        SelectObject(p.dc, p.old);
    }
    if (p.bitmap) {
        DeleteObject(p.bitmap);
    }
    if (p.dc) {
        DeleteDC(p.dc);
    }
    p.dc = nullptr;
    p.bitmap = nullptr;
    p.old = nullptr;
    p.bits = nullptr;
}

void StringGrid::UpdateScrollBars() {
    // Setting a bar can resize the client area and so send WM_SIZE while this runs. The flag makes
    // that nested call return, and the loop takes up the new size itself.
    if (!hwnd_ || updatingScrollBars_) {
        return;
    }
    // Showing or hiding a bar changes the client area, which changes the ranges: settle again
    // when the client area changed.
    updatingScrollBars_ = true;
    // The limit of two rounds keeps bars that bring each other in and out from going on for ever.
    for (int round = 0; round < 2; ++round) {
        const GridLayout g = Layout();
        // With 100 rows, a MinTopRow of 1 and 10 rows fully visible, scrolling is 99, max 98 and
        // page 10. The last position is then 89, which is top row 90 and shows rows 90 to 99.
        const int scrolling = g.rowCount - MinTopRow(g);
        int vMax = std::max(scrolling - 1, 0);
        int vPage = std::min(FullyVisibleRows(g), std::max(scrolling, 0));
        // An empty range makes the system hide the bar when the rows fit.
        if (scrolling <= FullyVisibleRows(g)) {
            vMax = 0;
            vPage = 0;
        }
        SetScrollValues(SB_VERT, vMax, vPage, topRow_ - MinTopRow(g));

        const int total = TotalWidth(g);
        // Columns of 500 pixels in a client width of 300 give max 499 and page 300, so the offset
        // ends at 200, where the last column meets the right edge.
        const int hMax = total > g.clientWidth ? total - 1 : 0;
        const int hPage = total > g.clientWidth ? std::max(g.clientWidth, 0) : 0;
        SetScrollValues(SB_HORZ, hMax, hPage, scrollX_);
        // A bar that came or went may have left the position out of range; a second round then
        // passes the clamped one to the bars.
        Clamp();
        const GridLayout after = Layout();
        if (after.clientWidth == g.clientWidth && after.clientHeight == g.clientHeight) {
            break;
        }
    }
    updatingScrollBars_ = false;
}

// Turns a scroll code into a wanted position and leaves the limits to MoveTo. Codes without a
// case, such as SB_ENDSCROLL, move nothing.
void StringGrid::OnScroll(int bar, int code) {
    const GridLayout g = Layout();
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    // SIF_ALL brings the track position in full, while the message itself carries just 16 bits of
    // it.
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
                // Reverses the subtraction in UpdateScrollBars: track position 89 with a MinTopRow
                // of 1 is top row 90.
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
                // A page is the client width, but at least one line step, so that a very narrow
                // window still scrolls.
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

// False means that the grid has no use for the key, and HandleMessage then hands it to Default.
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
    // Borders are tested first: a press on one starts a drag and leaves the selection alone. The
    // capture keeps the moves coming when the mouse leaves the window.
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
    // The width is worked out from where the drag began and not from the last move, so a limit met
    // on the way does not shift the border against the mouse.
    const int width = DragColumnWidth(dragStartWidth_, dragStartX_, x);
    if (width != model_.ColWidth(dragColumn_)) {
        SetColWidth(dragColumn_, width);
        // WM_PAINT waits until the queue has no other messages; painting now lets the column
        // follow a fast mouse.
        UpdateWindow(hwnd_);
    }
}

// Runs at a release of the left button with or without a drag. ReleaseCapture sends
// WM_CAPTURECHANGED, which sets dragColumn_ to -1 once more without harm.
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
    // The buffer's context outlives this paint, and a font cannot be deleted while it is selected,
    // so it is selected for this function alone.
    ScopedSelect font(dc, font_.Handle());
    SetBkMode(dc, OPAQUE);
    for (const PaintCell& cell : plan.cells) {
        const COLORREF back = cell.fixed ? fixedColor : (cell.selected ? highlight : color_);
        SetBkColor(dc, back);
        SetTextColor(dc, cell.selected ? highlightText : text);
        const RECT r{cell.rect.left, cell.rect.top, cell.rect.right, cell.rect.bottom};
        const std::string& s = model_.Cell(cell.col, cell.row);
        // Fills the whole cell and cuts the text at its edges in one step, so a long text does not
        // run into the next column.
        ExtTextOutA(dc, r.left + 2, r.top + 2, ETO_OPAQUE | ETO_CLIPPED, &r, s.c_str(),
                    static_cast<UINT>(s.size()), nullptr);
        if (cell.fixed) {
            RECT edge = r;
            DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_TOPLEFT);
        }
    }
    // The lines follow the cells, so that no cell's background covers them.
    for (const GridLine& line : plan.lines) {
        Fill(dc, line.rect, line.fixed ? fixedLineColor : lineColor);
    }
    if (GetFocus() == hwnd_ && row_ >= FirstSelectableRow(g)) {
        // The focus frame goes round the whole selected row, as the selection does.
        for (const PaintCell& cell : plan.cells) {
            if (cell.selected && cell.col == 0) {
                // With the grid scrolled, the first cell can start at, say, -40; the frame then
                // starts at 0 so that its left side stays in view. The right side is held to the
                // client area likewise.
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
            // Paint covers the whole client area, so erasing it before would just add flicker.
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
            // The wheel moves the view alone; the selected row and the horizontal offset are
            // passed on as they are.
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
        // With CS_DBLCLKS the second press of a quick pair arrives as this message, and it has to
        // act as a press or it would be lost.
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
            // The capture can be lost without a release of the button; ending the drag here keeps
            // later moves from resizing the column.
            dragColumn_ = -1;
            return 0;
        case WM_SETCURSOR:
            // While the hourglass is set, the message goes on to Default. Otherwise the mouse
            // position is asked for, since this message does not carry one.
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
        case WM_THEMECHANGED:
        case WM_SYSCOLORCHANGE:
        case WM_SETTINGCHANGE:
        case WM_DPICHANGED:
            // The bar may look different now: learn it again from the system's next drawing.
            ForgetBarPicture(true);
            break;
        case WM_NCPAINT: {
            // The system draws the bars at their values: another look at the vertical one.
            const LRESULT result = Default(msg, wParam, lParam);
            LearnBar();
            return result;
        }
        case WM_NCMOUSEMOVE:
        case WM_NCMOUSELEAVE:
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
            // The system draws the bar itself now, perhaps lit or pressed: where the thumb shows
            // is taken from its next drawing on our behalf again.
            barPicture_.shownTop = -1;
            break;
        default:
            break;
    }
    return Default(msg, wParam, lParam);
}

}  // namespace talmod::ui
