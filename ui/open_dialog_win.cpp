/*
 * Shows the system's file-open dialog with the current file name as a preset and stores the
 * confirmed name. If the dialog fails with an error instead of being cancelled, it is tried once
 * more without the preset.
 */
#include "ui/open_dialog.h"

#include <commdlg.h>

#include <vector>

#include "base/system_dll_win.h"

namespace talmod::ui {

namespace {

// Long enough for any path the system hands back.
constexpr size_t kFileBufferSize = 32768;

bool RunDialog(HWND owner,
               const std::string& systemFilter,
               const std::string& preset,
               std::string& chosen,
               DWORD& error) {
    std::vector<char> file(kFileBufferSize, '\0');
    // Copies at most one byte less than the buffer holds, so the zero fill always leaves a
    // terminating NUL; a longer preset is cut off.
    preset.copy(file.data(), file.size() - 1);
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = systemFilter.c_str();
    // Filter indexes start at 1, so this preselects the first pair.
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    const bool ok = sys::GetOpenFileNameA(&ofn) != FALSE;
    // Fetched right after the call; 0 after a failed call means the user cancelled.
    error = ok ? 0 : sys::CommDlgExtendedError();
    if (ok) {
        chosen = file.data();
    }
    return ok;
}

}  // namespace

std::string SystemFilterString(const std::string& filter) {
    // "Text|*.txt" has 10 characters and becomes 12: the bar turns into a NUL and two more follow.
    // An empty filter gives just the two NULs, an empty list.
    std::string result = filter;
    for (char& c : result) {
        if (c == '|') {
            c = '\0';
        }
    }
    result.push_back('\0');
    result.push_back('\0');
    return result;
}

bool OpenDialog::Execute(HWND owner) {
    const std::string systemFilter = SystemFilterString(filter);
    std::string chosen;
    DWORD error = 0;
    if (RunDialog(owner, systemFilter, fileName, chosen, error)) {
        fileName = chosen;
        return true;
    }
    // A preset the dialog refuses (an invalid name) must not keep the user from browsing.
    if (error != 0 && !fileName.empty() && RunDialog(owner, systemFilter, std::string(), chosen, error)) {
        fileName = chosen;
        return true;
    }
    return false;
}

}  // namespace talmod::ui
