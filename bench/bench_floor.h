#pragma once

// The floor that any module walk has to pay, shared by the benchmarks: a bare module snapshot,
// one version read and one file search per module, with nothing kept. Windows only.
#include <windows.h>
// After windows.h.
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench_clock.h"

namespace {

#ifdef _WIN64
const DWORD kModuleFlags = TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32;
#else
const DWORD kModuleFlags = TH32CS_SNAPMODULE;
#endif

enum Parts { kSnapshot = 0, kVersion = 1, kSearch = 2, kAll = 3 };

// The floor: the same snapshot, one version read (size, data, translation and one value) and one
// file search per module, with nothing kept.
inline size_t BareLoop(DWORD processId, int parts = kAll) {
    HANDLE snapshot = CreateToolhelp32Snapshot(kModuleFlags, processId);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return 0;
    }
    size_t modules = 0;
    MODULEENTRY32 entry;
    std::memset(&entry, 0, sizeof entry);
    entry.dwSize = sizeof entry;
    std::vector<char> buffer;
    for (BOOL more = Module32First(snapshot, &entry); more; more = Module32Next(snapshot, &entry)) {
        ++modules;
        DWORD handle = 0;
        const DWORD size = (parts & kVersion) ? GetFileVersionInfoSizeA(entry.szExePath, &handle) : 0;
        if (size > 0) {
            buffer.assign(size, 0);
            if (GetFileVersionInfoA(entry.szExePath, 0, size, buffer.data())) {
                void* value = nullptr;
                UINT length = 0;
                if (VerQueryValueA(buffer.data(), "\\VarFileInfo\\Translation", &value, &length) &&
                    length >= 4) {
                    const WORD* t = static_cast<const WORD*>(value);
                    char key[64];
                    std::snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\FileVersion", t[0], t[1]);
                    VerQueryValueA(buffer.data(), key, &value, &length);
                }
            }
        }
        if (!(parts & kSearch)) {
            continue;
        }
        WIN32_FIND_DATAA data;
        HANDLE search = FindFirstFileA(entry.szExePath, &data);
        if (search != INVALID_HANDLE_VALUE) {
            FindClose(search);
        }
    }
    CloseHandle(snapshot);
    return modules;
}

}  // namespace
