// What the result grid costs at 400 and at 10,000 rows: the fill (sort, cells, Check column),
// in the neutral model and in the Win32 view with its repaint, and one page-down with its
// repaint. Each figure stands beside a floor that any grid has to pay. Run under Wine by
// bench/run.sh; it prints figures and judges nothing.
//
// A page-down is timed from the key to the end of the messages it leaves: the repaint, the
// thumb at its new place and Wine's copy of the window to the X server, which happens when the
// program next looks for messages.
//
//   grid_bench [ROUNDS]     default: 9 rounds
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "app/result_grid.h"
#include "inspect/fingerprint.h"
#include "inspect/locale_format.h"
#include "inspect/module_list.h"
#include "ui/form.h"
#include "ui/grid_geometry.h"
#include "ui/grid_model.h"
#include "ui/string_grid.h"

namespace {

// Records as a walk leaves them: in load order, which is not name order.
std::vector<talmod::ModuleRecord> MakeRecords(int count, const talmod::LocaleSettings& locale) {
    std::vector<talmod::ModuleRecord> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int n = static_cast<int>((static_cast<long long>(i) * 7919) % count);
        char name[32];
        std::snprintf(name, sizeof name, "mod%05d.dll", n);
        talmod::ModuleRecord r;
        r.ModuleName = name;
        r.ProductName = "Bench Product";
        r.ProductVersion = "1.0.0.0";
        r.FileVersion = "10.0.18362." + std::to_string(n % 2000);
        r.Path = std::string("C:\\windows\\system32\\") + name;
        r.Size = 40000 + n;
        talmod::CivilDateTime t;
        t.year = 2020;
        t.month = 1 + n % 12;
        t.day = 1 + n % 28;
        t.hour = n % 24;
        t.minute = n % 60;
        r.DateText = talmod::FormatShortDate(locale, t);
        r.TimeText = talmod::FormatShortTime(locale, t);
        records.push_back(std::move(r));
    }
    return records;
}

std::unique_ptr<talmod::ModuleList> MakeList(const std::vector<talmod::ModuleRecord>& records) {
    auto list = std::make_unique<talmod::ModuleList>();
    for (const talmod::ModuleRecord& r : records) {
        list->Add(r.ModuleName, std::make_unique<talmod::ModuleRecord>(r));
    }
    return list;
}

enum FloorParts { kSort = 1, kCells = 2, kCheck = 4, kAllParts = 7 };

// The least a fill has to do: a stable sort by name, the cells written once into storage made
// for them, and the Check column.
size_t FloorFill(const std::vector<talmod::ModuleRecord>& records, const talmod::LocaleSettings& locale,
                 int year, int parts = kAllParts) {
    std::vector<const talmod::ModuleRecord*> order;
    order.reserve(records.size());
    for (const talmod::ModuleRecord& r : records) {
        order.push_back(&r);
    }
    if (parts & kSort) {
        // By the names' sort keys, each made once; the locale decides only where keys are
        // missing or equal.
        struct Keyed {
            std::string key;
            bool hasKey;
            const talmod::ModuleRecord* record;
        };
        std::vector<Keyed> keyed;
        keyed.reserve(order.size());
        for (const talmod::ModuleRecord* r : order) {
            Keyed k{std::string(), false, r};
            k.hasKey = talmod::TextSortKey(r->ModuleName, k.key);
            keyed.push_back(std::move(k));
        }
        std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            if (a.hasKey && b.hasKey && a.key != b.key) {
                return a.key < b.key;
            }
            return talmod::CompareTextIgnoreCase(a.record->ModuleName, b.record->ModuleName) < 0;
        });
        for (size_t i = 0; i < keyed.size(); ++i) {
            order[i] = keyed[i].record;
        }
    }
    if (!(parts & (kCells | kCheck))) {
        return order.size();
    }
    std::vector<std::string> cells(order.size() * 8);
    size_t at = 0;
    for (const talmod::ModuleRecord* r : order) {
        cells[at + 0] = r->ModuleName;
        cells[at + 1] = r->ProductName;
        cells[at + 2] = r->Path;
        cells[at + 3] = r->FileVersion;
        cells[at + 4] = std::to_string(r->Size);
        cells[at + 5] = r->DateText;
        cells[at + 6] = r->TimeText;
        if (parts & kCheck) {
            cells[at + 7] = talmod::ModuleFingerprint(cells[at + 3], r->ProductVersion, cells[at + 4], cells[at + 5],
                                                      cells[at + 6], locale, year);
        }
        at += 8;
    }
    return cells.size();
}

