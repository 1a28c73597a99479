/*
 * Answers the console program's questions about processes, files and time from maps and flags that
 * a test fills. FakeSystem owns a FakePlatform and hands it out through Platform(), so a process
 * added there is what module walks and the end check see. StartProgram and SleepUntil call back
 * into the test through onStart and onSleep, where a scenario changes its processes in the middle
 * of a run. Output, written files and the clock carry over from one run to the next unless the
 * test resets them.
 */
#pragma once

// A scripted system for the console edition's tests: processes, modules and files in maps, a
// clock that only moves when the program waits, standard streams in strings.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/run.h"
#include "console/text_codec.h"
#include "inspect/module_walk.h"

namespace talmod::console::test {

class FakePlatform : public InspectPlatform {
  public:
    std::vector<ProcessInfo> processes;
    std::map<uint32_t, std::string> imagePaths;
    std::map<uint32_t, std::vector<ModuleInfo>> modules;
    std::map<uint32_t, SnapshotResult> snapshotResults;  // absent: Ok
    std::map<std::string, FileFacts> files;
    std::map<std::pair<std::string, std::string>, std::string> versions;
    LocaleSettings locale;
    int versionReads = 0;

    void AddProcess(uint32_t id, const std::string& image, std::vector<ModuleInfo> mods) {
        // Without a backslash rfind gives npos, and npos + 1 wraps to 0, so the whole image
        // becomes the name.
        processes.push_back({id, image.substr(image.rfind('\\') + 1)});
        imagePaths[id] = image;
        modules[id] = std::move(mods);
    }
    void RemoveProcess(uint32_t id) {
        for (auto it = processes.begin(); it != processes.end(); ++it) {
            if (it->processId == id) {
                processes.erase(it);
                break;
            }
        }
        imagePaths.erase(id);
        modules.erase(id);
        // This mark outlives a later AddProcess with the same id, whose modules then still cannot
        // be read; a test that brings the process back has to clear snapshotResults first.
        snapshotResults[id] = SnapshotResult::Failed;
    }
    // Local time is an hour ahead of UTC, by default 7:09 against 6:09, so a test can tell which
    // of the two an output shows. Calling it again for a path replaces its facts and versions.
    void AddFile(const std::string& path, int32_t size, const std::string& fileVersion, int minute = 9) {
        FileFacts facts;
        facts.size = size;
        facts.lastWrite = CivilDateTime{2024, 3, 5, 7, minute, 0};
        facts.lastWriteUtc = CivilDateTime{2024, 3, 5, 6, minute, 0};
        files[path] = facts;
        versions[{path, "FileVersion"}] = fileVersion;
        versions[{path, "ProductVersion"}] = fileVersion;
        versions[{path, "ProductName"}] = "Product of " + path.substr(path.rfind('\\') + 1);
    }

    bool Processes(std::vector<ProcessInfo>& out) override {
        out = processes;
        return true;
    }
    bool ImagePath(uint32_t processId, std::string& path) override {
        auto it = imagePaths.find(processId);
        if (it == imagePaths.end()) {
            return false;
        }
        path = it->second;
        return true;
    }
    // A scripted result other than Ok wins over the module list. An id without a list fails, while
    // an empty list is a success with no modules; out is written on success alone.
    SnapshotResult Modules(uint32_t processId, std::vector<ModuleInfo>& out) override {
        auto result = snapshotResults.find(processId);
        if (result != snapshotResults.end() && result->second != SnapshotResult::Ok) {
            return result->second;
        }
        auto it = modules.find(processId);
        if (it == modules.end()) {
            return SnapshotResult::Failed;
        }
        out = it->second;
        return SnapshotResult::Ok;
    }
    bool FindFile(const ModuleInfo& module, FileFacts& facts) override {
        auto it = files.find(module.exePath);
        if (it == files.end()) {
            return false;
        }
        facts = it->second;
        return true;
    }
    std::string VersionValue(const std::string& path, const std::string& name) override {
        ++versionReads;
        auto it = versions.find({path, name});
        return it == versions.end() ? std::string() : it->second;
    }
    const LocaleSettings& Locale() override { return locale; }
};

class FakeSystem : public ConsoleSystem {
  public:
    FakePlatform platform;
    Windows1252Codec codec;
    int iniLanguage = 1;
    // AddFile does not fill this set, so a program that is to be found needs an entry here as well
    // as its facts in platform.files.
    std::set<std::string> existing;                 // FileExists
    std::map<std::string, std::string> textFiles;   // ReadFileContent
    std::map<std::string, std::string> written;     // ReplaceFileContent
    bool replaceFails = false;
    std::map<uint32_t, int> bitness;
    std::string out, err;
    bool errIsConsole = false;
    double now = 100;
    std::vector<std::string> startedPrograms;
    std::map<std::string, FileKind> kinds;  // absent: Windows
    uint32_t startError = 0;                // the shell's error for every start
    int released = 0;
    std::string currentDirectory;
    // What starting a program does (usually: the process appears).
    std::function<void(const std::string& path)> onStart;
    // Runs whenever the program waits, with the clock already moved on.
    std::function<void(double now)> onSleep;

