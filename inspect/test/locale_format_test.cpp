/*
 * Checks how dates and times are written in a locale's short formats and read back from them. A
 * CivilDateTime goes either straight to a DateTimeValue, a count of days with the time as
 * fraction, or through the formatter to a text that the parser must turn into that same value.
 * Parsing is stricter than formatting: month names can be written but not read, and a text that
 * does not fit raises ConversionError with the text quoted. Tables of hand-picked texts cover the
 * rules, and a generated stream of texts checks that nothing but a value or that error comes out.
 */
#include "inspect/locale_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/errors.h"
#include "inspect/test/test_locales.h"

namespace talmod {
namespace {

LocaleSettings GermanPadded() {
    return GermanPaddedLocale();
}

// The same locale without padding zeros in the date: 5.3.2024 where GermanPadded gives 05.03.2024.
LocaleSettings German() {
    LocaleSettings s = GermanPadded();
    s.shortDatePattern = "d.M.yyyy";
    return s;
}

// Spells out its separators, clock and designators, so the American cases keep their meaning if
// the LocaleSettings defaults change.
LocaleSettings American() {
    LocaleSettings s;
    s.shortDatePattern = "M/d/yyyy";
    s.dateSeparator = "/";
    s.timeSeparator = ":";
    s.leadingZeroHours = false;
    s.twelveHourClock = true;
    s.amDesignator = "AM";
    s.pmDesignator = "PM";
    return s;
}

// Does no range check, which lets a test hand month 0 or 13 to the formatter. Seconds keep the
// default of CivilDateTime.
CivilDateTime At(int y, int mo, int d, int h = 0, int mi = 0) {
    CivilDateTime t;
    t.year = y;
    t.month = mo;
    t.day = d;
    t.hour = h;
    t.minute = mi;
    return t;
}

// Times are fractions of a day of 1440 minutes, so 0.5 gives 720.
double Minutes(DateTimeValue fraction) {
    return fraction * 1440.0;
}

constexpr int kYear = 2026;

TEST(ToDateTimeValue, CountsDaysFromTheEndOf1899) {
    EXPECT_EQ(ToDateTimeValue(At(1899, 12, 30)), 0.0);
    EXPECT_EQ(ToDateTimeValue(At(1900, 1, 1)), 2.0);
    EXPECT_EQ(ToDateTimeValue(At(1900, 3, 1)), 61.0);  // 1900 had no 29 February
    EXPECT_EQ(ToDateTimeValue(At(2024, 3, 5)), 45356.0);
    // 18 hours are 0.75 of a day and 6 hours 0.25. Both are exact in binary, so EXPECT_EQ needs no
    // tolerance here.
    EXPECT_EQ(ToDateTimeValue(At(2024, 3, 5, 18)), 45356.75);
    // Before day 0 the integer part is still the day and the fraction the time of day.
    EXPECT_EQ(ToDateTimeValue(At(1899, 12, 29, 6)), -1.25);
}

TEST(FormatShortTimeAndDate, DayMonthYearAndMonthDayYearLocales) {
    struct Case {
        LocaleSettings locale;
        CivilDateTime t;
        const char* date;
        const char* time;
    };
    // On the 12-hour clock, hour 0 is written as 12 AM, hour 12 stays 12 PM, and later hours lose
    // 12, so 13:05 becomes 1:05 PM.
    const Case cases[] = {
        {GermanPadded(), At(2024, 3, 5, 7, 9), "05.03.2024", "07:09"},
        {German(), At(2024, 3, 5, 7, 9), "5.3.2024", "07:09"},
        {German(), At(2024, 12, 31, 23, 59), "31.12.2024", "23:59"},
        {German(), At(2000, 1, 1, 0, 0), "1.1.2000", "00:00"},
        {American(), At(2024, 3, 5, 7, 9), "3/5/2024", "7:09 AM"},
        {American(), At(2024, 11, 25, 0, 7), "11/25/2024", "12:07 AM"},
        {American(), At(2024, 11, 25, 11, 59), "11/25/2024", "11:59 AM"},
        {American(), At(2024, 11, 25, 12, 0), "11/25/2024", "12:00 PM"},
        {American(), At(2024, 11, 25, 13, 5), "11/25/2024", "1:05 PM"},
        {American(), At(2024, 11, 25, 23, 59), "11/25/2024", "11:59 PM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.time);
        EXPECT_EQ(FormatShortDate(c.locale, c.t), c.date);
        EXPECT_EQ(FormatShortTime(c.locale, c.t), c.time);
    }
}

// The zero is added after the hour is brought onto the 12-hour clock: 21 becomes 9 and then 09,
// while 0 becomes 12 and needs none.
TEST(FormatShortTime, LeadingZeroOnATwelveHourClockAndOtherDesignators) {
    LocaleSettings s = American();
    s.leadingZeroHours = true;
    s.timeSeparator = ".";
    s.amDesignator = "vorm.";
    s.pmDesignator = "nachm.";
    EXPECT_EQ(FormatShortTime(s, At(2024, 1, 1, 0, 5)), "12.05 vorm.");
    EXPECT_EQ(FormatShortTime(s, At(2024, 1, 1, 9, 5)), "09.05 vorm.");
    EXPECT_EQ(FormatShortTime(s, At(2024, 1, 1, 21, 5)), "09.05 nachm.");
}

TEST(FormatShortDate, PatternLetters) {
    struct Case {
        const char* pattern;
        CivilDateTime t;
        const char* text;
    };
    // The run length of a letter picks the form: for 2005, y gives 5, yy gives 05, and four or
    // more give the full year. Quoted text is copied as it stands, a doubled quote gives one quote
    // inside or outside quotes, and an unknown letter such as g is copied. 24 December 1899 is day
    // -6, where a plain C++ remainder by 7 would be negative and no use as an index into the day
    // names.
    const Case cases[] = {
        {"yyyy-MM-dd", At(2024, 3, 5), "2024-03-05"},
        {"y/yy/yyyy", At(2005, 3, 5), "5/05/2005"},
        {"yyyyy", At(2005, 3, 5), "2005"},
        {"dd.MM.yy", At(1999, 12, 31), "31.12.99"},
        {"ddd d MMM yyyy", At(2024, 3, 5), "Tue 5 Mar 2024"},
        {"dddd, MMMM d, yyyy", At(2024, 3, 5), "Tuesday, March 5, 2024"},
        {"dddd", At(1899, 12, 30), "Saturday"},
        {"dddd", At(2024, 3, 10), "Sunday"},
        {"dddd", At(1899, 12, 24), "Sunday"},  // before day 0
        {"'Day' d", At(2024, 3, 5), "Day 5"},
        {"d''M", At(2024, 3, 5), "5'3"},
        {"'it''s' d", At(2024, 3, 5), "it's 5"},
        {"'open d", At(2024, 3, 5), "open d"},  // an unclosed quote runs to the end
        {"d. MMMM yyyy g", At(2024, 3, 5), "5. March 2024 g"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        LocaleSettings s;
        s.shortDatePattern = c.pattern;
        EXPECT_EQ(FormatShortDate(s, c.t), c.text);
    }
}

TEST(FormatShortDate, NamesComeFromTheLocaleAndAMonthOutOfRangeHasNone) {
    LocaleSettings s;
    s.shortDatePattern = "dddd d. MMMM";
    // Month names are indexed by month minus one, so March is 2. Day names start with Sunday at 0,
    // so 2 is Tuesday.
    s.monthNames[2] = "M\xE4rz";
    s.dayNames[2] = "Dienstag";
    EXPECT_EQ(FormatShortDate(s, At(2024, 3, 5)), "Dienstag 5. M\xE4rz");
    // The brackets make the empty names visible. Months 13 and 0 would index 12 and -1, outside
    // the twelve names.
    s.shortDatePattern = "[MMM][MMMM]";
    EXPECT_EQ(FormatShortDate(s, At(2024, 13, 5)), "[][]");
    EXPECT_EQ(FormatShortDate(s, At(2024, 0, 5)), "[][]");
}

// Every minute of the day and a few awkward dates survive formatting and parsing.
TEST(ParseShortDateAndTime, RoundTripTheFormattedTexts) {
    const std::vector<CivilDateTime> dates = {At(2024, 2, 29), At(2000, 1, 1), At(1999, 12, 31),
                                              At(1980, 1, 1), At(2107, 12, 31)};
    for (const LocaleSettings& locale : {GermanPadded(), German(), American()}) {
        SCOPED_TRACE(locale.shortDatePattern);
        for (const CivilDateTime& d : dates) {
            // The formatted years have four digits, so kYear has no influence on the result.
            EXPECT_EQ(ParseShortDate(locale, FormatShortDate(locale, d), kYear), ToDateTimeValue(d));
        }
        for (int m = 0; m < 24 * 60; ++m) {
            const std::string text = FormatShortTime(locale, At(2024, 1, 1, m / 60, m % 60));
            // Most minutes are not exact binary fractions of a day, hence the comparison with
            // tolerance. ASSERT stops at the first bad minute.
            ASSERT_DOUBLE_EQ(Minutes(ParseShortTime(locale, text)), m) << text;
        }
    }
}

// Year 0 can mark a failing text because the valid years run from 1 to 9999.
struct DateCase {
    LocaleSettings locale;
    const char* text;
    int year, month, day;  // 0: not a valid date
};

TEST(ParseShortDate, ReadsNumbersInThePatternsOrder) {
    LocaleSettings iso;
    iso.shortDatePattern = "yyyy-MM-dd";
    iso.dateSeparator = "-";
    LocaleSettings hungarian;
    hungarian.shortDatePattern = "yyyy. MM. dd.";
    hungarian.dateSeparator = ".";
    LocaleSettings blank;
    blank.shortDatePattern = "dd MM yyyy";
    blank.dateSeparator = " ";
    LocaleSettings monthName = German();
    monthName.shortDatePattern = "d. MMMM yyyy";
    // The pattern settles which number is day, month or year, while the count of digits is free:
    // 05 and 5 read alike. Years below 100 get the century of kYear, so 99 is 2099, but 100 is
    // taken as it stands. Blanks around numbers are skipped, yet a blank separator must be
    // present, so "05 032024" fails. 99999999999 does not fit in 32 bits and has to be refused,
    // not wrapped into some valid year.
    const DateCase cases[] = {
        {GermanPadded(), "05.03.2024", 2024, 3, 5},
        {German(), "5.3.2024", 2024, 3, 5},
        {German(), "29.2.2024", 2024, 2, 29},
        {German(), " 5 . 3 . 2024 ", 2024, 3, 5},
        {German(), "5.3.24", 2024, 3, 5},  // the current century
        {German(), "5.3.99", 2099, 3, 5},
        {German(), "5.3.0", 2000, 3, 5},
        {German(), "5.3.100", 100, 3, 5},
        {American(), "3/5/2024", 2024, 3, 5},
        {American(), "12/31/1999", 1999, 12, 31},
        {iso, "2024-03-05", 2024, 3, 5},
        {hungarian, "2024. 03. 05.", 2024, 3, 5},
        {blank, "05 03 2024", 2024, 3, 5},
        {blank, "05  03 2024", 2024, 3, 5},
        {blank, "05 032024", 0, 0, 0},
        {German(), "29.2.2023", 0, 0, 0},
        {German(), "31.4.2024", 0, 0, 0},
        {German(), "0.3.2024", 0, 0, 0},
        {German(), "5.0.2024", 0, 0, 0},
        {German(), "5.13.2024", 0, 0, 0},
        {German(), "5.3.10000", 0, 0, 0},
        {German(), "5.3.99999999999", 0, 0, 0},
        {American(), "13/5/2024", 0, 0, 0},
        {American(), "5.3.2024", 0, 0, 0},  // the other locale's separator
        {German(), "5.3", 0, 0, 0},
        {German(), "5.3.", 0, 0, 0},
        {German(), "5.3.2024.1", 0, 0, 0},
        {German(), "5.3.2024x", 0, 0, 0},
        {German(), "-5.3.2024", 0, 0, 0},
        {German(), "", 0, 0, 0},
        {German(), "???", 0, 0, 0},
        {German(), "05.03.2024 07:", 0, 0, 0},  // a text cut at its bound
        {monthName, "5. March 2024", 0, 0, 0},  // a month name cannot be read back
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.year != 0) {
            EXPECT_EQ(ParseShortDate(c.locale, c.text, kYear), ToDateTimeValue(At(c.year, c.month, c.day)));
            continue;
        }
        // Only ConversionError is caught; any other exception type escapes to the test framework
        // and fails the test.
        try {
            ParseShortDate(c.locale, c.text, kYear);
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(c.text) + "' is not a valid date");
        }
    }
}

// Formatting and parsing are not inverse for such a pattern, so code that formats a date and reads
// it back must be ready for the error.
TEST(ParseShortDate, MonthNamePatternFailsOnItsOwnFormattedText) {
    LocaleSettings s = German();
    s.shortDatePattern = "d. MMMM yyyy";
    const std::string text = FormatShortDate(s, At(2024, 3, 5));
    EXPECT_THROW(ParseShortDate(s, text, kYear), ConversionError);
}

TEST(ParseShortDate, TwoDigitYearsFollowTheCurrentCentury) {
    // The century is taken from the given year, not the nearest match: under 1999, 24 means 1924
    // although 2024 is closer.
    EXPECT_EQ(ParseShortDate(German(), "5.3.24", 1999), ToDateTimeValue(At(1924, 3, 5)));
    EXPECT_EQ(ParseShortDate(German(), "5.3.24", 2100), ToDateTimeValue(At(2124, 3, 5)));
}

// Failure is marked by -1 because 0 minutes is midnight, a valid time.
struct TimeCase {
    LocaleSettings locale;
    const char* text;
    int minutes;  // -1: not a valid time
    int seconds;
};

TEST(ParseShortTime, HoursMinutesSecondsAndMarkers) {
    LocaleSettings dotted = American();
    dotted.timeSeparator = ".";
    dotted.amDesignator = "vorm.";
    dotted.pmDesignator = "nachm.";
    // With a marker the hour must lie in 1 to 12: 12 AM is hour 0, 12 PM stays 12, and 1 PM
    // becomes 13. Without one it is a 24-hour value even in the American locale, so "1:05" is 65
    // minutes and "13:05" is accepted. Markers match in any letter case but only in full, so "P"
    // and "nachm" without its dot fail. Minutes are required and seconds optional.
    const TimeCase cases[] = {
        {German(), "07:09", 7 * 60 + 9, 0},
        {German(), "7:09", 7 * 60 + 9, 0},
        {German(), "23:59", 23 * 60 + 59, 0},
        {German(), "00:00", 0, 0},
        {German(), "07:09:30", 7 * 60 + 9, 30},
        {German(), " 07 : 09 ", 7 * 60 + 9, 0},
        {German(), "7:09 PM", 19 * 60 + 9, 0},  // the plain marker in any locale
        {German(), "7:09 am", 7 * 60 + 9, 0},
        {American(), "12:07 AM", 7, 0},
        {American(), "12:07 PM", 12 * 60 + 7, 0},
        {American(), "1:05 pm", 13 * 60 + 5, 0},
        {American(), "1:05PM", 13 * 60 + 5, 0},
        {American(), "1:05:59 PM", 13 * 60 + 5, 59},
        {American(), "1:05", 65, 0},
        {American(), "13:05", 13 * 60 + 5, 0},
        {dotted, "3.00 nachm.", 15 * 60, 0},
        {dotted, "3.00 NACHM.", 15 * 60, 0},
        {dotted, "3.00 PM", 15 * 60, 0},
        {German(), "24:00", -1, 0},
        {German(), "12:60", -1, 0},
        {German(), "07:09:60", -1, 0},
        {German(), "07", -1, 0},
        {German(), "07:", -1, 0},
        {German(), ":09", -1, 0},
        {German(), "07:09:", -1, 0},
        {German(), "07:09:30:1", -1, 0},
        {German(), "07:09x", -1, 0},
        {German(), "07.09", -1, 0},
        {German(), "", -1, 0},
        {German(), "???", -1, 0},
        {American(), "0:30 AM", -1, 0},
        {American(), "13:00 PM", -1, 0},
        {American(), "1:05 XM", -1, 0},
        {American(), "1:05 P", -1, 0},
        {American(), "1:05 PM PM", -1, 0},
        {American(), "AM", -1, 0},
        {American(), "10:05 A", -1, 0},  // a time cut at its bound
        {dotted, "3.00 nachm", -1, 0},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.minutes >= 0) {
            EXPECT_DOUBLE_EQ(ParseShortTime(c.locale, c.text) * 86400.0, c.minutes * 60.0 + c.seconds);
            continue;
        }
        try {
            ParseShortTime(c.locale, c.text);
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(c.text) + "' is not a valid time");
        }
    }
}

