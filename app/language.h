#pragma once

#include <string>

namespace talmod {

// The main window's items whose captions depend on the language.
enum class CaptionItem {
    Label1,
    SearchFileButton,
    StartButton,
    PrintButton,
    InfoButton,
    Datei1,
    Durchsuchen1,
    Drucken1,
    CopyClip,
    VersionsCheck1,
    Programmbeenden1,
    Option1,
    WaitForAnswer,
    Info1,
};

inline constexpr int kCaptionItemCount = 14;
inline constexpr int kHeadingCount = 8;

// What ApplyLanguage writes to: the main window's caption, its controls' and menu items'
// captions, and row 0 of Tabelle.
class LanguageTarget {
  public:
    virtual ~LanguageTarget() = default;
    virtual void SetWindowCaption(const std::string& caption) = 0;
    virtual void SetCaption(CaptionItem item, const std::string& caption) = 0;
    virtual void SetHeading(int column, const std::string& heading) = 0;
};

// The two editions: talmod.exe, and talmod64.exe, which names itself in its captions.
enum class Edition { ThirtyTwoBit, SixtyFourBit };

// The edition this build makes: the 64-bit Windows build is talmod64.exe.
#if defined(_WIN64)
inline constexpr Edition kBuildEdition = Edition::SixtyFourBit;
#else
inline constexpr Edition kBuildEdition = Edition::ThirtyTwoBit;
#endif

// The main window's caption for a language and an edition.
const char* WindowCaption(int languageCode, Edition edition);
// The application's title (task bar, default error boxes).
const char* ApplicationTitle(Edition edition);

// Once at window creation, after LanguageCode has been normalised. German (1) only sets the
// window caption and the headings, since the designer captions are German already; any other
// value sets every English caption and the English headings. Items without an English text
// (InfoButton, Option1, Info1) are left alone in both.
void ApplyLanguage(int languageCode, LanguageTarget& target, Edition edition = kBuildEdition);

// The designer (German) caption of an item: what the window shows before ApplyLanguage and
// when window creation stops early.
const char* DesignerCaption(CaptionItem item);

// The designer caption of the main window, kept when window creation stops early.
inline constexpr char kDesignerWindowCaption[] = "QMR - TALMOD - Programm V1.2";

}  // namespace talmod