// The main window's grid as the designer has it, on a form of its own.
struct View {
    talmod::ui::Form form;
    talmod::ui::StringGrid grid;

    View() {
        talmod::ui::Form::CreateArgs f;
        f.className = "TGridBenchForm";
        f.caption = "grid bench";
        f.x = 0;
        f.y = 0;
        f.width = 643;
        f.height = 448;
        form.Create(f);
        talmod::ui::StringGrid::CreateArgs a;
        a.parent = form.Handle();
        a.id = 106;
        a.x = 8;
        a.y = 48;
        a.width = 617;
        a.height = 345;
        a.colCount = 8;
        a.rowCount = 2;
        a.fixedRows = 1;
        a.defaultRowHeight = 16;
        a.colWidths = {78, 120, 87, 81, 64, 60, 48, 52};
        a.color = RGB(255, 255, 0);
        grid.Create(a);
        form.Show(SW_SHOWNOACTIVATE);
        UpdateWindow(form.Handle());
        Pump();
    }
    static void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    void Repaint() { UpdateWindow(grid.Handle()); }
};

struct Sizes {
    int rows;
    double neutralFill, viewFill, floorFill, floorSort, floorCells, floorCheck, presortedFill;
    double neutralPage, viewPage, floorPage, floorThumb;
    // The page-down's parts: the key with the scroll values and the thumb, before the repaint;
    // the repaint; of the repaint the paint cycle alone and the copy of a page to the window.
    double keyPart, repaintPart, cyclePart, copyPart, firstPage;
    int steps, stepsThumbMoved;
};

