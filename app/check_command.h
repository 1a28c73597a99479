#pragma once

#include <cstdint>
#include <string>

#include "inspect/module_list.h"
#include "inspect/module_walk.h"

#ifdef _WIN32
// <windows.h> maps SetCurrentDirectory to SetCurrentDirectoryA, which would rename the member
// below in the files that include it first and not in the others. Included here once and the
// macro dropped, the member keeps its name in every file, whatever that file includes later.
#include <windows.h>
#undef SetCurrentDirectory
#endif

namespace talmod {

// Everything the check command touches: the main window's controls and the system. TForm1
// implements it over Win32, the console edition without a window (console/run.cpp); the tests
// implement it with a scripted fake, so that re-entry through the message rounds is
// deterministic.
class CheckHost {
public:
    virtual ~CheckHost() = default;

    // The main window.
    virtual int LanguageCode() = 0;
    virtual std::string ProgramName() = 0;  // Text1's text, read afresh at each call
    virtual std::string StartButtonCaption() = 0;
    virtual void SetStartButtonCaption(const std::string& caption) = 0;
    virtual void EnableFileMenu(bool enabled) = 0;      // Datei1
    virtual void EnableSearchButton(bool enabled) = 0;  // SearchFileButton
    virtual void EnablePrintAndCopy() = 0;              // PrintButton and CopyClip
    virtual void SetHourglass(bool hourglass) = 0;      // the screen's cursor: hourglass or arrow
    virtual bool ExtendedSearch() = 0;                  // WaitForAnswer's check mark
    virtual void EnableMainWindow(bool enabled) = 0;
    virtual void FocusMainWindow() = 0;
    virtual void FillResultGrid(ModuleList& list) = 0;
    // A modal box owned by the application (the button pressed is not used).
    virtual void ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags) = 0;
    // MessageBoxA with no owner window; returns the button pressed (IDCANCEL is 2).
    virtual int MessageBoxNoOwner(const std::string& text, const std::string& caption, unsigned flags) = 0;
    // The application's "process all pending messages": other handlers may run inside it.
    virtual void ProcessMessages() = 0;

    // The system.
    virtual bool FileExists(const std::string& path) = 0;
    virtual bool FindRunningProcess(const std::string& path) = 0;
    // Raises PlatformError when the directory cannot be made current.
    virtual void SetCurrentDirectory(const std::string& dir) = 0;
    // The shell's "open" on path with empty parameters and directory; the result is not
    // examined. Returns an id for WaitUntilReady, 0 when the shell gave no process.
    virtual uintptr_t StartProgram(const std::string& path, int showMode) = 0;
    // Waits, processing messages, until the started program is ready for input (or, without a
    // message loop, until its module list stops growing), a few seconds at most; returns early
    // once CancelRequested is set. Releases the id.
    virtual void WaitUntilReady(uintptr_t started) = 0;
    virtual WalkResult WalkModules(const std::string& path, ModuleList& list) = 0;
};

// StartButtonClick with the running state it carries between activations.
class CheckCommand {
public:
    explicit CheckCommand(CheckHost& host) : host_(host) {}

    void StartButtonClick(ModuleList& list);

    // True while an activation has not returned: the window must not close then.
    bool InProgress() const { return activations_ > 0; }

    static std::string CancelCaption(int languageCode);
    static std::string StartCaption(int languageCode);

private:
    CheckHost& host_;
    int activations_ = 0;
};

// The answer for a program of the other bitness, naming the edition that can read it.
std::string OtherBitnessText(int languageCode, const std::string& edition);

// The characters before the last backslash of path; empty when there is none.
std::string DirectoryOf(const std::string& path);

}  // namespace talmod
