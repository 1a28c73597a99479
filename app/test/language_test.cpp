/*
 * Runs ApplyLanguage against a target that records what it is given, and compares the record with
 * tables of the German and English texts. Language code 1 means German and the other codes tried
 * here mean English. The item captions start out German, so a German run sets just the window
 * caption and the headings, while an English run also replaces the item captions that differ.
 * Further tests hold the edition names, the designer captions and the check command's captions to
 * the same texts.
 */
#include "app/language.h"

#include "app/check_command.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace talmod {
namespace {

// Keeps the last text per item or column. The maps alone would hide a repeated call, so the calls
// are counted too and a second caption for one item fails at once.
class FakeTarget : public LanguageTarget {
  public:
    // Empty until the caption is set, so a missing call differs from an empty caption.
    std::optional<std::string> windowCaption;
    std::map<CaptionItem, std::string> captions;
    std::map<int, std::string> headings;
    int calls = 0;

    void SetWindowCaption(const std::string& caption) override {
        ++calls;
        windowCaption = caption;
    }
    void SetCaption(CaptionItem item, const std::string& caption) override {
        ++calls;
        EXPECT_EQ(captions.count(item), 0u) << "set twice";
        captions[item] = caption;
    }
    void SetHeading(int column, const std::string& heading) override {
        ++calls;
        headings[column] = heading;
    }
};

// One row serves both directions: the German text is checked against the designer caption, the
// English one against what ApplyLanguage sets.
struct ItemTexts {
    CaptionItem item;
    const char* german;
    const char* english;  // nullptr: unchanged
};

const ItemTexts kItems[] = {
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

// The hex escape ends before the s because s is no hex digit; a letter from a to f in that place
// would be read as part of it.
const std::map<int, std::string> kGermanHeadings = {
    {0, "Name"},          {1, "Produktname"}, {2, "Filename"}, {3, "Fileversion"},
    {4, "Filegr\xF6sse"}, {5, "Filedatum"},   {6, "Filezeit"}, {7, "Check"}};
const std::map<int, std::string> kEnglishHeadings = {{0, "Name"},        {1, "Productname"}, {2, "Filename"},
                                                     {3, "Fileversion"}, {4, "Filesize"},    {5, "Filedate"},
                                                     {6, "Filetime"},    {7, "Check"}};

TEST(ApplyLanguage, GermanSetsOnlyTheWindowCaptionAndHeadings) {
    FakeTarget target;
    ApplyLanguage(1, target, Edition::ThirtyTwoBit);
    EXPECT_EQ(target.windowCaption, "QMR - TALMOD - Programm V3.1");
    EXPECT_TRUE(target.captions.empty());
    EXPECT_EQ(target.headings, kGermanHeadings);
    // One window caption and eight headings; a heading set twice would leave the map right but
    // raise this count.
    EXPECT_EQ(target.calls, 1 + 8);
    // Single-byte Windows-1252: the o with diaeresis is the one byte F6.
    EXPECT_EQ(target.headings[4].size(), 10u);
    EXPECT_EQ(static_cast<unsigned char>(target.headings[4][6]), 0xF6);
}

TEST(ApplyLanguage, EveryOtherValueSetsTheEnglishTexts) {
    for (int code : {2, 3, 0, -1}) {
        SCOPED_TRACE("LanguageCode " + std::to_string(code));
        // A fresh target for each code, since captions left from the previous one would be
        // reported as set twice.
        FakeTarget target;
        ApplyLanguage(code, target, Edition::ThirtyTwoBit);
        EXPECT_EQ(target.windowCaption, "QMR - TALMOD - Program V3.1");
        EXPECT_EQ(target.headings, kEnglishHeadings);
        for (const ItemTexts& texts : kItems) {
            if (texts.english != nullptr) {
                // Must come before the lookup below, because operator[] would insert an empty
                // caption for a missing item and so distort the final size.
                ASSERT_EQ(target.captions.count(texts.item), 1u) << texts.german;
                EXPECT_EQ(target.captions[texts.item], texts.english);
            } else {
                // InfoButton, Option1 and Info1 keep their designer captions.
                EXPECT_EQ(target.captions.count(texts.item), 0u) << texts.german;
            }
        }
        // Fourteen rows less the three unchanged ones. A caption set for an item outside the table
        // would show up here.
        EXPECT_EQ(target.captions.size(), 11u);
    }
}

// talmod64.exe names its edition in the window caption and the application title; the other
// texts are the same in both.
TEST(ApplyLanguage, EachEditionNamesItselfInItsCaptions) {
    struct Case {
        Edition edition;
        int language;
        const char* caption;
        const char* title;
    };
    const Case cases[] = {
        {Edition::ThirtyTwoBit, 1, "QMR - TALMOD - Programm V3.1", "QMR - TALMOD V3.0"},
        {Edition::ThirtyTwoBit, 2, "QMR - TALMOD - Program V3.1", "QMR - TALMOD V3.0"},
        {Edition::SixtyFourBit, 1, "QMR - TALMOD64 - Programm V3.1", "QMR - TALMOD64 V3.0"},
        {Edition::SixtyFourBit, 2, "QMR - TALMOD64 - Program V3.1", "QMR - TALMOD64 V3.0"},
        {Edition::SixtyFourBit, 7, "QMR - TALMOD64 - Program V3.1", "QMR - TALMOD64 V3.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        FakeTarget target;
        ApplyLanguage(c.language, target, c.edition);
        EXPECT_EQ(target.windowCaption, c.caption);
        EXPECT_STREQ(WindowCaption(c.language, c.edition), c.caption);
        EXPECT_STREQ(ApplicationTitle(c.edition), c.title);
        // The same language applied for the opposite edition, to show that captions and headings
        // do not depend on it.
        FakeTarget other;
        ApplyLanguage(c.language, other,
                      c.edition == Edition::SixtyFourBit ? Edition::ThirtyTwoBit : Edition::SixtyFourBit);
        EXPECT_EQ(target.captions, other.captions);
        EXPECT_EQ(target.headings, other.headings);
    }
#if defined(_WIN64)
    // Each build compiles just one of these branches, so both builds must run to cover both
    // editions.
    EXPECT_EQ(kBuildEdition, Edition::SixtyFourBit);
#else
    EXPECT_EQ(kBuildEdition, Edition::ThirtyTwoBit);
#endif
}

// This is what lets a German run leave the item captions alone: if a designer caption were changed
// to another language, nothing would set it back.
TEST(ApplyLanguage, DesignerCaptionsAreTheGermanOnes) {
    for (const ItemTexts& texts : kItems) {
        EXPECT_STREQ(DesignerCaption(texts.item), texts.german);
    }
    // Differs from the V3.1 caption expected above, so the window caption has to be set for German
    // as well.
    EXPECT_STREQ(kDesignerWindowCaption, "QMR - TALMOD - Programm V1.2");
}

// The check command restores the start caption and tells a cancel press by the cancel caption,
// so per language its start caption must be the one the window shows, and differ from cancel.
TEST(ApplyLanguage, StartCaptionMatchesTheCheckCommand) {
    FakeTarget english;
    ApplyLanguage(2, english);
    EXPECT_EQ(CheckCommand::StartCaption(2), english.captions[CaptionItem::StartButton]);
    // A German run records no item captions, so the comparison uses the designer caption, which is
    // what the button then shows.
    EXPECT_EQ(CheckCommand::StartCaption(1), DesignerCaption(CaptionItem::StartButton));
    for (int code : {1, 2}) {
        EXPECT_NE(CheckCommand::StartCaption(code), CheckCommand::CancelCaption(code)) << code;
    }
}

}  // namespace
}  // namespace talmod
