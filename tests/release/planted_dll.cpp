// A DLL planted beside a program under a system DLL's name, as a Downloads folder might hold
// one. Whoever loads it gets a marker file beside it: "<its own path>.dynamic" for a load at
// run time (LoadLibrary), "<its own path>.static" for a load through an import table while the
// process starts (DllMain's reserved argument tells the two apart).
#include <windows.h>

namespace {

void LeaveMarker(HINSTANCE instance, const char* kind) {
    char path[MAX_PATH + 16];
    const DWORD length = GetModuleFileNameA(instance, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return;
    }
    lstrcatA(path, kind);
    HANDLE marker =
        CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker != INVALID_HANDLE_VALUE) {
        CloseHandle(marker);
    }
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        LeaveMarker(instance, reserved ? ".static" : ".dynamic");
    }
    return TRUE;
}

// Wine's own user32.dll imports these from version.dll; a planted copy must not let a program
// that loads it crash, so they exist and fail.
extern "C" {
__declspec(dllexport) DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR, LPDWORD) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return 0;
}
__declspec(dllexport) BOOL WINAPI GetFileVersionInfoW(LPCWSTR, DWORD, DWORD, LPVOID) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
}
__declspec(dllexport) BOOL WINAPI VerQueryValueW(LPCVOID, LPCWSTR, LPVOID*, PUINT) {
    return FALSE;
}
}
