/*
 * Forwards a set of Windows calls to DLLs that are loaded on first use from the system folder or
 * through a side-by-side lookup. Each wrapper keeps its looked-up function in a static of its own
 * and calls through it. If the DLL or the function cannot be had, the wrapper returns a failure
 * value, so callers handle a missing DLL like a failed call. RestrictDllSearch narrows the search
 * for the whole process and has to run before the loads it should affect.
 */
#include "base/system_dll_win.h"

#include <string>

namespace talmod::sys {

namespace {

HMODULE Kernel32() {
    return GetModuleHandleA("kernel32.dll");
}

// The LOAD_LIBRARY_SEARCH_* flags exist where AddDllDirectory does (Windows 8, and Vista or 7
// with update KB2533623); elsewhere LoadLibraryExA rejects them.
bool SearchFlagsKnown() {
    // Probed once; later calls reuse the answer.
    static const bool known = GetProcAddress(Kernel32(), "AddDllDirectory") != nullptr;
    return known;
}

// A full path names one exact file. A side-by-side load goes by bare name, which lets an
// application manifest choose the version, as it must for version 6 of comctl32.
enum class Load { kFullPath, kSideBySide };

// One entry point, looked up on its first call; the DLL stays loaded for the run.
template <typename Function>
Function Bind(Load how, const char* fileName, const char* procName) {
    HMODULE module = how == Load::kFullPath ? SystemLibrary(fileName) : SideBySideLibrary(fileName);
    if (!module) {
        return nullptr;
    }
    // A null from GetProcAddress stays null through the casts, and the wrappers test for it.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, procName)));
}

const char kVersion[] = "version.dll";
const char kWinspool[] = "winspool.drv";
const char kComctl[] = "comctl32.dll";
const char kComdlg[] = "comdlg32.dll";

}  // namespace

void RestrictDllSearch() {
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    // Looked up at run time because a direct import would keep the program from starting on a
    // Windows without this function. There the call does nothing.
    const auto restrict = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
        reinterpret_cast<void*>(GetProcAddress(Kernel32(), "SetDefaultDllDirectories")));
    if (restrict) {
        restrict(LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
}

HMODULE SystemLibrary(const char* fileName) {
    // The full path rather than a restricted search by name: a load by name hands back any module
    // of that name already in the process, wherever it came from (Wine does so even with
    // LOAD_LIBRARY_SEARCH_SYSTEM32).
    char folder[MAX_PATH];
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    // On success the length leaves out the terminator; if the buffer is too small it is the size
    // needed. A value of MAX_PATH or more therefore means the folder text is not usable.
    if (length == 0 || length >= MAX_PATH) {
        return nullptr;
    }
    const std::string path = std::string(folder, length) + "\\" + fileName;
    return LoadLibraryA(path.c_str());
}

HMODULE SideBySideLibrary(const char* fileName) {
    if (!SearchFlagsKnown()) {
        // Without the flags, a search by bare name could not be limited to the system folder, so
        // the full path is used.
        return SystemLibrary(fileName);
    }
    return LoadLibraryExA(fileName, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// The name is turned into a string for the lookup, so it must be spelled exactly as the DLL
// exports it. The static is set on the first call of the function it stands in, and a failed
// lookup is kept as well: there is no second try during the run.
#define TALMOD_BIND(how, dll, name, type) static const auto bound = Bind<type>(how, dll, #name)

DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle) {
    TALMOD_BIND(Load::kFullPath, kVersion, GetFileVersionInfoSizeA, DWORD(WINAPI*)(LPCSTR, LPDWORD));
    // The real call also returns 0 on failure, so one test covers both cases.
    return bound ? bound(fileName, handle) : 0;
}

BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD handle, DWORD size, LPVOID data) {
    TALMOD_BIND(Load::kFullPath, kVersion, GetFileVersionInfoA, BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID));
    return bound ? bound(fileName, handle, size, data) : FALSE;
}

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle) {
    TALMOD_BIND(Load::kFullPath, kVersion, GetFileVersionInfoSizeW, DWORD(WINAPI*)(LPCWSTR, LPDWORD));
    return bound ? bound(fileName, handle) : 0;
}

BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD size, LPVOID data) {
    TALMOD_BIND(Load::kFullPath, kVersion, GetFileVersionInfoW, BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID));
    return bound ? bound(fileName, handle, size, data) : FALSE;
}

// If the function is not bound, buffer and length are not written; use them only after a nonzero
// result.
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length) {
    TALMOD_BIND(Load::kFullPath, kVersion, VerQueryValueA, BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT));
    return bound ? bound(block, subBlock, buffer, length) : FALSE;
}

// The printer handle is likewise left unwritten when the function is not bound.
BOOL OpenPrinterA(LPSTR printerName, LPHANDLE printer, LPPRINTER_DEFAULTSA defaults) {
    TALMOD_BIND(Load::kFullPath, kWinspool, OpenPrinterA,
                BOOL(WINAPI*)(LPSTR, LPHANDLE, LPPRINTER_DEFAULTSA));
    return bound ? bound(printerName, printer, defaults) : FALSE;
}

BOOL ClosePrinter(HANDLE printer) {
    TALMOD_BIND(Load::kFullPath, kWinspool, ClosePrinter, BOOL(WINAPI*)(HANDLE));
    return bound ? bound(printer) : FALSE;
}

LONG DocumentPropertiesA(HWND window,
                         HANDLE printer,
                         LPSTR deviceName,
                         PDEVMODEA output,
                         PDEVMODEA input,
                         DWORD mode) {
    TALMOD_BIND(Load::kFullPath, kWinspool, DocumentPropertiesA,
                LONG(WINAPI*)(HWND, HANDLE, LPSTR, PDEVMODEA, PDEVMODEA, DWORD));
    // A negative answer is the call's own failure value.
    return bound ? bound(window, printer, deviceName, output, input, mode) : -1;
}

BOOL GetDefaultPrinterA(LPSTR buffer, LPDWORD size) {
    TALMOD_BIND(Load::kFullPath, kWinspool, GetDefaultPrinterA, BOOL(WINAPI*)(LPSTR, LPDWORD));
    return bound ? bound(buffer, size) : FALSE;
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls) {
    TALMOD_BIND(Load::kSideBySide, kComctl, InitCommonControlsEx, BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*));
    return bound ? bound(controls) : FALSE;
}

// FALSE can also mean that the user cancelled. CommDlgExtendedError tells the cases apart.
BOOL GetOpenFileNameA(LPOPENFILENAMEA dialog) {
    TALMOD_BIND(Load::kSideBySide, kComdlg, GetOpenFileNameA, BOOL(WINAPI*)(LPOPENFILENAMEA));
    return bound ? bound(dialog) : FALSE;
}

DWORD CommDlgExtendedError() {
    TALMOD_BIND(Load::kSideBySide, kComdlg, CommDlgExtendedError, DWORD(WINAPI*)());
    // CDERR_INITIALIZATION: the dialog could not be set up.
    return bound ? bound() : CDERR_INITIALIZATION;
}

#undef TALMOD_BIND

}  // namespace talmod::sys
