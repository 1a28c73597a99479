/*
 * Pins down the four-digit hexadecimal fingerprint of a module, from its 16-bit hash up to the
 * finished text. The date and time texts are parsed under a locale, the date becomes a day number
 * and the time a count of seconds, and both are joined behind the two versions and the size before
 * Hash16 runs over the whole. The hash and the two number texts are checked on their own first,
 * then fingerprints are compared with hashes of hand-joined strings such as "1.02.00". A file that
 * was not found contributes versions and size only, while an unreadable date or time raises
 * ConversionError.
 */
#include "inspect/fingerprint.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "base/errors.h"
#include "inspect/test/test_locales.h"
#include "inspect/module_list.h"

namespace talmod {
namespace {

LocaleSettings German() {
    return GermanPaddedLocale();
}

// Leans on the defaults of LocaleSettings, so changing those could make texts such as "7:09 AM"
// unreadable in the tests below.
LocaleSettings American() {
    return LocaleSettings();  // M/d/yyyy, 12-hour clock with AM and PM
}

// Pads to four digits, so 0x06C0 gives "06C0" and not "6C0". Four digits and the terminator take
// five of the eight bytes.
std::string Hex4(uint16_t v) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned>(v));
    return buffer;
}

// A fixed year keeps the tests independent of the clock; it decides the century of two-digit
// years.
constexpr int kYear = 2026;

TEST(Hash16, WorkedValues) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "0000"}, {"a", "9AC0"}, {"abc", "60D7"}, {"1", "06C0"}, {"0", "B401"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(Hex4(Hash16(c.first)), c.second);
    }
}

TEST(Hash16, EndsAtTheFirstNulAndReadsBytesAsUnsigned) {
    // The explicit length keeps the embedded NUL and what follows it in the string. Built from the
    // bare literal, the string would stop at "a" and the comparison would prove nothing.
    EXPECT_EQ(Hash16(std::string("a\0bc", 4)), Hash16("a"));
    EXPECT_EQ(Hash16(std::string("\0a", 2)), 0);
    // High bytes must not be sign-extended into the register.
    EXPECT_NE(Hash16("\xFC"), Hash16("\x7C"));
    EXPECT_NE(Hash16("ab"), Hash16("ba"));
}

// The register stepped bit by bit, as the checksum is defined.
uint16_t Hash16BitByBit(const std::string& text) {
    unsigned h = 0;
    for (const char ch : text) {
        if (ch == '\0') {
            break;
        }
        unsigned c = static_cast<unsigned char>(ch);
        for (int bit = 0; bit < 8; ++bit) {
            // Each step rotates right, mixes the next text bit, lowest first, into bit 15, then
            // lets bit 15 flip bit 13 and bit 13 flip bit 0. The two flips must keep this order,
            // since the second tests the bit the first may just have changed. The first bit of "1"
            // (0x31) takes the register from 0 through 8000 and A000 to A001; after all eight bits
            // it is 06C0.
            h = (h >> 1) | ((h & 1u) << 15);
            h ^= (c & 1u) << 15;
            c >>= 1;
            if (h & 0x8000u) {
                h ^= 0x2000u;
            }
            if (h & 0x2000u) {
                h ^= 0x0001u;
            }
        }
    }
    return static_cast<uint16_t>(h);
}

TEST(Hash16, EveryByteInEveryRegisterStateAsTheBitSteps) {
    // Each byte value after each of many register states: all 255 bytes in a row, then in
    // reverse, then every pair of bytes that follows a few prefixes.
    std::string all;
    // Starts at 1 because a zero byte would end the text.
    for (int c = 1; c < 256; ++c) {
        all += static_cast<char>(c);
    }
    EXPECT_EQ(Hash16(all), Hash16BitByBit(all));
    const std::string reversed(all.rbegin(), all.rend());
    EXPECT_EQ(Hash16(reversed), Hash16BitByBit(reversed));
    for (const char* prefix : {"", "1.0.0.0", "\xFF\xFE"}) {
        for (int c = 1; c < 256; ++c) {
            // The trailing x makes the register left by the tested byte the starting state of
            // eight more steps.
            const std::string text = prefix + std::string(1, static_cast<char>(c)) + "x";
            ASSERT_EQ(Hash16(text), Hash16BitByBit(text)) << c;
        }
    }
}

