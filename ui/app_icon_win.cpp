/*
 * Asks the executable for its own icon first; a failed load selects the stock one.
 */
#include "ui/app_icon.h"

namespace talmod::ui {

HICON ProgramIcon() {
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(TALMOD_ICON_ID));
    return icon ? icon : LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
}

}  // namespace talmod::ui
