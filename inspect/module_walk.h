#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "inspect/locale_format.h"
#include "inspect/module_list.h"

namespace talmod {

// Set by a cancel press; the module walk stops after the record it has just added.
extern bool CancelRequested;

struct ProcessInfo {
    uint32_t processId = 0;
    std::string exeFile;  // PROCESSENTRY32.szExeFile: on NT a bare file name
};

struct ModuleInfo {
    ModuleInfo() = default;
    ModuleInfo(std::string module, std::string exePath, std::wstring widePath = {})
        : module(std::move(module)), exePath(std::move(exePath)), widePath(std::move(widePath)) {}

    std::string module;    // szModule
    std::string exePath;   // szExePath: ANSI, with "?" for letters outside the code page
    std::wstring widePath; // the same path in full; empty where the system gives no wide form
};

struct FileFacts {
    int32_t size = 0;          // low 32 bits of the file size
    CivilDateTime lastWrite;   // local time
    CivilDateTime lastWriteUtc = {};  // the same moment in UTC, also to the two-second precision
};

enum class SnapshotResult {
    Ok,
    Failed,        // no snapshot (the process is gone, access denied, ...)
    OtherBitness,  // a 64-bit process seen from a 32-bit program
};

// What the walk needs of the system; Win32 in module_walk_win.cpp, fakes in the tests.
class InspectPlatform {
public:
    virtual ~InspectPlatform() = default;
    // A process snapshot in snapshot order; false when none could be taken.
    virtual bool Processes(std::vector<ProcessInfo>& out) = 0;
    // The full executable path of a process (QueryFullProcessImageNameA, else the first module
    // of its module snapshot); false when it cannot be read.
    virtual bool ImagePath(uint32_t processId, std::string& path) = 0;
    // The module snapshot of a process, in snapshot order.
    virtual SnapshotResult Modules(uint32_t processId, std::vector<ModuleInfo>& out) = 0;
    // File search (attribute mask 63) for the module's file, by its wide path where there is
    // one; false when no file is found. Never asked for an ANSI path with wildcards in it.
    virtual bool FindFile(const ModuleInfo& module, FileFacts& facts) = 0;
    virtual std::string VersionValue(const std::string& path, const std::string& name) = 0;
    // The three version values the walk records for one module, read from the module's file (by
    // its wide path where the ANSI one cannot name it). The system reads the file's version data
    // once for the three instead of once per value.
    virtual void ModuleVersions(const ModuleInfo& module, std::string& fileVersion, std::string& productName,
                                std::string& productVersion) {
        fileVersion = VersionValue(module.exePath, "FileVersion");
        productName = VersionValue(module.exePath, "ProductName");
        productVersion = VersionValue(module.exePath, "ProductVersion");
    }
    virtual const LocaleSettings& Locale() = 0;
    // The path as the system resolves it: absolute (against the current directory), with the long
    // form of each part where the file exists (8.3 short names expanded), otherwise as typed.
    virtual std::string FullPath(const std::string& path) { return path; }
    // Where a 32-bit program on 64-bit Windows sees the System folder redirected, a path in it
    // (but not in the folders Windows leaves alone) in the form of the folder it really names,
    // SysWOW64; every other path unchanged.
    virtual std::string RedirectedPath(const std::string& path) { return path; }
};

// Paths are compared with the ASCII letters folded to upper case, everything else exact.
bool SamePath(const std::string& a, const std::string& b);

// The one form of a path that the process lookup and the walk compare (with SamePath): the
// system's full and long form, slashes turned into backslashes, the redirected System folder
// named by what it really is.
std::string PathIdentity(InspectPlatform& platform, const std::string& path);

// Whether an ANSI path holds wildcard characters: a file search for it could find another file
// (letters outside the code page read as "?").
bool HasWildcards(const std::string& path);

bool FindRunningProcess(InspectPlatform& platform, const std::string& path);
// The same lookup, and the id of the process it finds (the one the walk would read).
bool FindRunningProcessId(InspectPlatform& platform, const std::string& path, uint32_t& processId);

// The full paths of the running programs, in snapshot order, duplicates included.
std::vector<std::string> ListRunningPrograms(InspectPlatform& platform);

struct WalkResult {
    bool is16Bit = true;
    bool otherBitness = false;  // found, but a 64-bit process this build cannot read
    uint32_t processId = 0;     // the process walked; 0 when none was found
};

WalkResult WalkModules(InspectPlatform& platform, const std::string& path, ModuleList& list);

// The walk of one process already found: path is the program's, which decides is16Bit. The
// second half of WalkModules, for callers that know the process by its id.
WalkResult WalkProcessModules(InspectPlatform& platform, uint32_t processId, const std::string& path,
                              ModuleList& list);

// One module's record as the walk makes it: names cut to their bounds, the version values, the
// file's size, date and time (or the not-found marker).
std::unique_ptr<ModuleRecord> MakeModuleRecord(InspectPlatform& platform, const ModuleInfo& module,
                                               const LocaleSettings& locale);

// The real system (Windows builds only).
InspectPlatform& SystemInspectPlatform();

}  // namespace talmod
