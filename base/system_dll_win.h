#pragma once

// The system DLLs that are not KnownDLLs (VERSION.dll, WINSPOOL.DRV, COMCTL32.dll), taken from
// the system folder only. Windows looks for such a DLL in the program's own folder first, and a
// zip is often unpacked into a Downloads folder beside other files; so these DLLs are not in
// the import table at all, and each entry point below loads its DLL from the system folder the
// first time it is called. COMDLG32.dll goes the same way: its own imports (WINSPOOL.DRV,
// COMCTL32.dll) are then resolved after the search has been restricted.

#include <windows.h>

#include <cderr.h>
#include <commctrl.h>
#include <commdlg.h>
#include <winspool.h>

namespace talmod::sys {

// First thing in every entry point: every later load by name (ours and the dependencies of the
// DLLs we load) searches the system folder only. Does nothing on systems without
// SetDefaultDllDirectories; the loads below take the full path there.
void RestrictDllSearch();

// A system DLL by its full path in the system folder; null (last error set) when it cannot be
// loaded.
HMODULE SystemLibrary(const char* fileName);
// A system DLL that the manifest may redirect to a side-by-side version (the common controls
// version 6): by name, searching the system folder only; by full path where the system cannot
// restrict the search.
HMODULE SideBySideLibrary(const char* fileName);

// The same calls as the platform's, bound on first use; when the DLL or the entry point is
// missing they fail as the platform's calls fail, with the last error set.
DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle);
BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD handle, DWORD size, LPVOID data);
DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle);
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD size, LPVOID data);
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length);

BOOL OpenPrinterA(LPSTR printerName, LPHANDLE printer, LPPRINTER_DEFAULTSA defaults);
BOOL ClosePrinter(HANDLE printer);
LONG DocumentPropertiesA(HWND window,
                         HANDLE printer,
                         LPSTR deviceName,
                         PDEVMODEA output,
                         PDEVMODEA input,
                         DWORD mode);
BOOL GetDefaultPrinterA(LPSTR buffer, LPDWORD size);

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls);

BOOL GetOpenFileNameA(LPOPENFILENAMEA dialog);
DWORD CommDlgExtendedError();

}  // namespace talmod::sys
