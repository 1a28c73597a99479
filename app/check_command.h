#pragma once

#include <cstdint>
#include <string>

#include "app/file_kind.h"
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

// How a start through the shell went.
struct StartResult {
    uintptr_t id = 0;    // for the wait and the calls after it; 0 when the shell gave no process
    uint32_t error = 0;  // the system's error code when the shell failed (then id is 0)
};

// Whether the started program has ended, and how.
struct ProgramEnd {
    bool ended = false;
    uint32_t exitCode = 0;  // an NTSTATUS when the loader ended it
    std::string childPath;  // the full path of a program it started that still runs
};

// The walk, and why it listed nothing when it did.
struct WalkReport {
    WalkResult walk;
    bool processFound = true;  // the program's process was in the snapshot
    uint32_t error = 0;        // the system's error code of its module list
};

// The answer of a check: what the console edition turns into its exit status, and what the
// box texts are made of.
struct CheckOutcome {
    enum class Kind {
        None,            // no check has ended yet
        Done,            // the grid shows the walk's modules
        Cancelled,       // the grid shows the last walk's modules again
        MissingProgram,  // the name names no existing file
        NotExecutable,   // neither a Windows program nor a 16-bit one
        SixteenBit,      // an NE file
        OtherBitness,    // a 64-bit program seen from the 32-bit edition
        CannotStart,     // the shell or the loader failed: errorCode
        Ended,           // it ended before its modules could be read: exitCode, childPath
        CannotRead,      // it runs, but its module list cannot be read: errorCode
    };
    Kind kind = Kind::None;
    std::string name;        // the program as typed
    uint32_t errorCode = 0;  // a system error code, or an NTSTATUS when ntStatus is set
    bool ntStatus = false;
    std::string systemMessage;  // the system's text for errorCode; empty when it has none
    uint32_t exitCode = 0;
    std::string childPath;
};

// The box an outcome shows; shown is false for a check that ends with the grid.
struct OutcomeBox {
    bool shown = false;
    std::string text;
    std::string caption;
    unsigned flags = 0;
};
OutcomeBox BoxFor(const CheckOutcome& outcome, int languageCode);

// The statuses with which the loader ends a process that cannot start (a DLL or an entry
// point not found, a bad image, a DLL whose initialisation failed).
bool IsLoaderFailure(uint32_t exitCode);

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
    // The kind of program the file's header names; nothing is started.
    virtual FileKind ReadFileKind(const std::string& path) = 0;
    // The file that path names from the current directory, as a full path, so that the check's
    // later steps still find it once the program's own folder has been made current.
    virtual std::string FullPathOf(const std::string& path) { return path; }
    virtual bool FindRunningProcess(const std::string& path) = 0;
    // Raises PlatformError when the directory cannot be made current.
    virtual void SetCurrentDirectory(const std::string& dir) = 0;
    // The shell's "open" on path with empty parameters and directory.
    virtual StartResult StartProgram(const std::string& path, int showMode) = 0;
    // Waits, processing messages, until the started program is ready (a window program: its
    // first visible window, then its module count has held; a console program: its count has
    // held), or it has ended, or a bound has passed; returns early once CancelRequested is set.
    virtual void WaitUntilReady(uintptr_t started, FileKind kind) = 0;
    virtual ProgramEnd StartedProgramEnd(uintptr_t started) = 0;
    // Once for every id StartProgram gave, when the check is done with it.
    virtual void ReleaseStarted(uintptr_t started) = 0;
    virtual WalkReport WalkModules(const std::string& path, ModuleList& list) = 0;
    // The system's text for an error code (an NTSTATUS when ntStatus is set), without its
    // trailing line break; empty when the system has none.
    virtual std::string SystemMessage(uint32_t code, bool ntStatus) = 0;
};

// StartButtonClick with the running state it carries between activations.
class CheckCommand {
public:
    explicit CheckCommand(CheckHost& host) : host_(host) {}

    void StartButtonClick(ModuleList& list);

    // True while an activation has not returned: the window must not close then.
    bool InProgress() const { return activations_ > 0; }

    // The answer of the check that ended last.
    const CheckOutcome& LastOutcome() const { return outcome_; }

    static std::string CancelCaption(int languageCode);
    static std::string StartCaption(int languageCode);

private:
    // The program as the system is asked about it: Text1's text, or the full path it named at the
    // start of the check while the text is unchanged.
    std::string SystemName();

    // From the current directory to the grid or the box, for a program that is not 16-bit.
    void RunCheck(ModuleList& list, bool alreadyRunning, FileKind kind, int languageCode);
    // Records the outcome and shows its box, where it has one.
    void Report(CheckOutcome outcome, int languageCode);
    // The outcome of a started program that has ended.
    CheckOutcome EndedOutcome(const std::string& name, const ProgramEnd& end, FileKind kind);
    CheckOutcome ErrorOutcome(CheckOutcome::Kind kind, const std::string& name, uint32_t code, bool ntStatus);

    CheckHost& host_;
    int activations_ = 0;
    CheckOutcome outcome_;
    // Of the activation that runs now; a check started inside another one's message rounds
    // gives the outer one its own back when it returns.
    std::string resolvedName_;
    std::string resolvedPath_;
};

// The answer for a program of the other bitness, naming the edition that can read it.
std::string OtherBitnessText(int languageCode, const std::string& edition);

// The characters before the last backslash of path; empty when there is none.
std::string DirectoryOf(const std::string& path);

}  // namespace talmod