// With no designators, as a 24-hour locale gives them, a marker is still only AM or PM.
TEST(ParseShortTime, EmptyDesignatorsMatchNothing) {
    const LocaleSettings s = German();
    // If an empty designator counted as found at any position, the stray x could pass as a marker.
    EXPECT_THROW(ParseShortTime(s, "07:09 x"), ConversionError);
    // A trailing blank alone is no marker, and the time is read as 429 minutes.
    EXPECT_DOUBLE_EQ(Minutes(ParseShortTime(s, "07:09 ")), 7 * 60 + 9);
}

// Texts made of the pieces that dates and times are built from: each one either parses to a
// value of its kind or raises the conversion error, never anything else.
TEST(ParseShortDateAndTime, ArbitraryTextsParseOrRaiseTheConversionError) {
    // The digits 0 to 5 appear twice and so are drawn more often, which helps form valid days,
    // months and hours. The byte \xE4 is negative where char is signed, so character tests also
    // meet a value outside ASCII.
    const std::string alphabet = "0123456789012345./:  APMapm\xE4";
    uint32_t seed = 12345;
    const auto next = [&seed]() {
        // Unsigned arithmetic wraps by definition, so the fixed seed yields the same texts on each
        // run and a failure can be repeated. The shift drops the low bits, which repeat after
        // short periods in this kind of generator.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    int dates = 0, times = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const size_t length = next() % 14;
        for (size_t k = 0; k < length; ++k) {
            text += alphabet[next() % alphabet.size()];
        }
        for (const LocaleSettings& locale : {German(), American()}) {
            try {
                const DateTimeValue d = ParseShortDate(locale, text, kYear);
                // A date has no time part, so it must equal its own floor, also for the negative
                // days before 30 December 1899.
                EXPECT_EQ(d, std::floor(d)) << text;
                EXPECT_GE(d, ToDateTimeValue(At(1, 1, 1))) << text;
                EXPECT_LE(d, ToDateTimeValue(At(9999, 12, 31))) << text;
                ++dates;
            } catch (const ConversionError& e) {
                EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid date");
            }
            try {
                const DateTimeValue t = ParseShortTime(locale, text);
                EXPECT_GE(t, 0.0) << text;
                // Strictly below 1, since 24:00 is not a time of day.
                EXPECT_LT(t, 1.0) << text;
                ++times;
            } catch (const ConversionError& e) {
                EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid time");
            }
        }
    }
    // The pieces do make valid texts now and then, so both outcomes were exercised.
    EXPECT_GT(dates, 0);
    EXPECT_GT(times, 0);
}

TEST(CompareTextIgnoreCase, OrdersIgnoringCase) {
    EXPECT_EQ(CompareTextIgnoreCase("kernel32.dll", "KERNEL32.DLL"), 0);
    // In plain byte order B (0x42) comes before a (0x61), so this holds only if case is folded
    // before ordering.
    EXPECT_LT(CompareTextIgnoreCase("a.dll", "B.dll"), 0);
    EXPECT_GT(CompareTextIgnoreCase("b.dll", "A.dll"), 0);
    // When one text is the beginning of the other, the shorter one comes first.
    EXPECT_LT(CompareTextIgnoreCase("abc", "abcd"), 0);
    EXPECT_GT(CompareTextIgnoreCase("abcd", "ABC"), 0);
    EXPECT_EQ(CompareTextIgnoreCase("", ""), 0);
}

}  // namespace
}  // namespace talmod
