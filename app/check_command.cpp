#include "app/check_command.h"

#include <utility>

namespace talmod {

namespace {

// The platform's message box values; this file stays free of <windows.h>.
constexpr unsigned kIconError = 16;        // MB_ICONERROR
constexpr unsigned kIconInformation = 64;  // MB_ICONINFORMATION
constexpr unsigned kOkCancel = 1;          // MB_OKCANCEL
constexpr int kIdCancel = 2;               // IDCANCEL
constexpr int kShowNormal = 1;             // SW_SHOWNORMAL
constexpr int kShowMinimized = 2;          // SW_SHOWMINIMIZED
constexpr int kMessageRounds = 6;

bool German(int languageCode) {
    return languageCode == 1;
}

std::string MissingProgramText(int languageCode, const std::string& name) {
    return German(languageCode) ? "Programm '" + name + "' existiert nicht!"
                                : "Program '" + name + "' does not exist!";
}

std::string MissingProgramCaption(int languageCode) {
    return German(languageCode) ? "Falscher Programmname" : "Wrong Programname";
}

std::string ExtendedSearchCaption(int languageCode) {
    return German(languageCode) ? "Erweiterte Bibliotheksuche" : "Extended library search";
}

std::string ExtendedSearchText(int languageCode) {
    if (German(languageCode)) {
        return "In einigen F\xE4"
               "llen werden die Bibliothekdateien nicht schon beim Programmstart geladen, sondern "
               "erst wenn sie ben\xF6"
               "tigt werden. Um auch diese Dateien zu finden arbeiten Sie nun bitte mit diesen "
               "Programmteilen und dr\xFC"
               "cken Sie danach 'OK' um weiterzufahren";
    }
    return "In some cases not all librarys will be loaded immediately at runtime. Instead they are "
           "loaded on demand. In order to discover this librarys as well, please work with the "
           "desired program parts, then press 'OK' to continue.";
}

std::string SixteenBitText(int languageCode) {
    return German(languageCode)
               ? "Dies ist ein 16Bit Applikation, bitte analisieren Sie das Programm mit TALMOD16.EXE!"
               : "This is a 16bit application please use TALMOD16.EXE to analyze the program!";
}

std::string SixtyFourBitText(int languageCode) {
    return OtherBitnessText(languageCode, "TALMOD64.EXE");
}

// Windows-1252: "\xFC" is the u with diaeresis.
std::string NotExecutableText(int languageCode, const std::string& name) {
    return German(languageCode) ? "'" + name +
                                      "' ist kein ausf\xFC"
                                      "hrbares Programm."
                                : "'" + name + "' is not an executable program.";
}

std::string Hex8(uint32_t value) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int shift = 28; shift >= 0; shift -= 4) {
        text += kDigits[(value >> shift) & 0xF];
    }
    return text;
}

// The system's text, or the code itself where the system has none.
std::string ErrorText(const CheckOutcome& outcome, int languageCode) {
    if (!outcome.systemMessage.empty()) {
        return outcome.systemMessage;
    }
    if (outcome.ntStatus) {
        return Hex8(outcome.errorCode);
    }
    return (German(languageCode) ? "Systemfehler " : "System error ") + std::to_string(outcome.errorCode);
}

std::string CannotStartText(int languageCode, const CheckOutcome& outcome) {
    return (German(languageCode) ? "Das Programm '" + outcome.name + "' konnte nicht gestartet werden: "
                                 : "The program '" + outcome.name + "' could not be started: ") +
           ErrorText(outcome, languageCode);
}

// Windows-1252: "\xFC" is the u with diaeresis.
std::string EndedText(int languageCode, const CheckOutcome& outcome) {
    const std::string code = std::to_string(outcome.exitCode);
    std::string text = German(languageCode)
                           ? "Das Programm '" + outcome.name +
                                 "' wurde beendet, bevor seine Module gelesen werden konnten (Exitcode " +
                                 code + ")."
                           : "The program '" + outcome.name +
                                 "' ended before its modules could be read (exit code " + code + ").";
    if (!outcome.childPath.empty()) {
        text += German(languageCode)
                    ? "\nEs hat '" + outcome.childPath +
                          "' gestartet; pr\xFC"
                          "fen Sie dieses Programm."
                    : "\nIt started '" + outcome.childPath + "'; check that program instead.";
    }
    return text;
}