    InspectPlatform& Platform() override { return platform; }
    TextCodec& Codec() override { return codec; }
    int CurrentYear() override { return 2026; }
    int IniLanguage() override { return iniLanguage; }
    int Bitness(uint32_t processId) override {
        auto it = bitness.find(processId);
        return it == bitness.end() ? 32 : it->second;
    }
    int OwnBitness() override { return 32; }
    // A colon in second place marks a full path; bad.csv becomes C:\work\bad.csv. Dots and slashes
    // are left as they are.
    std::string FullPath(const std::string& path) override {
        return path.size() > 1 && path[1] == ':' ? path : "C:\\work\\" + path;
    }
    bool FileExists(const std::string& path) override { return existing.count(path) != 0; }
    FileKind ReadFileKind(const std::string& path) override {
        auto it = kinds.find(path);
        return it == kinds.end() ? FileKind::Windows : it->second;
    }
    void ChangeDirectory(const std::string& dir) override { currentDirectory = dir; }
    StartResult StartProgram(const std::string& path, int) override {
        // Recorded before startError is looked at, so a failed start counts as an attempt too,
        // though onStart does not run for it.
        startedPrograms.push_back(path);
        if (startError != 0) {
            return StartResult{0, startError};
        }
        if (onStart) {
            onStart(path);
        }
        return StartResult{1, 0};
    }
    uint32_t ProcessIdOf(uintptr_t) override { return 0; }
    // Moves the clock by 0.9 seconds in three steps; in each step onSleep runs before tick, so
    // tick sees what the test has changed.
    void WaitUntilReady(uintptr_t, FileKind, double, const std::function<void()>& tick) override {
        for (int i = 0; i < 3; ++i) {
            SleepUntil(now + 0.3);
            tick();
        }
    }
    // A started program has ended when no process of its path runs.
    ProgramEnd StartedProgramEnd(uintptr_t) override {
        ProgramEnd end;
        uint32_t id = 0;
        // The handle is ignored and the latest start's path is looked up instead. The test for an
        // empty list has to come first, as back() on an empty vector is undefined. With nothing
        // started the program counts as ended.
        end.ended = startedPrograms.empty() || !FindRunningProcessId(platform, startedPrograms.back(), id);
        end.exitCode = end.ended ? 7 : 0;
        return end;
    }
    void ReleaseStarted(uintptr_t) override { ++released; }
    WalkReport WalkModules(const std::string& path, ModuleList& list) override {
        WalkReport report;
        // The qualifier is needed: inside the class the plain name finds this member, which hides
        // the free function.
        report.walk = talmod::WalkModules(platform, path, list);
        return report;
    }
    std::string SystemMessage(uint32_t code, bool) override { return "system message " + std::to_string(code); }

    bool ReadFileContent(const std::string& path, std::string& content, std::string& error) override {
        auto it = textFiles.find(path);
        if (it == textFiles.end()) {
            error = "The system cannot find the file specified";
            return false;
        }
        content = it->second;
        return true;
    }
    bool ReplaceFileContent(const std::string& path, const std::string& content, std::string& error) override {
        if (replaceFails) {
            error = "Access denied";
            return false;
        }
        written[path] = content;
        return true;
    }
    bool FileSha256(const std::string& path, std::string& hex) override {
        if (platform.files.count(path) == 0) {
            return false;
        }
        // The same text for each known file, so it shows that a hash reaches the output but not
        // which file it belongs to.
        hex = std::string(64, 'a');
        return true;
    }
    void WriteOut(const std::string& bytes, bool) override { out += bytes; }
    void WriteErr(const std::string& bytes) override { err += bytes; }
    bool ErrIsConsole() override { return errIsConsole; }
    double Seconds() override { return now; }
    // A time already past leaves the clock alone, so it cannot run backwards, but onSleep runs all
    // the same.
    void SleepUntil(double seconds) override {
        if (seconds > now) {
            now = seconds;
        }
        if (onSleep) {
            onSleep(now);
        }
    }
    CivilDateTime UtcNow() override { return CivilDateTime{2026, 12, 22, 9, 30, 31}; }
};

}  // namespace talmod::console::test
