#pragma once

namespace talmod::ui {

enum class CursorShape { Default, Hourglass };

// The screen object: the mouse cursor shown over the program's windows, and the pixels per inch.
void SetScreenCursor(CursorShape shape);
CursorShape ScreenCursor();
int ScreenPixelsPerInch();

}  // namespace talmod::ui