// Windows-1252: "\xF6" is the o with diaeresis.
std::string CannotReadText(int languageCode, const CheckOutcome& outcome) {
    return (German(languageCode) ? "Die Module von '" + outcome.name +
                                       "' k\xF6"
                                       "nnen nicht gelesen werden: "
                                 : "The modules of '" + outcome.name + "' cannot be read: ") +
           ErrorText(outcome, languageCode);
}

CheckOutcome Outcome(CheckOutcome::Kind kind, const std::string& name) {
    CheckOutcome outcome;
    outcome.kind = kind;
    outcome.name = name;
    return outcome;
}

// ERROR_NOT_FOUND: what is left to say of a program that the walk no longer finds, when nothing
// tells how it ended.
constexpr uint32_t kErrorNotFound = 1168;

// Gives the started program back to the system on every path out of the check.
class StartedScope {
  public:
    explicit StartedScope(CheckHost& host) : host_(host) {}
    ~StartedScope() {
        if (id_ != 0) {
            host_.ReleaseStarted(id_);
        }
    }
    StartedScope(const StartedScope&) = delete;
    StartedScope& operator=(const StartedScope&) = delete;
    void Set(uintptr_t id) { id_ = id; }
    uintptr_t Id() const { return id_; }

  private:
    CheckHost& host_;
    uintptr_t id_ = 0;
};

// Puts a text back as it was when the scope began.
class RestoreOnReturn {
  public:
    explicit RestoreOnReturn(std::string& text) : text_(text), saved_(text) {}
    ~RestoreOnReturn() { text_ = saved_; }
    RestoreOnReturn(const RestoreOnReturn&) = delete;
    RestoreOnReturn& operator=(const RestoreOnReturn&) = delete;

  private:
    std::string& text_;
    std::string saved_;
};

// Counts an activation for InProgress() until it returns, by any path.
class ActivationScope {
  public:
    explicit ActivationScope(int& count) : count_(count) { ++count_; }
    ~ActivationScope() { --count_; }
    ActivationScope(const ActivationScope&) = delete;
    ActivationScope& operator=(const ActivationScope&) = delete;

  private:
    int& count_;
};

}  // namespace

OutcomeBox BoxFor(const CheckOutcome& outcome, int languageCode) {
    OutcomeBox box;
    box.shown = true;
    // Every box but the two about the program's file is captioned "Info".
    box.caption = "Info";
    switch (outcome.kind) {
        case CheckOutcome::Kind::None:
        case CheckOutcome::Kind::Done:
        case CheckOutcome::Kind::Cancelled:
            return OutcomeBox();
        case CheckOutcome::Kind::MissingProgram:
            box.text = MissingProgramText(languageCode, outcome.name);
            box.caption = MissingProgramCaption(languageCode);
            box.flags = kIconError;
            break;
        case CheckOutcome::Kind::NotExecutable:
            box.text = NotExecutableText(languageCode, outcome.name);
            box.caption = MissingProgramCaption(languageCode);
            box.flags = kIconError;
            break;
        case CheckOutcome::Kind::SixteenBit:
            box.text = SixteenBitText(languageCode);
            box.flags = kIconInformation;
            break;
        case CheckOutcome::Kind::OtherBitness:
            box.text = SixtyFourBitText(languageCode);
            box.flags = kIconInformation;
            break;
        case CheckOutcome::Kind::CannotStart:
            box.text = CannotStartText(languageCode, outcome);
            box.flags = kIconError;
            break;
        case CheckOutcome::Kind::Ended:
            box.text = EndedText(languageCode, outcome);
            box.flags = kIconInformation;
            break;
        case CheckOutcome::Kind::CannotRead:
            box.text = CannotReadText(languageCode, outcome);
            box.flags = kIconError;
            break;
    }
    return box;
}

