#pragma once

// The program's icon resource (talmod.exe's .rc uses the same number).
#define TALMOD_ICON_ID 1

#ifndef RC_INVOKED
#include <windows.h>

namespace talmod::ui {

// The running program's icon; the system's application icon when the program has none (a
// test program, for instance).
HICON ProgramIcon();

}  // namespace talmod::ui
#endif
