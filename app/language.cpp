/*
 * Holds the German and English texts and writes them to a LanguageTarget, so nothing here touches
 * a window itself. ApplyLanguage sends the window caption first, then the item captions, then the
 * headings; code 1 means German and any other value English. German skips the item captions
 * because the target is expected to show them already, so a target that was given the English ones
 * does not get them back.
 */
#include "app/language.h"

#include "base/version.h"

namespace talmod {

namespace {

struct CaptionTexts {
    CaptionItem item;
    const char* german;
    const char* english;  // nullptr: the item keeps its designer caption
};

// Windows-1252: "\xF6" is the o with diaeresis.
const CaptionTexts kCaptions[kCaptionItemCount] = {
    {CaptionItem::Label1, "&Programm:", "&Program:"},
    {CaptionItem::SearchFileButton, "D&urchsuchen", "&Search"},
    {CaptionItem::StartButton, "&Version's Check", "Check &Version"},
    {CaptionItem::PrintButton, "D&rucken", "P&rint"},
    {CaptionItem::InfoButton, "&Info", nullptr},
    {CaptionItem::Datei1, "&Datei", "&File"},
    {CaptionItem::Durchsuchen1, "&Durchsuchen", "&Search"},
    {CaptionItem::Drucken1, "D&rucken", "P&rint"},
    {CaptionItem::CopyClip, "In Zwischenablage kopieren", "&Copy to Clipboard"},
    {CaptionItem::VersionsCheck1, "&Version's-Check", "Check &Version"},
    {CaptionItem::Programmbeenden1, "Programm &beenden", "E&xit"},
    {CaptionItem::Option1, "&Option", nullptr},
    {CaptionItem::WaitForAnswer, "&Erweiterte Bibliotheksuche", "&Extended library search"},
    {CaptionItem::Info1, "Inf&o", nullptr},
};

// Indexed by grid column, in the same order as the English row below. The s after \xF6 is no hex
// digit and so ends the escape; a letter from a to f there would become part of it.
const char* const kGermanHeadings[kHeadingCount] = {"Name",          "Produktname", "Filename", "Fileversion",
                                                    "Filegr\xF6sse", "Filedatum",   "Filezeit", "Check"};
const char* const kEnglishHeadings[kHeadingCount] = {"Name",     "Productname", "Filename", "Fileversion",
                                                     "Filesize", "Filedate",    "Filetime", "Check"};

}  // namespace

const char* WindowCaption(int languageCode, Edition edition) {
    const bool german = languageCode == 1;
    if (edition == Edition::SixtyFourBit) {
        return german ? "QMR - TALMOD64 - Programm V" TALMOD_VERSION_TEXT
                      : "QMR - TALMOD64 - Program V" TALMOD_VERSION_TEXT;
    }
    return german ? "QMR - TALMOD - Programm V" TALMOD_VERSION_TEXT
                  : "QMR - TALMOD - Program V" TALMOD_VERSION_TEXT;
}

// The version is written out here, while WindowCaption takes it from TALMOD_VERSION_TEXT: a change
// of that macro does not reach this title.
const char* ApplicationTitle(Edition edition) {
    return edition == Edition::SixtyFourBit ? "QMR - TALMOD64 V3.0" : "QMR - TALMOD V3.0";
}

void ApplyLanguage(int languageCode, LanguageTarget& target, Edition edition) {
    const bool german = languageCode == 1;
    target.SetWindowCaption(WindowCaption(languageCode, edition));
    if (!german) {
        for (const CaptionTexts& texts : kCaptions) {
            if (texts.english != nullptr) {
                target.SetCaption(texts.item, texts.english);
            }
        }
    }
    const char* const* headings = german ? kGermanHeadings : kEnglishHeadings;
    for (int column = 0; column < kHeadingCount; ++column) {
        target.SetHeading(column, headings[column]);
    }
}

const char* DesignerCaption(CaptionItem item) {
    for (const CaptionTexts& texts : kCaptions) {
        if (texts.item == item) {
            return texts.german;
        }
    }
    // An item without a table row gives an empty text, never nullptr.
    return "";
}

}  // namespace talmod