bool IsLoaderFailure(uint32_t exitCode) {
    switch (exitCode) {
        case 0xC000007Bu:  // STATUS_INVALID_IMAGE_FORMAT
        case 0xC000012Fu:  // STATUS_INVALID_IMAGE_NOT_MZ
        case 0xC0000130u:  // STATUS_INVALID_IMAGE_PROTECT
        case 0xC0000131u:  // STATUS_INVALID_IMAGE_WIN_16
        case 0xC0000135u:  // STATUS_DLL_NOT_FOUND
        case 0xC0000138u:  // STATUS_ORDINAL_NOT_FOUND
        case 0xC0000139u:  // STATUS_ENTRYPOINT_NOT_FOUND
        case 0xC0000142u:  // STATUS_DLL_INIT_FAILED
        case 0xC0000358u:  // STATUS_INVALID_IMAGE_WIN_32
        case 0xC0000359u:  // STATUS_INVALID_IMAGE_WIN_64
        case 0xC0000428u:  // STATUS_INVALID_IMAGE_HASH
        case 0xC0150002u:  // STATUS_SXS_CANT_GEN_ACTCTX
            return true;
        default:
            return false;
    }
}

std::string CheckCommand::CancelCaption(int languageCode) {
    return German(languageCode) ? "&Abbrechen" : "C&ancel";
}

std::string CheckCommand::StartCaption(int languageCode) {
    return German(languageCode) ? "&Version's Check" : "Check &Version";
}

void CheckCommand::Report(CheckOutcome outcome, int languageCode) {
    outcome_ = std::move(outcome);
    const OutcomeBox box = BoxFor(outcome_, languageCode);
    if (box.shown) {
        host_.ShowMessageBox(box.text, box.caption, box.flags);
    }
}

CheckOutcome CheckCommand::ErrorOutcome(CheckOutcome::Kind kind,
                                        const std::string& name,
                                        uint32_t code,
                                        bool ntStatus) {
    CheckOutcome outcome = Outcome(kind, name);
    outcome.errorCode = code;
    outcome.ntStatus = ntStatus;
    outcome.systemMessage = host_.SystemMessage(code, ntStatus);
    return outcome;
}

CheckOutcome CheckCommand::EndedOutcome(const std::string& name, const ProgramEnd& end, FileKind kind) {
    // A process that the loader ended never ran: it could not be started. Nor could a file with
    // no Windows header, whatever stood in for it and failed (Wine's winevdm for a DOS program).
    const bool errorStatus = (end.exitCode & 0xC0000000u) == 0xC0000000u;
    if (IsLoaderFailure(end.exitCode) || (kind == FileKind::Other && errorStatus)) {
        return ErrorOutcome(CheckOutcome::Kind::CannotStart, name, end.exitCode, true);
    }
    CheckOutcome outcome = Outcome(CheckOutcome::Kind::Ended, name);
    outcome.exitCode = end.exitCode;
    outcome.childPath = end.childPath;
    return outcome;
}

void CheckCommand::StartButtonClick(ModuleList& list) {
    ActivationScope scope(activations_);
    const int language = host_.LanguageCode();
    const std::string cancelCaption = CancelCaption(language);
    const std::string startCaption = StartCaption(language);

    // A second activation while the first one processes messages is a cancel; the first one
    // notices the flag when its message rounds return.
    if (host_.StartButtonCaption() == cancelCaption) {
        host_.SetStartButtonCaption(startCaption);
        CancelRequested = true;
        host_.EnableSearchButton(true);
        host_.EnableFileMenu(true);
        return;
    }

    host_.SetStartButtonCaption(cancelCaption);
    host_.EnableFileMenu(false);
    CancelRequested = false;
    const RestoreOnReturn keepName(resolvedName_);
    const RestoreOnReturn keepPath(resolvedPath_);

    // The name is read afresh at every step: an edit that arrives during the message rounds
    // changes the program the walk looks at.
    const std::string name = host_.ProgramName();
    // Until this check has an answer (a platform error may end it without one).
    outcome_ = Outcome(CheckOutcome::Kind::None, name);
    const auto refuse = [&](CheckOutcome::Kind kind) {
        Report(Outcome(kind, name), language);
        host_.SetStartButtonCaption(startCaption);
        host_.EnableSearchButton(true);
        host_.EnableFileMenu(true);
    };
    if (!host_.FileExists(name)) {
        refuse(CheckOutcome::Kind::MissingProgram);
        return;
    }
    // The header tells, before anything is started, what no snapshot could: a document or a
    // library has no process of its own, and a 16-bit program none that this tool can read.
    const FileKind kind = host_.ReadFileKind(name);
    if (kind == FileKind::NotExecutable) {
        refuse(CheckOutcome::Kind::NotExecutable);
        return;
    }

    // A relative name means the folder that is current now; the check makes the program's own
    // folder current before it starts and walks it.
    resolvedName_ = name;
    resolvedPath_ = host_.FullPathOf(name);

    host_.EnableSearchButton(false);
    host_.SetHourglass(true);
    if (kind == FileKind::SixteenBit) {
        Report(Outcome(CheckOutcome::Kind::SixteenBit, name), language);
    } else {
        const bool alreadyRunning = host_.FindRunningProcess(SystemName());
        if (CancelRequested) {
            Report(Outcome(CheckOutcome::Kind::Cancelled, name), language);
        } else {
            RunCheck(list, alreadyRunning, kind, language);
        }
    }

    host_.SetStartButtonCaption(startCaption);
    host_.SetHourglass(false);
    host_.EnableSearchButton(true);
    host_.EnableFileMenu(true);
    host_.EnablePrintAndCopy();
    CancelRequested = false;
}