Sizes Measure(View& view, int rows, int rounds, const talmod::LocaleSettings& locale, int year) {
    Sizes s{rows, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<talmod::ModuleRecord> records = MakeRecords(rows, locale);
    std::vector<double> neutral, inView, floor, presorted;
    for (int r = 0; r < rounds; ++r) {
        // Interleaved, so that a noisy moment of the machine hits all alike.
        {
            auto list = MakeList(records);
            talmod::GridModel model(8, 2, 1);
            const double t0 = Now();
            talmod::FillResultGrid(*list, model, locale, year);
            neutral.push_back(Now() - t0);
        }
        {
            auto list = MakeList(records);
            view.grid.SetRowCount(2);
            view.Repaint();
            const double t0 = Now();
            talmod::FillResultGrid(*list, view.grid.Model(), locale, year);
            view.grid.ModelChanged();
            view.Repaint();
            inView.push_back(Now() - t0);
        }
        {
            const double t0 = Now();
            FloorFill(records, locale, year);
            floor.push_back(Now() - t0);
        }
        {
            // The grid's own share: the list's sort done before the clock starts.
            auto list = MakeList(records);
            list->SetSorted();
            talmod::GridModel model(8, 2, 1);
            const double t0 = Now();
            talmod::FillResultGrid(*list, model, locale, year);
            presorted.push_back(Now() - t0);
        }
    }
    s.presortedFill = Median(presorted);
    s.neutralFill = Median(neutral);
    s.viewFill = Median(inView);
    s.floorFill = Median(floor);
    const auto part = [&](int parts) {
        std::vector<double> t;
        for (int r = 0; r < rounds; ++r) {
            const double t0 = Now();
            FloorFill(records, locale, year, parts);
            t.push_back(Now() - t0);
        }
        return Median(t);
    };
    s.floorSort = part(kSort);
    s.floorCells = part(kCells);
    s.floorCheck = part(kCells | kCheck) - s.floorCells;

    // Page-down from the top, a few pages deep; the floor repaints the same page unmoved.
    const HWND grid = view.grid.Handle();
    SetFocus(grid);
    View::Pump();
    std::vector<double> geometry, page, floorRepaint, repaint, thumb, key, cycle, copy, first;
    RECT bounds;
    GetWindowRect(grid, &bounds);
    MapWindowPoints(nullptr, view.form.Handle(), reinterpret_cast<POINT*>(&bounds), 2);
    for (int r = 0; r < rounds; ++r) {
        // The first page-down after the grid's size changed (as after the first check): the
        // grid has not seen the bar without its thumb yet and leaves its drawing to the system.
        const int width = bounds.right - bounds.left;
        const int height = bounds.bottom - bounds.top;
        SendMessageA(grid, WM_KEYDOWN, VK_HOME, 0);
        view.grid.SetTopRow(0);
        view.Repaint();
        SetWindowPos(grid, nullptr, bounds.left, bounds.top, width, height - 1, SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(grid, nullptr, bounds.left, bounds.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        view.Repaint();
        View::Pump();
        const double t0 = Now();
        SendMessageA(grid, WM_KEYDOWN, VK_NEXT, 0);
        view.Repaint();
        View::Pump();
        first.push_back(Now() - t0);
    }
    RECT client;
    GetClientRect(grid, &client);
    HDC screen = GetDC(grid);
    HDC page0 = CreateCompatibleDC(screen);
    HBITMAP page0Bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ page0Old = SelectObject(page0, page0Bitmap);
    ReleaseDC(grid, screen);
    const int steps = std::min(20, std::max(1, rows / 20));
    int thumbSteps = 0;
    int thumbStepsByGrid = 0;
    for (int r = 0; r < rounds; ++r) {
        SendMessageA(grid, WM_KEYDOWN, VK_HOME, 0);
        view.grid.SetTopRow(0);
        view.Repaint();
        View::Pump();
        for (int i = 0; i < steps; ++i) {
            const int moves = view.grid.ThumbMovesByGrid();
            const int top = view.grid.TopRow();
            double t0 = Now();
            SendMessageA(grid, WM_KEYDOWN, VK_NEXT, 0);
            view.Repaint();
            View::Pump();
            page.push_back(Now() - t0);
            if (view.grid.TopRow() != top) {
                ++thumbSteps;
                thumbStepsByGrid += view.grid.ThumbMovesByGrid() > moves ? 1 : 0;
            }
            // The same step again in its parts, one page further back and forth.
            SendMessageA(grid, WM_KEYDOWN, VK_PRIOR, 0);
            view.Repaint();
            View::Pump();
            t0 = Now();
            SendMessageA(grid, WM_KEYDOWN, VK_NEXT, 0);
            key.push_back(Now() - t0);
            t0 = Now();
            view.Repaint();
            View::Pump();
            repaint.push_back(Now() - t0);
            t0 = Now();
            InvalidateRect(grid, nullptr, FALSE);
            PAINTSTRUCT ps;
            BeginPaint(grid, &ps);
            EndPaint(grid, &ps);
            cycle.push_back(Now() - t0);
            HDC target = GetDC(grid);
            t0 = Now();
            BitBlt(target, 0, 0, client.right, client.bottom, page0, 0, 0, SRCCOPY);
            GdiFlush();
            copy.push_back(Now() - t0);
            ReleaseDC(grid, target);
            // The floor: the page the copy covered painted again, unmoved.
            t0 = Now();
            InvalidateRect(grid, nullptr, FALSE);
            view.Repaint();
            View::Pump();
            floorRepaint.push_back(Now() - t0);
            // The least a thumb that follows the page costs: one bar drawn again.
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_POS;
            GetScrollInfo(grid, SB_VERT, &si);
            t0 = Now();
            SetScrollInfo(grid, SB_VERT, &si, TRUE);
            thumb.push_back(Now() - t0);
            const talmod::ui::GridLayout g = view.grid.Layout();
            t0 = Now();
            const talmod::ui::GridPosition pos = talmod::ui::NavigateByKey(g, view.grid.Row(), talmod::ui::GridKey::PageDown);
            talmod::ui::GridLayout moved = g;
            moved.topRow = pos.topRow;
            const talmod::ui::PaintPlan plan = talmod::ui::PlanPaint(moved, pos.selectedRow);
            geometry.push_back(Now() - t0);
            if (plan.cells.empty()) {
                std::fprintf(stderr, "grid_bench: an empty paint plan at row %d\n", pos.topRow);
            }
        }
    }
    SelectObject(page0, page0Old);
    DeleteObject(page0Bitmap);
    DeleteDC(page0);
    s.neutralPage = Median(geometry);
    s.viewPage = Median(page);
    s.floorPage = Median(floorRepaint);
    s.floorThumb = Median(thumb);
    s.keyPart = Median(key);
    s.repaintPart = Median(repaint);
    s.cyclePart = Median(cycle);
    s.copyPart = Median(copy);
    s.firstPage = Median(first);
    s.steps = thumbSteps;
    s.stepsThumbMoved = thumbStepsByGrid;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const talmod::LocaleSettings locale = talmod::CurrentLocaleSettings();
    const int year = talmod::CurrentYear();
    View view;
    Measure(view, 400, 1, locale, year);  // warm-up
    std::printf("grid_bench: %d-bit, medians of %d rounds, ms\n", static_cast<int>(sizeof(void*) * 8), rounds);
    std::printf("  %-44s %10s %10s %8s\n", "", "TALMOD", "floor", "ratio");
    for (int rows : {400, 10000}) {
        const Sizes s = Measure(view, rows, rounds, locale, year);
        const auto line = [](const char* what, int n, double t, double f) {
            char label[64];
            std::snprintf(label, sizeof label, what, n);
            std::printf("  %-44s %10.3f %10.3f %8.2f\n", label, t * 1e3, f * 1e3, f > 0 ? t / f : 0.0);
        };
        line("fill %d rows, neutral model", rows, s.neutralFill, s.floorFill);
        line("fill %d rows, Win32 view with repaint", rows, s.viewFill, s.floorFill);
        line("  of it with the list sorted beforehand", rows, s.presortedFill, s.floorFill - s.floorSort);
        std::printf("    floor's parts: sort %.3f, cells %.3f, Check column %.3f\n", s.floorSort * 1e3,
                    s.floorCells * 1e3, s.floorCheck * 1e3);
        line("page-down at %d rows, neutral geometry", rows, s.neutralPage, s.floorPage);
        line("page-down at %d rows, Win32 view + repaint", rows, s.viewPage, s.floorPage);
        line("  the same beside repaint + one bar drawn", rows, s.viewPage, s.floorPage + s.floorThumb);
        std::printf("    its parts: key, scroll values and thumb %.3f; repaint %.3f, of it paint cycle %.3f and\n"
                    "    copy of a page to the window %.3f; one bar drawn by the system %.3f\n",
                    s.keyPart * 1e3, s.repaintPart * 1e3, s.cyclePart * 1e3, s.copyPart * 1e3, s.floorThumb * 1e3);
        std::printf("    thumb moved by the grid in %d of %d steps; the first page-down after a resize %.3f\n",
                    s.stepsThumbMoved, s.steps, s.firstPage * 1e3);
    }
    std::printf("  floors: fill = stable sort by sort keys + cells + Check column into plain storage;\n"
                "          page-down = the repaint of one unmoved page (and the vertical bar drawn once)\n");
    std::printf("  targets: fill 10000 rows <= 50 ms; page-down with repaint <= 5 ms at any row count\n");
    return 0;
}
