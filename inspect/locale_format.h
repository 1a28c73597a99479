#pragma once

#include <array>
#include <string>

namespace talmod {

// The locale's settings that the date and time texts of the module list are built from.
struct LocaleSettings {
    std::string shortDatePattern = "M/d/yyyy";  // as the locale gives it (LOCALE_SSHORTDATE)
    std::string dateSeparator = "/";            // LOCALE_SDATE
    std::string timeSeparator = ":";            // LOCALE_STIME
    bool leadingZeroHours = false;              // LOCALE_ITLZERO
    bool twelveHourClock = true;                // LOCALE_ITIME is 0
    std::string amDesignator = "AM";            // LOCALE_S1159
    std::string pmDesignator = "PM";            // LOCALE_S2359
    // Names for MMMM, MMM, dddd and ddd of the short date pattern; days from Sunday.
    std::array<std::string, 12> monthNames = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
    std::array<std::string, 12> abbreviatedMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 7> dayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    std::array<std::string, 7> abbreviatedDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
};

// A calendar date and wall-clock time (local time), as a file search reports it.
struct CivilDateTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Days since 30 December 1899 (day 0); the fraction is the time of day.
using DateTimeValue = double;

DateTimeValue ToDateTimeValue(const CivilDateTime& t);

// The short time format: hour ("h", or "hh" with a leading zero), the time separator and
// two-digit minutes, then for a 12-hour clock a blank and the AM or PM designator. No seconds.
std::string FormatShortTime(const LocaleSettings& locale, const CivilDateTime& t);

// The date in the locale's short date pattern, taken as the locale gives it.
std::string FormatShortDate(const LocaleSettings& locale, const CivilDateTime& t);

// Parses a date: numbers separated by the date separator, in the day/month/year order of the
// short date pattern; a year below 100 is placed in the current century. The whole text must
// be read, else ConversionError "'<text>' is not a valid date".
DateTimeValue ParseShortDate(const LocaleSettings& locale, const std::string& text, int currentYear);

// Parses a time: hour, minutes and optional seconds separated by the time separator, optionally
// followed by the locale's or the plain AM/PM marker (ignoring case). The whole text must be
// read, else ConversionError "'<text>' is not a valid time". Returns the fraction of a day.
DateTimeValue ParseShortTime(const LocaleSettings& locale, const std::string& text);

// Letters a-z as A-Z, every other byte as it is: how the file system folds a path's ASCII.
char FoldAscii(char c);

// Orders by the bytes with FoldAscii applied, read as unsigned; a text comes before a longer one
// it begins. -1, 0 or 1.
int CompareAsciiIgnoreCase(const std::string& a, const std::string& b);

// The locale's text comparison ignoring case (<0, 0, >0). Natively an ASCII-folding stand-in.
int CompareTextIgnoreCase(const std::string& a, const std::string& b);

// A sort key for the names CompareTextIgnoreCase orders: where the keys of two texts differ,
// their byte order is the comparison's order, so a sort can compare keys instead of calling the
// locale each time. Equal keys say nothing, and a text without a key (false) has to be compared
// in full.
bool TextSortKey(const std::string& text, std::string& key);

// The user's locale as Windows reports it; natively the defaults above. Implemented per platform.
LocaleSettings CurrentLocaleSettings();
int CurrentYear();

}  // namespace talmod
