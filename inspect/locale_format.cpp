#include "inspect/locale_format.h"

#include <cstdint>
#include <cstdio>

#include "base/errors.h"

#ifndef _WIN32
#include <ctime>
#endif

namespace talmod {

namespace {

constexpr int64_t kUnixEpochSerial = 25569;  // 1 January 1970 counted from 30 December 1899
constexpr double kSecondsPerDay = 86400.0;

// Days since 1 January 1970 in the proleptic Gregorian calendar, for any year.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    const int64_t dayOfYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

int64_t SerialDay(const CivilDateTime& t) {
    return DaysFromCivil(t.year, t.month, t.day) + kUnixEpochSerial;
}

bool IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

std::string Number(int64_t value, int minDigits) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*lld", minDigits, static_cast<long long>(value));
    return buffer;
}

// Names are looked up by a value that came from outside; one out of range yields no text
// rather than a read past the table.
template <size_t N>
const std::string& NameAt(const std::array<std::string, N>& names, int64_t index) {
    static const std::string kNone;
    return index >= 0 && index < static_cast<int64_t>(N) ? names[static_cast<size_t>(index)] : kNone;
}

size_t RunLength(const std::string& s, size_t i) {
    size_t n = 1;
    while (i + n < s.size() && s[i + n] == s[i]) {
        ++n;
    }
    return n;
}

// Calls onField(letter, count) for each d, M or y run of a date pattern and onLiteral(text) for
// everything else; quoted text is literal, and '' stands for one quote.
template <typename Field, typename Literal>
void WalkDatePattern(const std::string& pattern, Field onField, Literal onLiteral) {
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '\'') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                onLiteral(std::string(1, '\''));
                i += 2;
                continue;
            }
            ++i;
            std::string literal;
            while (i < pattern.size()) {
                if (pattern[i] == '\'') {
                    if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                        literal += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += pattern[i++];
            }
            onLiteral(literal);
        } else if (c == 'd' || c == 'M' || c == 'y') {
            const size_t n = RunLength(pattern, i);
            onField(c, n);
            i += n;
        } else {
            onLiteral(std::string(1, c));
            ++i;
        }
    }
}

// A cursor over a text being parsed: blanks between the parts are allowed, nothing else.
class Scanner {
  public:
    explicit Scanner(const std::string& text) : text_(text) {}

    void SkipBlanks() {
        while (pos_ < text_.size() && text_[pos_] == ' ') {
            ++pos_;
        }
    }
    bool Number(int& value) {
        SkipBlanks();
        size_t digits = 0;
        int64_t v = 0;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            // More digits than any date or time part has: refuse rather than overflow.
            if (++digits > 9) {
                return false;
            }
            v = v * 10 + (text_[pos_] - '0');
            ++pos_;
        }
        value = static_cast<int>(v);
        return digits > 0;
    }
    // An empty separator cannot be told apart from nothing, so it never matches. A separator
    // that is itself a blank is tried before the blanks are skipped.
    bool Literal(const std::string& s) {
        if (s.empty()) {
            return false;
        }
        if (text_.compare(pos_, s.size(), s) != 0) {
            SkipBlanks();
            if (text_.compare(pos_, s.size(), s) != 0) {
                return false;
            }
        }
        pos_ += s.size();
        return true;
    }
    std::string RestTrimmed() {
        SkipBlanks();
        std::string rest = text_.substr(pos_);
        while (!rest.empty() && rest.back() == ' ') {
            rest.pop_back();
        }
        return rest;
    }
    bool AtEnd() {
        SkipBlanks();
        return pos_ == text_.size();
    }

  private:
    const std::string& text_;
    size_t pos_ = 0;
};

