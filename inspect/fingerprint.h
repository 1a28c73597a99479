#pragma once

#include <cstdint>
#include <string>

#include "inspect/locale_format.h"

namespace talmod {

// Shift-register checksum over the bits of text (least significant bit of each byte first);
// the text ends at its first NUL.
uint16_t Hash16(const std::string& text);

// Serial day number minus 693594, right-aligned in at least 5 characters.
std::string DayNumberText(DateTimeValue d);

// hours*3600 + minutes*60 + seconds of the time, rounded to the millisecond first.
std::string SecondsText(DateTimeValue t);

// The four upper-case hex digits of Hash16 over file version + product version + size text,
// followed, when neither date nor time text is "???", by DayNumberText(date) + SecondsText(time)
// parsed with the locale's formats. Parse failures raise ConversionError.
std::string ModuleFingerprint(const std::string& fileVersion, const std::string& productVersion,
                              const std::string& sizeText, const std::string& dateText,
                              const std::string& timeText, const LocaleSettings& locale, int currentYear);

}  // namespace talmod
