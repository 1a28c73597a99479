#include "app/check_command.h"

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

std::string CheckCommand::CancelCaption(int languageCode) {
    return German(languageCode) ? "&Abbrechen" : "C&ancel";
}

std::string CheckCommand::StartCaption(int languageCode) {
    return German(languageCode) ? "&Version's Check" : "Check &Version";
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

    // The name is read afresh at every step: an edit that arrives during the message rounds
    // changes the program the walk looks at.
    const std::string name = host_.ProgramName();
    if (!host_.FileExists(name)) {
        host_.ShowMessageBox(MissingProgramText(language, name), MissingProgramCaption(language), kIconError);
        host_.SetStartButtonCaption(startCaption);
        host_.EnableSearchButton(true);
        host_.EnableFileMenu(true);
        return;
    }

    host_.EnableSearchButton(false);
    host_.SetHourglass(true);
    const bool alreadyRunning = host_.FindRunningProcess(host_.ProgramName());

    if (!CancelRequested) {
        const std::string dir = DirectoryOf(host_.ProgramName());
        if (!dir.empty()) {
            host_.SetCurrentDirectory(dir);
        }
        uintptr_t started = 0;
        if (!alreadyRunning) {
            started = host_.StartProgram(host_.ProgramName(),
                                         host_.ExtendedSearch() ? kShowNormal : kShowMinimized);
        }
        for (int round = 0; round < kMessageRounds; ++round) {
            host_.ProcessMessages();
        }
        // The six rounds are over long before a started program shows its libraries in a
        // snapshot. The wait processes messages too and stops at a cancel, so a press during it
        // counts as one during the rounds.
        if (started != 0) {
            host_.WaitUntilReady(started);
        }

        if (host_.ExtendedSearch()) {
            host_.EnableMainWindow(false);
            const int answer = host_.MessageBoxNoOwner(
                ExtendedSearchText(language), ExtendedSearchCaption(language), kOkCancel | kIconInformation);
            CancelRequested = answer == kIdCancel;
            host_.EnableMainWindow(true);
        }
        host_.FocusMainWindow();

        WalkResult walk;
        if (!CancelRequested) {
            walk = host_.WalkModules(host_.ProgramName(), list);
        }
        if (!CancelRequested && walk.otherBitness) {
            host_.ShowMessageBox(OtherBitnessText(language, "TALMOD64.EXE"), "Info", kIconInformation);
        } else if (!CancelRequested && walk.is16Bit) {
            host_.ShowMessageBox(SixteenBitText(language), "Info", kIconInformation);
        } else {
            // After a cancel the list still holds the last walk's entries, and the grid shows them.
            host_.FillResultGrid(list);
        }
    }

    host_.SetStartButtonCaption(startCaption);
    host_.SetHourglass(false);
    host_.EnableSearchButton(true);
    host_.EnableFileMenu(true);
    host_.EnablePrintAndCopy();
    CancelRequested = false;
}

std::string OtherBitnessText(int languageCode, const std::string& edition) {
    return German(languageCode)
               ? "Dies ist eine 64Bit Applikation, bitte analysieren Sie das Programm mit " + edition + "!"
               : "This is a 64bit application please use " + edition + " to analyze the program!";
}

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace talmod
