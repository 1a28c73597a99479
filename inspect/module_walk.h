#pragma once

#include <cstdint>
#include <string>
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
    std::string module;   // szModule
    std::string exePath;  // szExePath
};

struct FileFacts {
    int32_t size = 0;          // low 32 bits of the file size
    CivilDateTime lastWrite;   // local time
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
    // File search for path (attribute mask 63); false when no file is found.
    virtual bool FindFile(const std::string& path, FileFacts& facts) = 0;
    virtual std::string VersionValue(const std::string& path, const std::string& name) = 0;
    // The three version values the walk records for one module. The system reads the file's
    // version data once for the three instead of once per value.
    virtual void ModuleVersions(const std::string& path, std::string& fileVersion, std::string& productName,
                                std::string& productVersion) {
        fileVersion = VersionValue(path, "FileVersion");
        productName = VersionValue(path, "ProductName");
        productVersion = VersionValue(path, "ProductVersion");
    }
    virtual const LocaleSettings& Locale() = 0;
};

// Paths are compared with the ASCII letters folded to upper case, everything else exact.
bool SamePath(const std::string& a, const std::string& b);

bool FindRunningProcess(InspectPlatform& platform, const std::string& path);
// The same lookup, and the id of the process it finds (the one the walk would read).
bool FindRunningProcessId(InspectPlatform& platform, const std::string& path, uint32_t& processId);

// The full paths of the running programs, in snapshot order, duplicates included.
std::vector<std::string> ListRunningPrograms(InspectPlatform& platform);

struct WalkResult {
    bool is16Bit = true;
    bool otherBitness = false;  // found, but a 64-bit process this build cannot read
};

WalkResult WalkModules(InspectPlatform& platform, const std::string& path, ModuleList& list);

// The real system (Windows builds only).
InspectPlatform& SystemInspectPlatform();

}  // namespace talmod