// The time is cut off toward zero before the subtraction: -1.25 is day -1 and gives -693595, where
// rounding down would give -693596. Blanks fill up to five characters, and longer numbers keep all
// their digits.
TEST(DayNumberText, SerialDayMinus693594RightAligned) {
    const std::pair<DateTimeValue, const char*> cases[] = {
        {0.0, "-693594"},                                     // 30 December 1899
        {0.999, "-693594"},                                   // the time does not count
        {ToDateTimeValue({2024, 3, 5, 7, 9, 0}), "-648238"},  // a file date
        {-1.25, "-693595"},                                   // 29 December 1899, 6:00
        {693594.0, "    0"},
        {693600.75, "    6"},
        {693593.5, "   -1"},
        {693594.0 + 12345, "12345"},
        {693594.0 + 123456, "123456"},
        {693594.0 - 12345678.0, "-12345678"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(DayNumberText(c.first), c.second);
    }
}

// Rounding to milliseconds comes first, then the part below a second is dropped: 3599.9996 becomes
// 3600.000 and gives 3600, while 3599.4 gives 3599. Cutting at once would lose a second whenever a
// stored fraction of a day falls a hair short.
TEST(SecondsText, SecondsOfTheDayRoundedToTheMillisecond) {
    const std::pair<DateTimeValue, const char*> cases[] = {
        {ParseShortTime(German(), "1:00"), "3600"},
        {ParseShortTime(German(), "00:00"), "0"},
        {ParseShortTime(German(), "23:59"), "86340"},
        {ParseShortTime(American(), "12:00 PM"), "43200"},
        {ParseShortTime(German(), "07:09:30"), "25770"},
        {3600.0004 / 86400.0, "3600"},
        {3599.9996 / 86400.0, "3600"},  // rounds up to the next second's millisecond
        {3599.4 / 86400.0, "3599"},     // a whole millisecond short stays in the second before
        {45356.5, "43200"},             // a date-time value: only its time counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        EXPECT_EQ(SecondsText(c.first), c.second);
    }
}

TEST(ModuleFingerprint, MissingFileCoversVersionsAndSizeOnly) {
    // B401 is the hash of "0": with both versions empty, the size is the only text left.
    EXPECT_EQ(ModuleFingerprint("", "", "0", kNotFound, kNotFound, German(), kYear), "B401");
    EXPECT_EQ(ModuleFingerprint("1.0", "2.0", "0", kNotFound, kNotFound, German(), kYear),
              Hex4(Hash16("1.02.00")));
    // Either marker alone leaves the date and the time out as well, and nothing is parsed.
    EXPECT_EQ(ModuleFingerprint("", "", "0", kNotFound, "07:09", German(), kYear), "B401");
    EXPECT_EQ(ModuleFingerprint("", "", "0", "05.03.2024", kNotFound, German(), kYear), "B401");
    EXPECT_EQ(ModuleFingerprint("", "", "0", kNotFound, "garbage", German(), kYear), "B401");
}

TEST(ModuleFingerprint, NoVersionDataCoversSizeDayAndSeconds) {
    // 5 March 2024 is day 45356; 7:09 is 25740 seconds.
    const std::string expected = Hex4(Hash16("1234-64823825740"));
    EXPECT_EQ(ModuleFingerprint("", "", "1234", "05.03.2024", "07:09", German(), kYear), expected);
    EXPECT_EQ(ModuleFingerprint("", "", "1234", "3/5/2024", "7:09 AM", American(), kYear), expected);
    // The pieces are joined without separators, so "1.2" and "3.4" run together as "1.23.4" in the
    // hashed text.
    EXPECT_EQ(ModuleFingerprint("1.2", "3.4", "1234", "05.03.2024", "07:09", German(), kYear),
              Hex4(Hash16("1.23.41234-64823825740")));
}

TEST(ModuleFingerprint, IdenticalInputsGiveIdenticalFingerprints) {
    const std::string a =
        ModuleFingerprint("10.0.1", "10.0", "65536", "31.12.2023", "23:59", German(), kYear);
    const std::string b =
        ModuleFingerprint("10.0.1", "10.0", "65536", "31.12.2023", "23:59", German(), kYear);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.size(), 4u);
    EXPECT_EQ(a.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // Any one input changed changes it.
    EXPECT_NE(a, ModuleFingerprint("10.0.2", "10.0", "65536", "31.12.2023", "23:59", German(), kYear));
    EXPECT_NE(a, ModuleFingerprint("10.0.1", "10.1", "65536", "31.12.2023", "23:59", German(), kYear));
    EXPECT_NE(a, ModuleFingerprint("10.0.1", "10.0", "65537", "31.12.2023", "23:59", German(), kYear));
    EXPECT_NE(a, ModuleFingerprint("10.0.1", "10.0", "65536", "30.12.2023", "23:59", German(), kYear));
}

TEST(ModuleFingerprint, TwoDigitYearsDependOnTheCurrentCentury) {
    LocaleSettings s = German();
    s.shortDatePattern = "dd.MM.yy";
    EXPECT_EQ(ModuleFingerprint("", "", "1", "05.03.24", "07:09", s, 2026),
              ModuleFingerprint("", "", "1", "05.03.2024", "07:09", German(), kYear));
    // 24 is read as 2024 under 2026 but as 1924 under 1999, which changes the day number.
    EXPECT_NE(ModuleFingerprint("", "", "1", "05.03.24", "07:09", s, 2026),
              ModuleFingerprint("", "", "1", "05.03.24", "07:09", s, 1999));
}

// A step of one minute changes the fingerprint unless the seconds text grows by a digit, which
// it does exactly at the four steps below.
TEST(ModuleFingerprint, OneMinuteLaterChangesItWhereTheSecondsKeepTheirDigits) {
    // At these minutes the seconds go from 0 to 60, 60 to 120, 960 to 1020 and 9960 to 10020,
    // gaining a digit each time. The last value of the day, 86340, still has five.
    const std::set<int> lengthChanges = {0, 1, 16, 166};  // 0:00, 0:01, 0:16, 2:46 to the next minute
    const LocaleSettings locales[] = {German(), American()};
    const char* dates[] = {"05.03.2024", "3/5/2024"};
    for (int l = 0; l < 2; ++l) {
        const LocaleSettings& locale = locales[l];
        std::set<int> seen;
        // Ends with the pair 23:58 and 23:59, since minute 1440 would be 24:00, which does not
        // parse.
        for (int m = 0; m + 1 < 24 * 60; ++m) {
            const std::string now = FormatShortTime(locale, {2024, 3, 5, m / 60, m % 60, 0});
            const std::string next = FormatShortTime(locale, {2024, 3, 5, (m + 1) / 60, (m + 1) % 60, 0});
            if (SecondsText(ParseShortTime(locale, now)).size() !=
                SecondsText(ParseShortTime(locale, next)).size()) {
                seen.insert(m);
                continue;
            }
            ASSERT_NE(ModuleFingerprint("5.1", "5.1", "4096", dates[l], now, locale, kYear),
                      ModuleFingerprint("5.1", "5.1", "4096", dates[l], next, locale, kYear))
                << now << " -> " << next;
        }
        // Comparing the whole set proves that these four minutes were skipped and no others.
        EXPECT_EQ(seen, lengthChanges);
    }
}

// Each row spoils one of the two texts and keeps the other readable, so the message tells which
// conversion failed. It quotes the text as passed in.
TEST(ModuleFingerprint, UnreadableDateOrTimeRaisesTheConversionError) {
    LocaleSettings named = German();
    named.shortDatePattern = "d. MMMM yyyy";
    const struct {
        LocaleSettings locale;
        const char* date;
        const char* time;
        const char* message;
    } cases[] = {
        {named, "5. March 2024", "07:09", "'5. March 2024' is not a valid date"},
        {German(), "3/5/2024", "07:09", "'3/5/2024' is not a valid date"},
        {German(), "05.03.2024", "7:09 AMX", "'7:09 AMX' is not a valid time"},
        {American(), "3/5/2024", "10:05 P", "'10:05 P' is not a valid time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            ModuleFingerprint("1", "1", "1", c.date, c.time, c.locale, kYear);
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

}  // namespace
}  // namespace talmod
