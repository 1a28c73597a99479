#pragma once

namespace talmod::ui {

enum class CursorShape { Default, Hourglass };

// The screen object: the mouse cursor shown over the program's windows, and the pixels per inch.
void SetScreenCursor(CursorShape shape);
CursorShape ScreenCursor();
int ScreenPixelsPerInch();

// For WM_SETCURSOR in the program's windows: while the screen's cursor is the hourglass, shows
// it and returns true (the message is then handled); false leaves the window its own cursor.
bool ApplyScreenCursor();

}  // namespace talmod::ui
