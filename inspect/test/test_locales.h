#pragma once

#include "inspect/locale_format.h"

namespace talmod {

// A day-month-year locale with a 24-hour clock and leading zeros, as German Windows has it.
inline LocaleSettings GermanPaddedLocale() {
    LocaleSettings s;
    s.shortDatePattern = "dd.MM.yyyy";
    s.dateSeparator = ".";
    s.timeSeparator = ":";
    s.leadingZeroHours = true;
    s.twelveHourClock = false;
    s.amDesignator = "";
    s.pmDesignator = "";
    return s;
}

}  // namespace talmod
