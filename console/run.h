#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/check_command.h"
#include "app/file_kind.h"
#include "inspect/locale_format.h"
#include "inspect/module_walk.h"

namespace talmod::console {

class TextCodec;

// Exit statuses of talmodc.
enum ExitStatus {
    kExitDone = 0,
    kExitDifferences = 1,
    kExitUsage = 2,
    kExitProgram = 3,
    kExitOtherBitness = 4,
};

// What the console edition needs of the system besides the walk's platform: the check's system
// side, files, the standard streams and the clock. Win32 in system_win.cpp; fakes in the tests.
class ConsoleSystem {
  public:
    virtual ~ConsoleSystem() = default;

    virtual InspectPlatform& Platform() = 0;
    virtual TextCodec& Codec() = 0;
    virtual int CurrentYear() = 0;
    // TALMOD.INI's Language, read leniently; the file is never written.
    virtual int IniLanguage() = 0;
    // 32 or 64 for a process (0 when unknown), and this program's own bitness.
    virtual int Bitness(uint32_t processId) = 0;
    virtual int OwnBitness() = 0;
    // The absolute form of a path, against the current directory of the moment.
    virtual std::string FullPath(const std::string& path) = 0;

    // The check's system side, as the window edition has it.
    virtual bool FileExists(const std::string& path) = 0;
    virtual FileKind ReadFileKind(const std::string& path) = 0;
    virtual void ChangeDirectory(const std::string& dir) = 0;
    virtual StartResult StartProgram(const std::string& path, int showMode) = 0;
    virtual uint32_t ProcessIdOf(uintptr_t started) = 0;
    // The ready wait with its cap (capSeconds < 0: the window edition's); tick runs all along.
    virtual void WaitUntilReady(uintptr_t started, FileKind kind, double capSeconds,
                                const std::function<void()>& tick) = 0;
    virtual ProgramEnd StartedProgramEnd(uintptr_t started) = 0;
    virtual void ReleaseStarted(uintptr_t started) = 0;
    virtual WalkReport WalkModules(const std::string& path, ModuleList& list) = 0;
    virtual std::string SystemMessage(uint32_t code, bool ntStatus) = 0;

    // Files: false with a reason in error when it fails. ReplaceFileContent writes beside the file
    // and renames it over the old one, so that readers see the old file or the whole new one.
    virtual bool ReadFileContent(const std::string& path, std::string& content, std::string& error) = 0;
    virtual bool ReplaceFileContent(const std::string& path, const std::string& content, std::string& error) = 0;
    // The SHA-256 of a file's content in lower-case hex; false when it cannot be read.
    virtual bool FileSha256(const std::string& path, std::string& hex) = 0;

    // utf8: the bytes are UTF-8 (json), else ANSI; a console shows either right.
    virtual void WriteOut(const std::string& bytes, bool utf8) = 0;
    virtual void WriteErr(const std::string& bytes) = 0;
    // Whether standard error is a console (not redirected); only then is there a progress line.
    virtual bool ErrIsConsole() = 0;

    // A monotonic clock in seconds, and a wait until it reads at least seconds.
    virtual double Seconds() = 0;
    virtual void SleepUntil(double seconds) = 0;
    virtual CivilDateTime UtcNow() = 0;
};

// The whole program: the arguments after its name; returns the exit status. Never throws.
int RunConsole(const std::vector<std::string>& args, ConsoleSystem& system);

// The period of --watch's snapshot rounds.
inline constexpr double kWatchPeriodSeconds = 0.05;

}  // namespace talmod::console