bool IsAscii(const std::string& s) {
    for (const char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

bool SameMarker(const std::string& text, const std::string& marker) {
    if (marker.empty()) {
        return false;
    }
    // The comparison calls two texts the same only when their upper-case bytes are equal, so
    // texts of different lengths never are, and for ASCII texts that is the whole answer.
    if (text.size() != marker.size()) {
        return false;
    }
    if (IsAscii(text) && IsAscii(marker)) {
        return CompareAsciiIgnoreCase(text, marker) == 0;
    }
    return CompareTextIgnoreCase(text, marker) == 0;
}

}  // namespace

DateTimeValue ToDateTimeValue(const CivilDateTime& t) {
    const double day = static_cast<double>(SerialDay(t));
    const double time = (t.hour * 3600.0 + t.minute * 60.0 + t.second) / kSecondsPerDay;
    // Before day 0 the fraction still counts forward from midnight, so the value's integer
    // part stays the day: -1.25 is 29 December 1899, 6:00.
    return day < 0 ? day - time : day + time;
}

std::string FormatShortTime(const LocaleSettings& locale, const CivilDateTime& t) {
    int hour = t.hour;
    if (locale.twelveHourClock) {
        hour = ((t.hour % 12) + 12) % 12;
        if (hour == 0) {
            hour = 12;
        }
    }
    std::string text =
        Number(hour, locale.leadingZeroHours ? 2 : 1) + locale.timeSeparator + Number(t.minute, 2);
    if (locale.twelveHourClock) {
        const int hourOfDay = ((t.hour % 24) + 24) % 24;
        text += ' ';
        text += hourOfDay < 12 ? locale.amDesignator : locale.pmDesignator;
    }
    return text;
}

std::string FormatShortDate(const LocaleSettings& locale, const CivilDateTime& t) {
    std::string text;
    const int64_t serial = SerialDay(t);
    const int64_t dayOfWeek = ((serial % 7) + 7 + 6) % 7;  // day 0 was a Saturday; 0 is Sunday
    WalkDatePattern(
        locale.shortDatePattern,
        [&](char letter, size_t n) {
            switch (letter) {
                case 'd':
                    if (n <= 2) {
                        text += Number(t.day, static_cast<int>(n));
                    } else {
                        text += NameAt(n == 3 ? locale.abbreviatedDayNames : locale.dayNames, dayOfWeek);
                    }
                    break;
                case 'M':
                    if (n <= 2) {
                        text += Number(t.month, static_cast<int>(n));
                    } else {
                        text +=
                            NameAt(n == 3 ? locale.abbreviatedMonthNames : locale.monthNames, t.month - 1);
                    }
                    break;
                default: {  // 'y'
                    const int64_t year = t.year;
                    const int64_t yearOfCentury = (year < 0 ? -year : year) % 100;
                    if (n == 1) {
                        text += Number(yearOfCentury, 1);
                    } else if (n == 2) {
                        text += Number(yearOfCentury, 2);
                    } else {
                        text += Number(year, 4);
                    }
                    break;
                }
            }
        },
        [&](const std::string& literal) { text += literal; });
    return text;
}

DateTimeValue ParseShortDate(const LocaleSettings& locale, const std::string& text, int currentYear) {
    const auto invalid = [&text]() {
        return ConversionError(FormatMessageWith("'%s' is not a valid date", text));
    };

    // The order of day, month and year is the order of their first appearance in the pattern;
    // a part the pattern does not show keeps its place in day-month-year order after the others.
    std::string order;
    WalkDatePattern(
        locale.shortDatePattern,
        [&](char letter, size_t) {
            if (order.find(letter) == std::string::npos) {
                order += letter;
            }
        },
        [](const std::string&) {});
    for (char letter : {'d', 'M', 'y'}) {
        if (order.find(letter) == std::string::npos) {
            order += letter;
        }
    }

    Scanner scan(text);
    int parts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (!scan.Number(parts[i])) {
            throw invalid();
        }
        if (i < 2 && !scan.Literal(locale.dateSeparator)) {
            throw invalid();
        }
    }
    // Patterns such as "yyyy. MM. dd." end in a separator.
    scan.Literal(locale.dateSeparator);
    if (!scan.AtEnd()) {
        throw invalid();
    }

    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        switch (order[static_cast<size_t>(i)]) {
            case 'd':
                day = parts[i];
                break;
            case 'M':
                month = parts[i];
                break;
            default:
                year = parts[i];
                break;
        }
    }
    if (year < 100) {
        year += currentYear / 100 * 100;
    }
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
        throw invalid();
    }
    CivilDateTime date;
    date.year = year;
    date.month = month;
    date.day = day;
    return ToDateTimeValue(date);
}

DateTimeValue ParseShortTime(const LocaleSettings& locale, const std::string& text) {
    const auto invalid = [&text]() {
        return ConversionError(FormatMessageWith("'%s' is not a valid time", text));
    };

    Scanner scan(text);
    int hour = 0, minute = 0, second = 0;
    if (!scan.Number(hour) || !scan.Literal(locale.timeSeparator) || !scan.Number(minute)) {
        throw invalid();
    }
    if (scan.Literal(locale.timeSeparator) && !scan.Number(second)) {
        throw invalid();
    }
    // Whatever follows must be a whole marker; comparing the whole rest keeps a designator that
    // begins like another one from matching half of it.
    const std::string marker = scan.RestTrimmed();
    int baseHour = -1;
    if (!marker.empty()) {
        if (SameMarker(marker, locale.amDesignator) || SameMarker(marker, "AM")) {
            baseHour = 0;
        } else if (SameMarker(marker, locale.pmDesignator) || SameMarker(marker, "PM")) {
            baseHour = 12;
        } else {
            throw invalid();
        }
    }
    if (baseHour >= 0) {
        if (hour < 1 || hour > 12) {
            throw invalid();
        }
        hour = hour % 12 + baseHour;
    }
    if (hour > 23 || minute > 59 || second > 59) {
        throw invalid();
    }
    return (hour * 3600.0 + minute * 60.0 + second) / kSecondsPerDay;
}

char FoldAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

int CompareAsciiIgnoreCase(const std::string& a, const std::string& b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(FoldAscii(a[i]));
        const unsigned char y = static_cast<unsigned char>(FoldAscii(b[i]));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

#ifndef _WIN32

int CompareTextIgnoreCase(const std::string& a, const std::string& b) {
    return CompareAsciiIgnoreCase(a, b);
}

bool TextSortKey(const std::string& text, std::string& key) {
    // The comparison above orders the folded bytes.
    key.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        key[i] = FoldAscii(text[i]);
    }
    return true;
}

LocaleSettings CurrentLocaleSettings() {
    return LocaleSettings();
}

int CurrentYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

#endif

}  // namespace talmod
