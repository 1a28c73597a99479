// A window program that imports a library which is not beside it nor anywhere on the search
// path: the loader ends it before its first instruction, as when a tool ships without a DLL.
#include <windows.h>

extern "C" __declspec(dllimport) int CausesAbsentValue();

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return CausesAbsentValue();
}
