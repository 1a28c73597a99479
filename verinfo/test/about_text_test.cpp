/*
 * Checks the about dialog's caption and body text as exact bytes, without opening a window. Each
 * body text goes through one splitter, so the tests can address lines by index: 0 to 2 form the
 * heading, which depends on the language, and 3 onward hold the contact block, which must not.
 */
#include "verinfo/about_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talmod {
namespace {

// Splits at CR LF; a lone CR or LF stays inside a line and so fails the shape checks below.
std::vector<std::string> Lines(const std::string& text, bool* endsWithBreak) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2) {
        lines.push_back(text.substr(start, at - start));
    }
    *endsWithBreak = start == text.size();
    // Text after the last break still counts as a line: "a\r\nb" gives two lines and false,
    // "a\r\n" gives one line and true. Empty text gives no lines and true.
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    return lines;
}

TEST(AboutText, CaptionAndProductLineByLanguage) {
    struct Case {
        int languageCode;
        const char* caption;
        const char* productLine;
    };
    // Codes 0 and 3 pin the fallback: only 1 selects German. The literal is split after \xFC
    // because a hex escape would otherwise swallow the "be" of "ber".
    const Case cases[] = {
        {1,
         "Info \xFC"
         "ber QMR - TALMOD V3.1",
         "  QMR - TALMOD f\xFC"
         "r Windows V 3.1"},
        {2, "About QMR - TALMOD V3.1", "  QMR - TALMOD for Windows V 3.1"},
        {0, "About QMR - TALMOD V3.1", "  QMR - TALMOD for Windows V 3.1"},
        {3, "About QMR - TALMOD V3.1", "  QMR - TALMOD for Windows V 3.1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AboutCaption(c.languageCode), c.caption) << "language " << c.languageCode;
        bool endsWithBreak = false;
        std::vector<std::string> lines = Lines(AboutText(c.languageCode), &endsWithBreak);
        // Stops the test before the indexing below could run past a short result.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], "");
        EXPECT_EQ(lines[1], c.productLine);
        EXPECT_EQ(lines[2], "");
    }
}

TEST(AboutText, FiveContactLinesTheSameInBothLanguagesWithAGapAfterTheThird) {
    bool germanEnds = false;
    bool englishEnds = false;
    std::vector<std::string> german = Lines(AboutText(1), &germanEnds);
    std::vector<std::string> english = Lines(AboutText(2), &englishEnds);
    EXPECT_TRUE(germanEnds);
    EXPECT_TRUE(englishEnds);
    // Three heading lines, then five contact lines and one gap. Equal sizes keep english[i] in
    // range in the loop.
    ASSERT_EQ(german.size(), 3u + 6u);
    ASSERT_EQ(english.size(), german.size());
    for (size_t i = 3; i < german.size(); ++i) {
        EXPECT_EQ(german[i], english[i]) << "line " << i;
        if (i == 6) {
            EXPECT_EQ(german[i], "") << "the empty line after the third contact line";
        } else {
            EXPECT_EQ(german[i].compare(0, 2, "  "), 0) << "line " << i << ": " << german[i];
            EXPECT_GT(german[i].size(), 2u);
            // With the check for two leading spaces, this fixes the indent at exactly two.
            EXPECT_NE(german[i][2], ' ');
        }
    }
}

}  // namespace
}  // namespace talmod
