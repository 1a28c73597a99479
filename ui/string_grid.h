#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/grid_geometry.h"
#include "ui/grid_model.h"
#include "ui/window.h"

namespace talmod::ui {

// A grid of texts that cannot be edited: whole-row selection, column widths dragged at the
// borders of the fixed rows, keyboard, wheel and scroll-bar scrolling. The geometry lives in
// grid_geometry; this class paints (double-buffered) and routes input.
class StringGrid : public Window {
  public:
    static constexpr const char* kClassName = "TStringGrid";

    struct CreateArgs : ControlArgs {
        int colCount = 5;
        int rowCount = 5;
        int fixedRows = 1;
        int defaultRowHeight = 24;
        std::vector<int> colWidths;  // missing entries keep the model's default
        COLORREF color = RGB(255, 255, 255);
        const char* fontName = "Arial";
        int fontHeight = -12;
    };

    StringGrid();
    ~StringGrid() override;
    void Create(const CreateArgs& args);

    // The cells. After changing the model directly, call ModelChanged so that the view follows.
    GridModel& Model() { return model_; }
    const GridModel& Model() const { return model_; }
    void ModelChanged();

    int RowCount() const { return model_.RowCount(); }
    void SetRowCount(int rows);
    const std::string& Cell(int col, int row) const { return model_.Cell(col, row); }
    void SetCell(int col, int row, const std::string& text);
    int ColWidth(int col) const { return model_.ColWidth(col); }
    void SetColWidth(int col, int width);
    int DefaultRowHeight() const { return model_.DefaultRowHeight(); }
    void SetDefaultRowHeight(int height);

    // The selected row, the first scrolling row shown and the horizontal scroll offset.
    int Row() const { return row_; }
    void SetRow(int row);
    int TopRow() const { return topRow_; }
    void SetTopRow(int row);
    int ScrollX() const { return scrollX_; }

    // The font's height property: negative for a character height in pixels.
    int FontHeight() const { return font_.Height(); }

    GridLayout Layout() const;

    // How many times the vertical bar's thumb was moved by the grid itself rather than by a
    // drawing of the whole bar (for the benchmark and the tests).
    int ThumbMovesByGrid() const { return thumbMoves_; }

  protected:
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

  private:
    void Paint(HDC dc, const RECT& client);
    void PaintInto(HDC buffer, const RECT& client);
    void MoveTo(const GridPosition& pos);
    void Clamp();
    void UpdateScrollBars();
    // Sets one bar's values, and draws it, only when they differ from those it has; true when
    // they did.
    bool SetScrollValues(int bar, int max, int page, int pos);
    void OnScroll(int bar, int code);
    bool OnKey(WPARAM key);
    void OnMouseDown(int x, int y);
    void OnMouseMove(int x, int y);
    void EndDrag();

    GridModel model_;
    Font font_;
    COLORREF color_ = RGB(255, 255, 255);
    int row_ = 0;
    int topRow_ = 0;
    int scrollX_ = 0;
    int wheelRemainder_ = 0;
    int dragColumn_ = -1;
    int dragStartX_ = 0;
    int dragStartWidth_ = 0;
    bool updatingScrollBars_ = false;
    // The values each bar (SB_HORZ, SB_VERT) was last given; page -1: none yet.
    struct ScrollValues {
        int max = 0;
        int page = -1;
        int pos = 0;
    };
    ScrollValues scrollValues_[2];

    // Under Wine every drawing of a themed scroll bar costs more than the paint of a whole page:
    // each piece of its images goes through a transparent blit with temporary bitmaps. When
    // only the vertical bar's position changes, the grid therefore moves the thumb itself,
    // with pixels the system drew: the bar's rows as they look without the thumb, and the thumb,
    // both read back after the system's own drawings. Whenever the system draws the bar again
    // it is checked against what the grid would have drawn; one difference ends the grid's
    // own drawing until the theme or the colours change.
    struct BarPicture {
        RECT bar{};  // in window coordinates
        int thumbLength = -1;
        DWORD state[CCHILDREN_SCROLLBAR + 1] = {};
        std::vector<uint32_t> rows;  // the bar without the thumb, row by row where rowKnown
        std::vector<char> rowKnown;
        std::vector<uint32_t> thumb;
        bool thumbKnown = false;
        // Where the thumb is on the screen (bar coordinates); -1: not known.
        int shownTop = -1;
        int shownBottom = -1;
        bool failed = false;
        // A top-down 32-bit bitmap of the bar's size, to read the screen and to draw from.
        HDC dc = nullptr;
        HBITMAP bitmap = nullptr;
        HGDIOBJ old = nullptr;
        uint32_t* bits = nullptr;
    };
    BarPicture barPicture_;
    int thumbMoves_ = 0;
    bool BarIsQuiet(const SCROLLBARINFO& info) const;
    bool ReadBar(SCROLLBARINFO& info, RECT& bar) const;
    bool PrepareBarPicture(const SCROLLBARINFO& info, const RECT& bar);
    void LearnBar();
    bool MoveThumb(int max, int page, int pos);
    // Drops what was learnt; retry: the grid may draw the thumb again (the theme changed).
    void ForgetBarPicture(bool retry);
    void ReleaseBarBitmap();
    // The memory bitmap the grid is drawn into, kept from paint to paint while the size holds.
    HDC bufferDc_ = nullptr;
    HBITMAP bufferBitmap_ = nullptr;
    HGDIOBJ bufferOld_ = nullptr;
    int bufferWidth_ = 0;
    int bufferHeight_ = 0;
    HDC Buffer(HDC target, int width, int height);
    void ReleaseBuffer();
};

}  // namespace talmod::ui
