#include "inspect/module_walk.h"

#include <memory>
#include <utility>

namespace talmod {

bool CancelRequested = false;

namespace {

char FoldAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The characters after the last path separator. Only used to pick the processes whose path is
// worth resolving, so counting '/' as a separator as well costs at most one extra lookup.
std::string FileNamePart(const std::string& path) {
    const size_t at = path.find_last_of("\\/");
    return at == std::string::npos ? path : path.substr(at + 1);
}

// szExeFile holds only the file name on NT, so a match on it merely makes a process a
// candidate; the full executable path decides. Only where that path cannot be read does
// szExeFile itself count, which keeps systems that report full paths there working.
bool ProcessMatches(InspectPlatform& platform,
                    const ProcessInfo& process,
                    const std::string& path,
                    const std::string& fileName) {
    if (!SamePath(process.exeFile, fileName)) {
        return false;
    }
    std::string fullPath;
    if (platform.ImagePath(process.processId, fullPath)) {
        return SamePath(fullPath, path);
    }
    return SamePath(process.exeFile, path);
}

bool FindFirstProcess(InspectPlatform& platform, const std::string& path, uint32_t& processId) {
    std::vector<ProcessInfo> processes;
    if (!platform.Processes(processes)) {
        return false;
    }
    const std::string fileName = FileNamePart(path);
    for (const ProcessInfo& process : processes) {
        if (ProcessMatches(platform, process, path, fileName)) {
            processId = process.processId;
            return true;
        }
    }
    return false;
}

}  // namespace

bool SamePath(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

bool FindRunningProcess(InspectPlatform& platform, const std::string& path) {
    uint32_t processId = 0;
    return FindFirstProcess(platform, path, processId);
}

bool FindRunningProcessId(InspectPlatform& platform, const std::string& path, uint32_t& processId) {
    return FindFirstProcess(platform, path, processId);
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

WalkResult WalkModules(InspectPlatform& platform, const std::string& path, ModuleList& list) {
    list.Clear();
    WalkResult result;

    uint32_t processId = 0;
    if (!FindFirstProcess(platform, path, processId)) {
        return result;
    }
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
        auto record = std::make_unique<ModuleRecord>();
        record->ModuleName = CutTo(module.module, ModuleRecord::kModuleNameMax);
        record->Path = CutTo(module.exePath, ModuleRecord::kPathMax);
        // The full path, not the record's cut one, is compared and looked up: a path of 256 to
        // 259 characters would otherwise neither match the program nor find its own file.
        if (SamePath(module.exePath, path)) {
            result.is16Bit = false;
        }
        std::string fileVersion, productName, productVersion;
        platform.ModuleVersions(module.exePath, fileVersion, productName, productVersion);
        record->FileVersion = CutTo(fileVersion, ModuleRecord::kFileVersionMax);
        record->ProductName = CutTo(productName, ModuleRecord::kProductNameMax);
        record->ProductVersion = CutTo(productVersion, ModuleRecord::kProductVersionMax);
        FileFacts facts;
        if (platform.FindFile(module.exePath, facts)) {
            record->Size = facts.size;
            record->TimeText = CutTo(FormatShortTime(locale, facts.lastWrite), ModuleRecord::kTimeTextMax);
            record->DateText = CutTo(FormatShortDate(locale, facts.lastWrite), ModuleRecord::kDateTextMax);
        } else {
            record->Size = 0;
            record->TimeText = kNotFound;
            record->DateText = kNotFound;
        }
        std::string key = record->ModuleName;
        list.Add(key, std::move(record));
        if (CancelRequested) {
            break;
        }
    }
    return result;
}

}  // namespace talmod
