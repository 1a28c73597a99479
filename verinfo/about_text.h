#pragma once

#include <string>

namespace talmod {

// The about dialog's caption and product text (CR LF line breaks, Windows-1252) by language:
// German for 1, English for every other value.
std::string AboutCaption(int languageCode);
std::string AboutText(int languageCode);

}  // namespace talmod
