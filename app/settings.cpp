/*
 * Moves the main window's values between a profile that holds only text and a SettingsTarget, in
 * both directions. Integers are read through Scan, and its two callers differ on text it could not
 * finish: LenientInteger, used for the language, takes what was read, while StrictInteger, used
 * for geometry and column widths, throws. Loading and saving share the section names and
 * kColumnKeys, but the other keys are literals repeated on both sides and must stay equal.
 * SaveSettings leaves the language out; StoreLanguage writes it.
 */
#include "app/settings.h"

#include <cstdint>

#include "base/errors.h"

namespace talmod {

const char* const kColumnKeys[kSettingsColumnCount] = {"Name",     "Productname", "Filename", "Fileversion",
                                                       "Filesize", "Filedate",    "Filetime", "Checksum"};

namespace {

const char kInit[] = "Init";
const char kWindow[] = "Window";
const char kTable[] = "Table";

// Gives -1 for a character that is no digit in the chosen base, which is how Scan finds the end of
// a number: 'b' is 11 in hex but -1 in decimal.
int DigitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (hex && c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (hex && c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

struct ScannedInteger {
    bool wholeText = false;  // digits were read and nothing follows them
    bool negative = false;
    bool hex = false;
    uint64_t magnitude = 0;  // the digits read, never beyond what 32 bits hold
};

// Sign and "$" exclude each other, so "-$10" stops at the "$" with no digits read. Only leading
// spaces are skipped; a trailing one makes wholeText false.
ScannedInteger Scan(const std::string& text) {
    ScannedInteger result;
    size_t at = 0;
    while (at < text.size() && text[at] == ' ') {
        ++at;
    }
    if (at < text.size() && text[at] == '$') {
        result.hex = true;
        ++at;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        result.negative = text[at] == '-';
        ++at;
    }
    // Hex takes any 32-bit pattern; decimal stops at the int range of its sign.
    const uint64_t limit = result.hex ? 0xFFFFFFFFu : result.negative ? 0x80000000u : 0x7FFFFFFFu;
    const unsigned base = result.hex ? 16 : 10;
    size_t digits = 0;
    while (at < text.size()) {
        const int digit = DigitValue(text[at], result.hex);
        if (digit < 0) {
            break;
        }
        // Cannot wrap in 64 bits, as magnitude is at most 0xFFFFFFFF before the multiplication, so
        // the test against limit holds. "2147483648" stops before its 8 and leaves 214748364.
        const uint64_t next = result.magnitude * base + static_cast<unsigned>(digit);
        if (next > limit) {
            break;  // an overflowing digit ends the number like any other character
        }
        result.magnitude = next;
        ++digits;
        ++at;
    }
    result.wholeText = digits > 0 && at == text.size();
    return result;
}

int AsInt(uint64_t bits) {
    return static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(bits)));
}

// Builds the two's complement pattern: "-5" gives 0x100000000 - 5 = 0xFFFFFFFB, which AsInt turns
// into -5. "-0" gives 0x100000000, whose low 32 bits are 0.
int SignedValue(const ScannedInteger& scanned) {
    if (scanned.negative) {
        return AsInt(0x100000000ull - scanned.magnitude);
    }
    return AsInt(scanned.magnitude);
}

void WriteNumber(ProfileStore& store, const char* section, const char* key, int value) {
    store.Write(section, key, std::to_string(value));
}

int ReadNumber(ProfileStore& store, const char* section, const char* key, const char* defaultValue) {
    // The default takes the same strict path as a stored value, so it must itself be valid integer
    // text.
    return StrictInteger(store.Read(section, key, defaultValue));
}

}  // namespace

int LenientInteger(const std::string& text) {
    const ScannedInteger scanned = Scan(text);
    if (scanned.wholeText) {
        return SignedValue(scanned);
    }
    return AsInt(scanned.magnitude);
}

int StrictInteger(const std::string& text) {
    const ScannedInteger scanned = Scan(text);
    if (!scanned.wholeText) {
        throw ConversionError(FormatMessageWith("'%s' is not a valid integer value", text));
    }
    return SignedValue(scanned);
}

void LoadSettings(ProfileStore& store, SettingsTarget& target) {
    target.SetProgramText(store.Read(kInit, "Programm", ""));
    // Being lenient, this read cannot end the load: text without digits gives 0, which
    // StoreLanguage later turns into 1.
    target.SetLanguageCode(LenientInteger(store.Read(kInit, "Language", "1")));
    target.SetExtendedSearch(store.Read(kInit, "WaitForAnswer", "0") == "1");

    target.SetWindowHeight(ReadNumber(store, kWindow, "Height", "448"));
    target.SetWindowWidth(ReadNumber(store, kWindow, "Width", "643"));
    target.SetWindowTop(ReadNumber(store, kWindow, "Top", "0"));
    target.SetWindowLeft(ReadNumber(store, kWindow, "Left", "0"));

    // In the order of kColumnKeys: column 1, "Productname", falls back to 120.
    static const char* const kDefaultWidths[kSettingsColumnCount] = {"78", "120", "87", "81",
                                                                     "64", "60",  "48", "52"};
    for (int column = 0; column < kSettingsColumnCount; ++column) {
        target.SetColumnWidth(column, ReadNumber(store, kTable, kColumnKeys[column], kDefaultWidths[column]));
    }
}

void StoreLanguage(ProfileStore& store, SettingsTarget& target) {
    // The corrected code goes to the target as well as the profile, so the two agree: a loaded 7
    // becomes 1 in both.
    const int code = target.LanguageCode() == 2 ? 2 : 1;
    target.SetLanguageCode(code);
    WriteNumber(store, kInit, "Language", code);
}

void SaveSettings(ProfileStore& store, SettingsTarget& target) {
    store.Write(kInit, "Programm", target.ProgramText());
    // A minimised or maximised window would store a geometry the next start cannot use.
    if (target.IsMinimizedOrMaximized()) {
        target.RestoreNormalState();
    }
    store.Write(kInit, "WaitForAnswer", target.ExtendedSearch() ? "1" : "0");

    WriteNumber(store, kWindow, "Height", target.WindowHeight());
    WriteNumber(store, kWindow, "Width", target.WindowWidth());
    WriteNumber(store, kWindow, "Top", target.WindowTop());
    WriteNumber(store, kWindow, "Left", target.WindowLeft());

    // Each width goes out under the key LoadSettings reads for that column, such as "Filename" for
    // column 2.
    for (int column = 0; column < kSettingsColumnCount; ++column) {
        WriteNumber(store, kTable, kColumnKeys[column], target.ColumnWidth(column));
    }
}

}  // namespace talmod
