/*
 * Fills a message pattern by plain text replacement, so a %s inside the inserted text stays.
 */
#include "base/errors.h"

#include <cstring>

namespace talmod {

std::string FormatMessageWith(const char* pattern, const std::string& text) {
    std::string result(pattern);
    const size_t at = result.find("%s");
    if (at != std::string::npos) {
        result.replace(at, 2, text);
    }
    return result;
}

}  // namespace talmod
