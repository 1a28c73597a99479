// The user's locale as Windows reports it, and the formats built from it. Wine takes the user
// locale from LANG; the extra registrations in inspect/locale.cmake run this program under a
// German and an American LANG and name the expected one in TALMOD_EXPECT_LOCALE.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "inspect/locale_format.h"
#include "inspect/module_list.h"

namespace talmod {
namespace {

std::string Expected() {
    const char* e = std::getenv("TALMOD_EXPECT_LOCALE");
    return e ? e : "";
}

CivilDateTime At(int y, int mo, int d, int h, int mi) {
    CivilDateTime t;
    t.year = y;
    t.month = mo;
    t.day = d;
    t.hour = h;
    t.minute = mi;
    return t;
}

SYSTEMTIME ToSystemTime(const CivilDateTime& t) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(t.year);
    st.wMonth = static_cast<WORD>(t.month);
    st.wDay = static_cast<WORD>(t.day);
    st.wHour = static_cast<WORD>(t.hour);
    st.wMinute = static_cast<WORD>(t.minute);
    return st;
}

const std::vector<CivilDateTime>& Samples() {
    static const std::vector<CivilDateTime> samples = {
        At(2024, 3, 5, 7, 9),     At(2024, 3, 5, 0, 0),    At(1999, 12, 31, 23, 59), At(2024, 2, 29, 12, 0),
        At(2010, 11, 25, 12, 30), At(2010, 11, 25, 13, 5), At(1980, 1, 1, 0, 1),
    };
    return samples;
}

TEST(LocaleSettings, ReadAsTheLocaleGivesThem) {
    const LocaleSettings s = CurrentLocaleSettings();
    const std::string expected = Expected();
    if (expected == "de") {
        EXPECT_EQ(s.shortDatePattern, "d.M.yyyy");
        EXPECT_EQ(s.dateSeparator, ".");
        EXPECT_EQ(s.timeSeparator, ":");
        EXPECT_TRUE(s.leadingZeroHours);
        EXPECT_FALSE(s.twelveHourClock);
        EXPECT_EQ(s.monthNames[2], "M\xE4rz");
        EXPECT_EQ(s.dayNames[0], "Sonntag");
    } else if (expected == "en") {
        EXPECT_EQ(s.shortDatePattern, "M/d/yyyy");
        EXPECT_EQ(s.dateSeparator, "/");
        EXPECT_EQ(s.timeSeparator, ":");
        EXPECT_FALSE(s.leadingZeroHours);
        EXPECT_TRUE(s.twelveHourClock);
        EXPECT_EQ(s.amDesignator, "AM");
        EXPECT_EQ(s.pmDesignator, "PM");
        EXPECT_EQ(s.monthNames[2], "March");
        EXPECT_EQ(s.dayNames[0], "Sunday");
    } else {
        // Under whatever locale the run has, the settings are at least usable ones.
        EXPECT_FALSE(s.shortDatePattern.empty());
        EXPECT_FALSE(s.timeSeparator.empty());
        EXPECT_FALSE(s.monthNames[11].empty());
    }
}

// Our short date is the system's own; our short time is the system's time without seconds.
TEST(LocaleSettings, FormatsMatchTheSystemsOwn) {
    const LocaleSettings s = CurrentLocaleSettings();
    for (const CivilDateTime& t : Samples()) {
        const SYSTEMTIME st = ToSystemTime(t);
        char date[128];
        ASSERT_GT(GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, sizeof date), 0);
        EXPECT_EQ(FormatShortDate(s, t), date);
        if (!Expected().empty()) {
            char time[128];
            ASSERT_GT(GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &st, nullptr, time, sizeof time),
                      0);
            EXPECT_EQ(FormatShortTime(s, t), time);
        }
    }
}

TEST(LocaleSettings, FormattedTextsParseBack) {
    const LocaleSettings s = CurrentLocaleSettings();
    const int year = CurrentYear();
    for (const CivilDateTime& t : Samples()) {
        const std::string date = FormatShortDate(s, t);
        const std::string time = FormatShortTime(s, t);
        SCOPED_TRACE(date + " " + time);
        EXPECT_EQ(ParseShortDate(s, date, year), ToDateTimeValue(At(t.year, t.month, t.day, 0, 0)));
        EXPECT_DOUBLE_EQ(ParseShortTime(s, time) * 1440.0, t.hour * 60.0 + t.minute);
    }
}

TEST(LocaleSettings, CurrentYearIsTodays) {
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    ASSERT_NE(local, nullptr);
    // Only a run across midnight of New Year's Eve could see two different years.
    EXPECT_NEAR(CurrentYear(), local->tm_year + 1900, 1);
}

TEST(CompareTextIgnoreCase, FoldsTheCodePagesLettersToo) {
    EXPECT_EQ(CompareTextIgnoreCase("kernel32.dll", "KERNEL32.DLL"), 0);
    EXPECT_EQ(CompareTextIgnoreCase("\xE4nderung.dll", "\xC4NDERUNG.DLL"), 0);
    EXPECT_LT(CompareTextIgnoreCase("a.dll", "B.dll"), 0);
    EXPECT_GT(CompareTextIgnoreCase("b.dll", "A.dll"), 0);
    EXPECT_LT(CompareTextIgnoreCase("abc", "abcd"), 0);
}

