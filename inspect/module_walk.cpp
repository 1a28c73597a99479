#include "inspect/module_walk.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "inspect/locale_format.h"

namespace talmod {

bool CancelRequested = false;

namespace {

// The characters after the last path separator. Only used to pick the processes whose path is
// worth resolving, so counting '/' as a separator as well costs at most one extra lookup.
std::string FileNamePart(const std::string& path) {
    const size_t at = path.find_last_of("\\/");
    return at == std::string::npos ? path : path.substr(at + 1);
}

// The program as typed and as the system names it, for comparing it with process and module paths.
struct Wanted {
    Wanted(InspectPlatform& platform, const std::string& typed)
        : typed(typed), identity(PathIdentity(platform, typed)), typedName(FileNamePart(typed)),
          name(FileNamePart(identity)) {}

    // Whether the file name part of a path could belong to the wanted file: the long name, the
    // name as typed, or a short 8.3 name that only its identity can tell.
    bool MayBe(const std::string& fileName) const {
        return SamePath(fileName, name) || SamePath(fileName, typedName) ||
               fileName.find('~') != std::string::npos;
    }

    std::string typed;
    std::string identity;
    std::string typedName;
    std::string name;
};

// szExeFile holds only the file name on NT, so a match on it merely makes a process a
// candidate; the full executable path decides. Only where that path cannot be read does
// szExeFile itself count, which keeps systems that report full paths there working.
bool ProcessMatches(InspectPlatform& platform, const ProcessInfo& process, const Wanted& wanted) {
    if (!wanted.MayBe(FileNamePart(process.exeFile))) {
        return false;
    }
    std::string fullPath;
    if (platform.ImagePath(process.processId, fullPath)) {
        return SamePath(fullPath, wanted.typed) || SamePath(PathIdentity(platform, fullPath), wanted.identity);
    }
    return SamePath(process.exeFile, wanted.typed) || SamePath(process.exeFile, wanted.identity);
}

// Whether a module of the walked process is the program's own file.
bool IsOwnModule(InspectPlatform& platform, const ModuleInfo& module, const Wanted& wanted) {
    if (SamePath(module.exePath, wanted.typed)) {
        return true;
    }
    return wanted.MayBe(FileNamePart(module.exePath)) &&
           SamePath(PathIdentity(platform, module.exePath), wanted.identity);
}

bool FindFirstProcess(InspectPlatform& platform, const Wanted& wanted, uint32_t& processId) {
    std::vector<ProcessInfo> processes;
    if (!platform.Processes(processes)) {
        return false;
    }
    for (const ProcessInfo& process : processes) {
        if (ProcessMatches(platform, process, wanted)) {
            processId = process.processId;
            return true;
        }
    }
    return false;
}

}  // namespace

bool SamePath(const std::string& a, const std::string& b) {
    return CompareAsciiIgnoreCase(a, b) == 0;
}

std::string PathIdentity(InspectPlatform& platform, const std::string& path) {
    std::string identity = path;
    std::replace(identity.begin(), identity.end(), '/', '\\');
    identity = platform.FullPath(identity);
    std::replace(identity.begin(), identity.end(), '/', '\\');
    return platform.RedirectedPath(identity);
}

bool HasWildcards(const std::string& path) {
    return path.find_first_of("?*") != std::string::npos;
}

bool FindRunningProcess(InspectPlatform& platform, const std::string& path) {
    uint32_t processId = 0;
    return FindFirstProcess(platform, Wanted(platform, path), processId);
}

bool FindRunningProcessId(InspectPlatform& platform, const std::string& path, uint32_t& processId) {
    return FindFirstProcess(platform, Wanted(platform, path), processId);
}

std::vector<std::string> ListRunningPrograms(InspectPlatform& platform) {
    std::vector<std::string> programs;
    std::vector<ProcessInfo> processes;
    if (!platform.Processes(processes)) {
        return programs;
    }
    programs.reserve(processes.size());
    for (const ProcessInfo& process : processes) {
        std::string fullPath;
        if (platform.ImagePath(process.processId, fullPath)) {
            programs.push_back(std::move(fullPath));
        } else {
            programs.push_back(process.exeFile);
        }
    }
    return programs;
}

std::unique_ptr<ModuleRecord> MakeModuleRecord(InspectPlatform& platform, const ModuleInfo& module,
                                               const LocaleSettings& locale) {
    auto record = std::make_unique<ModuleRecord>();
    record->ModuleName = CutTo(module.module, ModuleRecord::kModuleNameMax);
    record->Path = CutTo(module.exePath, ModuleRecord::kPathMax);
    // An ANSI path with "?" for letters the code page lacks, and no wide form to go by, could
    // name another file of the folder: such a module is reported as not found.
    const bool named = !module.widePath.empty() || !HasWildcards(module.exePath);
    if (named) {
        std::string fileVersion, productName, productVersion;
        platform.ModuleVersions(module, fileVersion, productName, productVersion);
        record->FileVersion = CutTo(fileVersion, ModuleRecord::kFileVersionMax);
        record->ProductName = CutTo(productName, ModuleRecord::kProductNameMax);
        record->ProductVersion = CutTo(productVersion, ModuleRecord::kProductVersionMax);
    }
    FileFacts facts;
    if (named && platform.FindFile(module, facts)) {
        record->Size = facts.size;
        record->TimeText = CutTo(FormatShortTime(locale, facts.lastWrite), ModuleRecord::kTimeTextMax);
        record->DateText = CutTo(FormatShortDate(locale, facts.lastWrite), ModuleRecord::kDateTextMax);
        record->FileFound = true;
        record->LastWriteUtc = facts.lastWriteUtc;
    } else {
        record->Size = 0;
        record->TimeText = kNotFound;
        record->DateText = kNotFound;
    }
    return record;
}

namespace {

WalkResult WalkWanted(InspectPlatform& platform, uint32_t processId, const Wanted& wanted, ModuleList& list) {
    WalkResult result;
    result.processId = processId;
    std::vector<ModuleInfo> modules;
    switch (platform.Modules(processId, modules)) {
        case SnapshotResult::Ok:
            break;
        case SnapshotResult::Failed:
            return result;
        case SnapshotResult::OtherBitness:
            result.otherBitness = true;
            return result;
    }

    const LocaleSettings& locale = platform.Locale();
    for (const ModuleInfo& module : modules) {
        // The full path, not the record's cut one, is compared: a path of 256 to 259 characters
        // would otherwise not match the program.
        if (result.is16Bit && IsOwnModule(platform, module, wanted)) {
            result.is16Bit = false;
        }
        std::unique_ptr<ModuleRecord> record = MakeModuleRecord(platform, module, locale);
        std::string key = record->ModuleName;
        list.Add(key, std::move(record), module.exePath, module.widePath);
        if (CancelRequested) {
            break;
        }
    }
    return result;
}

}  // namespace

WalkResult WalkModules(InspectPlatform& platform, const std::string& path, ModuleList& list) {
    list.Clear();
    const Wanted wanted(platform, path);
    uint32_t processId = 0;
    if (!FindFirstProcess(platform, wanted, processId)) {
        return WalkResult();
    }
    return WalkWanted(platform, processId, wanted, list);
}

WalkResult WalkProcessModules(InspectPlatform& platform, uint32_t processId, const std::string& path,
                              ModuleList& list) {
    list.Clear();
    return WalkWanted(platform, processId, Wanted(platform, path), list);
}

}  // namespace talmod
