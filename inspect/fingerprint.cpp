#include "inspect/fingerprint.h"

#include <cmath>
#include <cstdio>

#include "inspect/module_list.h"

namespace talmod {

uint16_t Hash16(const std::string& text) {
    unsigned h = 0;
    for (const char ch : text) {
        if (ch == '\0') {
            break;
        }
        unsigned c = static_cast<unsigned char>(ch);
        for (int bit = 0; bit < 8; ++bit) {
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

std::string DayNumberText(DateTimeValue d) {
    // Formatted as a floating value so that no date value, however wild, overflows an integer.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%5.0f", std::trunc(d) - 693594.0);
    return buffer;
}

std::string SecondsText(DateTimeValue t) {
    const double fraction = std::fabs(t - std::trunc(t));
    if (!std::isfinite(fraction)) {
        return "0";
    }
    const long long ms = std::llround(fraction * 86400000.0);
    return std::to_string(ms / 1000);
}

std::string ModuleFingerprint(const std::string& fileVersion,
                              const std::string& productVersion,
                              const std::string& sizeText,
                              const std::string& dateText,
                              const std::string& timeText,
                              const LocaleSettings& locale,
                              int currentYear) {
    std::string s = fileVersion + productVersion + sizeText;
    if (dateText != kNotFound && timeText != kNotFound) {
        s += DayNumberText(ParseShortDate(locale, dateText, currentYear));
        s += SecondsText(ParseShortTime(locale, timeText));
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(Hash16(s)));
    return hex;
}

}  // namespace talmod