// The locale's comparison finds these equal; they name different files all the same.
TEST(CompareTextIgnoreCase, NamesEqualOnlyToTheLocaleStayApart) {
    const std::pair<std::string, std::string> cases[] = {
        {"stra\xDF"
         "e.dll",
         "strasse.dll"},
        {"\xE6.dll", "ae.dll"},
        {"a\xAD"
         "b.dll",
         "ab.dll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        const int r = CompareTextIgnoreCase(c.first, c.second);
        EXPECT_NE(r, 0);
        EXPECT_EQ(CompareTextIgnoreCase(c.second, c.first), -r);
        ModuleList list;
        list.SetSorted();
        list.Add(c.first, nullptr);
        list.Add(c.second, nullptr);
        EXPECT_EQ(list.Count(), 2u);
    }
}

TEST(ModuleList, SortedModeMergesNamesThatDifferInCaseOnly) {
    ModuleList list;
    auto rec = [](const char* name) {
        auto r = std::make_unique<ModuleRecord>();
        r->ModuleName = name;
        return r;
    };
    list.Add("\xE4nderung.dll", rec("\xE4nderung.dll"));
    list.Add("USER32.dll", rec("USER32.dll"));
    list.Add("advapi32.dll", rec("advapi32.dll"));
    list.SetSorted();
    list.Add("\xC4NDERUNG.DLL", rec("\xC4NDERUNG.DLL"));
    list.Add("user32.DLL", rec("user32.DLL"));
    ASSERT_EQ(list.Count(), 3u);
    // The locale's order puts the umlaut beside its plain letter, ahead of U.
    EXPECT_EQ(list.Key(0), "advapi32.dll");
    EXPECT_EQ(list.Key(1), "\xE4nderung.dll");
    EXPECT_EQ(list.Key(2), "USER32.dll");
    EXPECT_EQ(list.Record(1).ModuleName, "\xC4NDERUNG.DLL");
    EXPECT_EQ(list.Record(2).ModuleName, "user32.DLL");
}


// Names as they come: DLL names with digits, hyphens, apostrophes, underscores, blanks, 8.3
// forms, letter case, and some the locale treats specially; then random printable ones.
std::vector<std::string> SortCorpus() {
    std::vector<std::string> names = {
        "kernel32.dll", "KERNEL32.DLL", "Kernel32.dll", "co-op.dll", "coop.dll", "co-op", "coop",
        "a'b.dll", "ab.dll", "a-b.dll", "a_b.dll", "a b.dll", "a.b.dll", "mod10.dll", "mod9.dll",
        "mod09.dll", "MSVCR~1.DLL", "msvcr100.dll", "api-ms-win-core-file-l1-1-0.dll",
        "api-ms-win-core-file-l1-2-0.dll", "$x.dll", "~x.dll", "x~.dll", "-", "--", "'", "", " ",
        "Z", "z", "_", "stra\xDF" "e.dll", "strasse.dll", "\xE4nderung.dll", "\xC4NDERUNG.DLL",
        "aenderung.dll", "a\xAD" "b.dll", "\x01x.dll"};
    std::mt19937 random(20261222);
    const auto addRandom = [&](const std::string& letters, int count, int maxLength) {
        for (int i = 0; i < count; ++i) {
            std::string name;
            const int length = static_cast<int>(random() % static_cast<unsigned>(maxLength + 1));
            for (int j = 0; j < length; ++j) {
                name += letters[random() % letters.size()];
            }
            names.push_back(name);
        }
    };
    addRandom("aAbBcCmMzZ019-_.'~$ !#()+,;=@[]^`{}", 400, 8);
    // Short ones with the bytes the locale ignores or treats apart.
    addRandom("aA-'\x01\x7F\x81\x9F\xAD\xDF\xE4\xC4", 200, 3);
    return names;
}

int Sign(int v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

TEST(TextSortKey, WhereTwoKeysDifferTheyOrderAsTheComparison) {
    const std::vector<std::string> names = SortCorpus();
    std::vector<std::string> keys(names.size());
    std::vector<bool> has(names.size());
    size_t withKey = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        has[i] = TextSortKey(names[i], keys[i]);
        withKey += has[i] ? 1 : 0;
    }
    // Most names are printable ASCII, and every one of them has one.
    EXPECT_GT(withKey, names.size() / 2);
    int disagreements = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        for (size_t j = 0; j < names.size(); ++j) {
            if (!has[i] || !has[j] || keys[i] == keys[j]) {
                continue;
            }
            const int byKey = Sign(keys[i].compare(keys[j]));
            const int full = Sign(CompareTextIgnoreCase(names[i], names[j]));
            if (byKey != full && ++disagreements <= 5) {
                ADD_FAILURE() << "'" << names[i] << "' against '" << names[j] << "': keys " << byKey
                              << ", comparison " << full;
            }
        }
    }
    EXPECT_EQ(disagreements, 0);
}

TEST(ModuleList, SortsAsTheComparisonAloneWould) {
    const std::vector<std::string> names = SortCorpus();
    // The default list sorts by sort keys; one given the same comparison compares each time.
    ModuleList byKeys;
    ModuleList byComparison(&CompareTextIgnoreCase);
    for (size_t i = 0; i < names.size(); ++i) {
        for (ModuleList* list : {&byKeys, &byComparison}) {
            auto r = std::make_unique<ModuleRecord>();
            r->ModuleName = names[i];
            // Some names twice from one folder (one module), some from two folders.
            r->Path = (i % 3 == 0 ? "C:\\b\\" : "C:\\a\\") + names[i];
            list->Add(names[i], std::move(r));
        }
    }
    byKeys.SetSorted();
    byComparison.SetSorted();
    ASSERT_EQ(byKeys.Count(), byComparison.Count());
    for (size_t i = 0; i < byKeys.Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(byKeys.Key(i), byComparison.Key(i));
        EXPECT_EQ(byKeys.Record(i).Path, byComparison.Record(i).Path);
    }
}

}  // namespace
}  // namespace talmod
