/*
 * Keeps the wait cursor's state in one variable: SetScreenCursor stores it and shows the shape at
 * once over the thread's own windows, and ApplyScreenCursor shows the hourglass again when a
 * window is asked for its cursor; the pixels per inch come from the screen's device context.
 */
#include <windows.h>

#include "ui/screen.h"

namespace talmod::ui {

namespace {
CursorShape g_cursor = CursorShape::Default;

// True when the mouse is over a window of this thread, where the shape should show at once.
bool CursorOverOwnWindow() {
    POINT pt;
    if (!GetCursorPos(&pt)) {
        return false;
    }
    HWND under = WindowFromPoint(pt);
    return under && GetWindowThreadProcessId(under, nullptr) == GetCurrentThreadId();
}
}  // namespace

void SetScreenCursor(CursorShape shape) {
    g_cursor = shape;
    // Elsewhere the shape is just stored, so the cursor over another thread's window is left
    // alone.
    if (!CursorOverOwnWindow()) {
        return;
    }
    if (shape == CursorShape::Hourglass) {
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
    } else {
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
    }
}

CursorShape ScreenCursor() {
    return g_cursor;
}

int ScreenPixelsPerInch() {
    HDC dc = GetDC(nullptr);
    const int ppi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) {
        ReleaseDC(nullptr, dc);
    }
    return ppi > 0 ? ppi : 96;
}

bool ApplyScreenCursor() {
    if (g_cursor != CursorShape::Hourglass) {
        return false;
    }
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    return true;
}

}  // namespace talmod::ui
