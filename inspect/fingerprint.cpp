#include "inspect/fingerprint.h"

#include <cmath>
#include <cstdio>

#include "inspect/module_list.h"

namespace talmod {

namespace {

// One step of the register for one bit of input.
constexpr unsigned HashBit(unsigned h, unsigned bit) {
    h = (h >> 1) | ((h & 1u) << 15);
    h ^= bit << 15;
    if (h & 0x8000u) {
        h ^= 0x2000u;
    }
    if (h & 0x2000u) {
        h ^= 0x0001u;
    }
    return h & 0xFFFFu;
}

// Eight steps: the bits of c, least significant first.
constexpr unsigned HashByte(unsigned h, unsigned c) {
    for (int bit = 0; bit < 8; ++bit) {
        h = HashBit(h, c & 1u);
        c >>= 1;
    }
    return h;
}

// Every step rotates, shifts and XORs, so eight of them are linear in the register and the
// byte together: HashByte(h, c) = HashByte(low byte of h, 0) ^ HashByte(high byte of h, 0)
// ^ HashByte(0, c). Three tables of 256 then stand for the eight steps.
struct HashTables {
    uint16_t low[256];
    uint16_t high[256];
    uint16_t input[256];
};

constexpr HashTables MakeHashTables() {
    HashTables t{};
    for (unsigned v = 0; v < 256; ++v) {
        t.low[v] = static_cast<uint16_t>(HashByte(v, 0));
        t.high[v] = static_cast<uint16_t>(HashByte(v << 8, 0));
        t.input[v] = static_cast<uint16_t>(HashByte(0, v));
    }
    return t;
}

constexpr HashTables kHashTables = MakeHashTables();

static_assert(HashByte(0x1234, 0xA5) ==
                  static_cast<unsigned>(kHashTables.low[0x34] ^ kHashTables.high[0x12] ^ kHashTables.input[0xA5]),
              "the tables stand for the bit steps");

}  // namespace

uint16_t Hash16(const std::string& text) {
    unsigned h = 0;
    for (const char ch : text) {
        if (ch == '\0') {
            break;
        }
        h = kHashTables.low[h & 0xFFu] ^ kHashTables.high[h >> 8] ^
            kHashTables.input[static_cast<unsigned char>(ch)];
    }
    return static_cast<uint16_t>(h);
}

std::string DayNumberText(DateTimeValue d) {
    const double day = std::trunc(d) - 693594.0;
    // A whole number of days within any plausible range is printed as an integer, which is
    // what "%5.0f" gives for it; anything else goes the floating way, so that no date value,
    // however wild, overflows an integer.
    if (day > -1e15 && day < 1e15) {
        std::string text = std::to_string(static_cast<long long>(day));
        if (text.size() < 5) {
            text.insert(0, 5 - text.size(), ' ');
        }
        return text;
    }
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%5.0f", day);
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
    std::string s;
    s.reserve(fileVersion.size() + productVersion.size() + sizeText.size() + 16);
    s += fileVersion;
    s += productVersion;
    s += sizeText;
    if (dateText != kNotFound && timeText != kNotFound) {
        s += DayNumberText(ParseShortDate(locale, dateText, currentYear));
        s += SecondsText(ParseShortTime(locale, timeText));
    }
    static const char kDigits[] = "0123456789ABCDEF";
    const unsigned h = Hash16(s);
    return std::string{kDigits[(h >> 12) & 15u], kDigits[(h >> 8) & 15u], kDigits[(h >> 4) & 15u], kDigits[h & 15u]};
}

}  // namespace talmod
