#include <windows.h>

#include <climits>

#include "inspect/locale_format.h"

namespace talmod {

namespace {

// The value as the locale gives it, or fallback when the locale has none.
std::string LocaleText(LCTYPE type, const std::string& fallback) {
    char buffer[256];
    const int n = GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, static_cast<int>(sizeof buffer));
    if (n <= 0) {
        return fallback;
    }
    return std::string(buffer, static_cast<size_t>(n - 1));  // n counts the closing NUL
}

template <size_t N>
void ReadNames(std::array<std::string, N>& names, const LCTYPE (&types)[N]) {
    for (size_t i = 0; i < N; ++i) {
        names[i] = LocaleText(types[i], names[i]);
    }
}

}  // namespace

LocaleSettings CurrentLocaleSettings() {
    LocaleSettings s;
    s.shortDatePattern = LocaleText(LOCALE_SSHORTDATE, s.shortDatePattern);
    s.dateSeparator = LocaleText(LOCALE_SDATE, s.dateSeparator);
    s.timeSeparator = LocaleText(LOCALE_STIME, s.timeSeparator);
    s.leadingZeroHours = LocaleText(LOCALE_ITLZERO, s.leadingZeroHours ? "1" : "0") == "1";
    s.twelveHourClock = LocaleText(LOCALE_ITIME, s.twelveHourClock ? "0" : "1") == "0";
    // A 24-hour locale may have no designators at all; empty is what it gives then.
    s.amDesignator = LocaleText(LOCALE_S1159, "");
    s.pmDesignator = LocaleText(LOCALE_S2359, "");

    static const LCTYPE kMonths[12] = {LOCALE_SMONTHNAME1,  LOCALE_SMONTHNAME2,  LOCALE_SMONTHNAME3,
                                       LOCALE_SMONTHNAME4,  LOCALE_SMONTHNAME5,  LOCALE_SMONTHNAME6,
                                       LOCALE_SMONTHNAME7,  LOCALE_SMONTHNAME8,  LOCALE_SMONTHNAME9,
                                       LOCALE_SMONTHNAME10, LOCALE_SMONTHNAME11, LOCALE_SMONTHNAME12};
    static const LCTYPE kShortMonths[12] = {
        LOCALE_SABBREVMONTHNAME1,  LOCALE_SABBREVMONTHNAME2,  LOCALE_SABBREVMONTHNAME3,
        LOCALE_SABBREVMONTHNAME4,  LOCALE_SABBREVMONTHNAME5,  LOCALE_SABBREVMONTHNAME6,
        LOCALE_SABBREVMONTHNAME7,  LOCALE_SABBREVMONTHNAME8,  LOCALE_SABBREVMONTHNAME9,
        LOCALE_SABBREVMONTHNAME10, LOCALE_SABBREVMONTHNAME11, LOCALE_SABBREVMONTHNAME12};
    // Windows numbers its days from Monday (SDAYNAME1); the list here starts on Sunday.
    static const LCTYPE kDays[7] = {LOCALE_SDAYNAME7, LOCALE_SDAYNAME1, LOCALE_SDAYNAME2, LOCALE_SDAYNAME3,
                                    LOCALE_SDAYNAME4, LOCALE_SDAYNAME5, LOCALE_SDAYNAME6};
    static const LCTYPE kShortDays[7] = {
        LOCALE_SABBREVDAYNAME7, LOCALE_SABBREVDAYNAME1, LOCALE_SABBREVDAYNAME2, LOCALE_SABBREVDAYNAME3,
        LOCALE_SABBREVDAYNAME4, LOCALE_SABBREVDAYNAME5, LOCALE_SABBREVDAYNAME6};
    ReadNames(s.monthNames, kMonths);
    ReadNames(s.abbreviatedMonthNames, kShortMonths);
    ReadNames(s.dayNames, kDays);
    ReadNames(s.abbreviatedDayNames, kShortDays);
    return s;
}

int CurrentYear() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now.wYear;
}

int CompareTextIgnoreCase(const std::string& a, const std::string& b) {
    if (a.size() <= INT_MAX && b.size() <= INT_MAX) {
        const int r = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(),
                                     static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()));
        if (r != 0 && r != CSTR_EQUAL) {
            return r - CSTR_EQUAL;
        }
    }
    // The locale calls "stra\xDFe.dll" and "strasse.dll", or a name with a soft hyphen and one
    // without, equal, and the sorted module list would keep only one of two different files.
    // Only names that differ in letter case alone are equal here; the others are ordered by
    // their upper-case bytes, which keeps the order a total one.
    std::string x = a;
    std::string y = b;
    if (!x.empty() && x.size() <= MAXDWORD) {
        CharUpperBuffA(&x[0], static_cast<DWORD>(x.size()));
    }
    if (!y.empty() && y.size() <= MAXDWORD) {
        CharUpperBuffA(&y[0], static_cast<DWORD>(y.size()));
    }
    const int r = x.compare(y);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool TextSortKey(const std::string& text, std::string& key) {
    // Only printable ASCII: the locale ignores some other characters (controls, the soft
    // hyphen) when it compares, and their keys then differ where the comparison finds no
    // difference.
    if (text.size() > 255) {
        return false;
    }
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7E) {
            return false;
        }
    }
    char buffer[2048];
    const int n = LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, text.data(),
                               static_cast<int>(text.size()), buffer, static_cast<int>(sizeof buffer));
    if (n <= 0) {
        return false;
    }
    key.assign(buffer, static_cast<size_t>(n));
    return true;
}

}  // namespace talmod
