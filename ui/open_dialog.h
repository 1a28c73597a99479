#pragma once

#include <windows.h>

#include <string>

namespace talmod::ui {

// The file-open dialog. filter is written as the designer writes it: pairs of a name and a
// pattern separated by '|', e.g. "Programme (*.exe)|*.EXE".
class OpenDialog {
  public:
    std::string filter;
    std::string fileName;

    // True when the user confirmed a file; fileName is then its full name. Cancel leaves
    // fileName as it was.
    bool Execute(HWND owner);
};

// The system's filter string for filter: each '|' becomes a NUL, ended by two NULs.
std::string SystemFilterString(const std::string& filter);

}  // namespace talmod::ui
