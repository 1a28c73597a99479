/*
 * Puts together the about dialog's caption and body text from literals, with the version inserted
 * at compile time; the contact lines are the same for both languages.
 */
#include "verinfo/about_text.h"

#include "base/version.h"

namespace talmod {

namespace {

// Placeholders: the project publishes no personal contact details.
const char kContactLines[] =
    "  TALMOD project\r\n"
    "  Example Street 1, 00000 Example Town\r\n"
    "  Phone +00 000 000000, Fax +00 000 000001\r\n"
    "\r\n"
    "  support@example.invalid\r\n"
    "  info@example.invalid\r\n";

}  // namespace

std::string AboutCaption(int languageCode) {
    // The literal is split after \xFC because a hex escape takes every hex digit that follows, and
    // "be" would become part of it.
    return languageCode == 1 ? "Info \xFC"
                               "ber QMR - TALMOD V" TALMOD_VERSION_TEXT
                             : "About QMR - TALMOD V" TALMOD_VERSION_TEXT;
}

std::string AboutText(int languageCode) {
    std::string text = languageCode == 1 ? "\r\n  QMR - TALMOD f\xFC"
                                           "r Windows V " TALMOD_VERSION_TEXT "\r\n\r\n"
                                         : "\r\n  QMR - TALMOD for Windows V " TALMOD_VERSION_TEXT "\r\n\r\n";
    return text + kContactLines;
}

}  // namespace talmod
