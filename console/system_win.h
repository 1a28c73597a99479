/*
 * Declares the Win32 side of ConsoleSystem and the ANSI codec that goes with it. RunConsole sees
 * only the two base classes, so tests can put fakes in their place. Apart from the codec the
 * system object holds no data: a started program's handle stays with the caller, who passes it to
 * each call.
 */
#pragma once

#include "console/run.h"
#include "console/text_codec.h"

namespace talmod::console {

// The system's ANSI code page.
class AnsiCodec final : public TextCodec {
  public:
    std::string ToUtf8(const std::string& ansi) override;
    // Characters outside the ANSI code page do not survive this direction.
    std::string FromUtf8(const std::string& utf8) override;
};

// The console edition's system over Win32.
class Win32ConsoleSystem : public ConsoleSystem {
  public:
    Win32ConsoleSystem();

    InspectPlatform& Platform() override;
    // The reference points into this object and must not outlive it.
    TextCodec& Codec() override { return codec_; }
    int CurrentYear() override;
    int IniLanguage() override;
    int Bitness(uint32_t processId) override;
    int OwnBitness() override;
    std::string FullPath(const std::string& path) override;
    bool FileExists(const std::string& path) override;
    FileKind ReadFileKind(const std::string& path) override;
    void ChangeDirectory(const std::string& dir) override;
    StartResult StartProgram(const std::string& path, int showMode) override;
    // Gives 0 for a started value of 0.
    uint32_t ProcessIdOf(uintptr_t started) override;
    void WaitUntilReady(uintptr_t started, FileKind kind, double capSeconds,
                        const std::function<void()>& tick) override;
    ProgramEnd StartedProgramEnd(uintptr_t started) override;
    void ReleaseStarted(uintptr_t started) override;
    WalkReport WalkModules(const std::string& path, ModuleList& list) override;
    std::string SystemMessage(uint32_t code, bool ntStatus) override;
    bool ReadFileContent(const std::string& path, std::string& content, std::string& error) override;
    // On failure the old file keeps its content, and error says why.
    bool ReplaceFileContent(const std::string& path, const std::string& content, std::string& error) override;
    bool FileSha256(const std::string& path, std::string& hex) override;
    void WriteOut(const std::string& bytes, bool utf8) override;
    void WriteErr(const std::string& bytes) override;
    bool ErrIsConsole() override;
    double Seconds() override;
    void SleepUntil(double seconds) override;
    CivilDateTime UtcNow() override;

  private:
    // Holds no state, so one serves all callers.
    AnsiCodec codec_;
};

}  // namespace talmod::console