void CheckCommand::RunCheck(ModuleList& list, bool alreadyRunning, FileKind kind, int language) {
    const std::string dir = DirectoryOf(SystemName());
    if (!dir.empty()) {
        host_.SetCurrentDirectory(dir);
    }
    StartedScope started(host_);
    if (!alreadyRunning) {
        const StartResult start =
            host_.StartProgram(SystemName(), host_.ExtendedSearch() ? kShowNormal : kShowMinimized);
        if (start.id == 0 && start.error != 0) {
            Report(ErrorOutcome(CheckOutcome::Kind::CannotStart, host_.ProgramName(), start.error, false),
                   language);
            return;
        }
        started.Set(start.id);
    }
    for (int round = 0; round < kMessageRounds; ++round) {
        host_.ProcessMessages();
    }
    // The six rounds are over long before a started program shows its libraries in a
    // snapshot. The wait processes messages too and stops at a cancel, so a press during it
    // counts as one during the rounds.
    if (started.Id() != 0) {
        host_.WaitUntilReady(started.Id(), kind);
        if (!CancelRequested) {
            const ProgramEnd end = host_.StartedProgramEnd(started.Id());
            if (end.ended) {
                Report(EndedOutcome(host_.ProgramName(), end, kind), language);
                return;
            }
        }
    }

    if (host_.ExtendedSearch()) {
        host_.EnableMainWindow(false);
        const int answer = host_.MessageBoxNoOwner(
            ExtendedSearchText(language), ExtendedSearchCaption(language), kOkCancel | kIconInformation);
        CancelRequested = answer == kIdCancel;
        host_.EnableMainWindow(true);
    }
    host_.FocusMainWindow();

    WalkReport walk;
    if (!CancelRequested) {
        walk = host_.WalkModules(SystemName(), list);
    }
    const std::string walked = host_.ProgramName();
    if (CancelRequested) {
        // After a cancel the list still holds the last walk's entries, and the grid shows them.
        host_.FillResultGrid(list);
        Report(Outcome(CheckOutcome::Kind::Cancelled, walked), language);
        return;
    }
    if (walk.walk.otherBitness) {
        Report(Outcome(CheckOutcome::Kind::OtherBitness, walked), language);
        return;
    }
    if (list.Count() > 0) {
        host_.FillResultGrid(list);
        Report(Outcome(CheckOutcome::Kind::Done, walked), language);
        return;
    }
    // Nothing to show: say why. A program started here may have ended after the wait.
    if (started.Id() != 0) {
        const ProgramEnd end = host_.StartedProgramEnd(started.Id());
        if (end.ended) {
            Report(EndedOutcome(walked, end, kind), language);
            return;
        }
    }
    const uint32_t error = walk.processFound && walk.error != 0 ? walk.error : kErrorNotFound;
    Report(ErrorOutcome(CheckOutcome::Kind::CannotRead, walked, error, false), language);
}

std::string OtherBitnessText(int languageCode, const std::string& edition) {
    return German(languageCode)
               ? "Dies ist eine 64Bit Applikation, bitte analysieren Sie das Programm mit " + edition + "!"
               : "This is a 64bit application please use " + edition + " to analyze the program!";
}

std::string CheckCommand::SystemName() {
    // Text1 is read afresh at every step: a name edited meanwhile is taken as it stands.
    const std::string name = host_.ProgramName();
    return name == resolvedName_ ? resolvedPath_ : name;
}

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace talmod
