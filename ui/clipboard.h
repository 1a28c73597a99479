#pragma once

#include <windows.h>

#include <string>

namespace talmod::ui {

// The clipboard object.
class Clipboard {
  public:
    // Replaces the clipboard's contents with text as NUL-terminated CF_TEXT. Another program
    // may hold the clipboard for a moment; opening is retried for about 250 ms before
    // PlatformError "Cannot open clipboard" is raised.
    static void SetText(HWND owner, const std::string& text);
};

}  // namespace talmod::ui
