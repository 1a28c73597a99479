/*
 * Reads version data either as runs of bytes between NULs or as a tree of length-prefixed blocks,
 * to find string-table keys, look up values by path and judge whether a buffer holds the whole
 * resource. DetectVersionLayout picks the walk for KeyPresent and FallbackKey. On the block side,
 * ReadVersionBlock turns stored lengths into clipped offsets, VersionChildren repeats it across
 * siblings, and FindChild descends one level by key. Nothing is cached, so each call parses the
 * buffer again. QueryVersionData alone writes to it, behind the root block, so later calls still
 * see the same tree.
 */
#include "inspect/version_data.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace talmod {

namespace {

constexpr size_t kSingleByteHeader = 4;
constexpr size_t kWideHeader = 6;
constexpr uint16_t kWideTextType = 1;

// Little-endian, so the bytes E4 04 give 0x04E4. Reading byte by byte needs no alignment, but the
// caller must have checked that offset + 1 is inside the data.
uint16_t Read16(const uint8_t* data, size_t offset) {
    return static_cast<uint16_t>(data[offset] | (data[offset + 1] << 8));
}

// Rounds up to a multiple of 4: 19 becomes 20, and 20 stays 20. Offsets count from the start of
// the data, not from the block.
size_t Align4(size_t offset) {
    return (offset + 3) & ~static_cast<size_t>(3);
}

// U+0080..U+009F have no Windows-1252 byte; these are the characters 0x80..0x9F stand for.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// ASCII and U+00A0 to U+00FF keep their value; other units are searched in the table, where the
// index gives the byte: 0x2122 stands at index 25 and becomes 0x99. The zero entries mark bytes
// without a character and must not match. Whatever is left becomes '?', so each unit yields
// exactly one byte.
char ToCp1252(uint16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
        return static_cast<char>(unit);
    }
    for (size_t i = 0; i < 32; ++i) {
        if (kCp1252High[i] != 0 && kCp1252High[i] == unit) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

char FoldAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameKey(const std::string& a, const std::string& b) {
    // The sizes are compared first because this form of std::equal takes no end for b and would
    // read past a shorter one. Folding covers ASCII letters only and does not depend on the
    // locale.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

// The end of the piece that starts at pos: the offset of its NUL, or size when the data ends first.
size_t PieceEnd(const uint8_t* data, size_t size, size_t pos) {
    const void* nul = std::memchr(data + pos, 0, size - pos);
    return nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : size;
}

bool PieceContains(const uint8_t* data, size_t begin, size_t end, std::string_view text) {
    std::string_view piece(reinterpret_cast<const char*>(data + begin), end - begin);
    return piece.find(text) != std::string_view::npos;
}

bool ReadRoot(const uint8_t* data, size_t size, VersionLayout layout, VersionBlock& root) {
    return data && ReadVersionBlock(data, size, 0, layout, root);
}

bool FindChild(const uint8_t* data,
               const VersionBlock& parent,
               VersionLayout layout,
               const std::string& key,
               VersionBlock& found) {
    // With duplicate keys the first child in data order wins.
    for (const VersionBlock& child : VersionChildren(data, parent, layout)) {
        if (SameKey(child.key, key)) {
            found = child;
            return true;
        }
    }
    return false;
}

bool FindStringFileInfo(const uint8_t* data, size_t size, VersionLayout layout, VersionBlock& found) {
    VersionBlock root;
    return ReadRoot(data, size, layout, root) && FindChild(data, root, layout, "StringFileInfo", found);
}

// "\VarFileInfo\Translation" gives two parts. "\" and the empty string give none, which makes
// QueryVersionData stay at the root block.
std::vector<std::string> PathParts(const std::string& subBlock) {
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= subBlock.size()) {
        size_t slash = subBlock.find('\\', pos);
        if (slash == std::string::npos) {
            slash = subBlock.size();
        }
        // Doubled and leading backslashes name no block, as with the version API.
        if (slash > pos) {
            parts.push_back(subBlock.substr(pos, slash - pos));
        }
        pos = slash + 1;
    }
    return parts;
}

}  // namespace

VersionLayout DetectVersionLayout(const uint8_t* data, size_t size) {
    // Null data or fewer than five bytes count as single-byte. A Wide answer therefore also tells
    // callers that the pointer is not null and that the root's length word can be read.
    return (data && size > 4 && data[4] < 0x20) ? VersionLayout::Wide : VersionLayout::SingleByte;
}

std::string TranslationKey(const uint8_t* value, size_t length) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string key;
    if (!value) {
        return key;
    }
    for (size_t i = 0; i + 1 < length; i += 2) {
        // Each pair is a little-endian word, so its second byte is printed first: 09 04 becomes
        // "0409".
        for (uint8_t byte : {value[i + 1], value[i]}) {
            key += kHex[byte >> 4];
            key += kHex[byte & 15];
        }
    }
    return key;
}

bool PieceKeyPresent(const uint8_t* data, size_t size, const std::string& key) {
    if (!data || key.empty()) {
        return false;
    }
    for (size_t pos = 0; pos < size;) {
        size_t end = PieceEnd(data, size, pos);
        if (PieceContains(data, pos, end, key)) {
            // The first piece holds the root's lengths and key, never a string table's key.
            return pos > 0;
        }
        // Without a further NUL, end equals size, so pos passes size and the loop stops.
        pos = end + 1;
    }
    return false;
}

std::string PieceFallbackKey(const uint8_t* data, size_t size) {
    if (!data) {
        return {};
    }
    for (size_t pos = 0; pos < size;) {
        size_t end = PieceEnd(data, size, pos);
        if (PieceContains(data, pos, end, "StringFileInfo")) {
            // Behind the key: its alignment NUL, the first table's length bytes, the second NUL
            // of its value length, and then the table's key.
            size_t piece = end + 1;
            // Three steps skip three pieces. For a block at a 4-aligned offset, the header and
            // "StringFileInfo" with its NUL take 4 + 15 = 19 bytes, so one padding NUL follows and
            // forms the first, empty piece.
            for (int step = 1; step < 4 && piece < size; ++step) {
                piece = PieceEnd(data, size, piece) + 1;
            }
            if (piece >= size) {
                return {};
            }
            size_t keyEnd = PieceEnd(data, size, piece);
            return std::string(reinterpret_cast<const char*>(data + piece), keyEnd - piece);
        }
        pos = end + 1;
    }
    return {};
}

bool TableKeyPresent(const uint8_t* data, size_t size, VersionLayout layout, const std::string& key) {
    VersionBlock info;
    VersionBlock table;
    return !key.empty() && FindStringFileInfo(data, size, layout, info) &&
           FindChild(data, info, layout, key, table);
}

std::string FirstTableKey(const uint8_t* data, size_t size, VersionLayout layout) {
    VersionBlock info;
    if (!FindStringFileInfo(data, size, layout, info)) {
        return {};
    }
    std::vector<VersionBlock> tables = VersionChildren(data, info, layout);
    return tables.empty() ? std::string() : tables.front().key;
}

bool KeyPresent(const uint8_t* data, size_t size, const std::string& key) {
    VersionLayout layout = DetectVersionLayout(data, size);
    // UTF-16 keys never match a single-byte piece, so the 32-bit layout is walked as blocks.
    return layout == VersionLayout::Wide ? TableKeyPresent(data, size, layout, key)
                                         : PieceKeyPresent(data, size, key);
}

std::string FallbackKey(const uint8_t* data, size_t size) {
    VersionLayout layout = DetectVersionLayout(data, size);
    return layout == VersionLayout::Wide ? FirstTableKey(data, size, layout) : PieceFallbackKey(data, size);
}

bool ReadVersionBlock(const uint8_t* data,
                      size_t limit,
                      size_t offset,
                      VersionLayout layout,
                      VersionBlock& block) {
    const bool wide = layout == VersionLayout::Wide;
    const size_t header = wide ? kWideHeader : kSingleByteHeader;
    // Testing offset > limit first keeps the unsigned subtraction from wrapping around.
    if (!data || offset > limit || limit - offset < header) {
        return false;
    }
    const size_t length = Read16(data, offset);
    if (length < header) {
        // A zero or too short length would walk the same bytes for ever.
        return false;
    }
    VersionBlock b;
    b.begin = offset;
    // Both length and the space up to limit are at least header, so end never lies before offset +
    // header. The subtractions from b.end below rely on this.
    b.end = std::min(offset + length, limit);

    size_t pos = offset + header;
    if (wide) {
        for (;;) {
            if (b.end - pos < 2) {
                return false;  // no terminator within the block
            }
            uint16_t unit = Read16(data, pos);
            pos += 2;
            if (unit == 0) {
                break;
            }
            b.key += ToCp1252(unit);
        }
    } else {
        size_t nul = PieceEnd(data, b.end, pos);
        if (nul == b.end) {
            return false;
        }
        b.key.assign(reinterpret_cast<const char*>(data + pos), nul - pos);
        pos = nul + 1;
    }

    const size_t declared = Read16(data, offset + 2);
    b.text = wide && Read16(data, offset + 4) == kWideTextType;
    // A text value declared as 8 characters takes 16 bytes; single-byte blocks are never marked as
    // text, so their count is used as it stands.
    const size_t valueBytes = b.text ? declared * 2 : declared;
    b.valueBegin = std::min(Align4(pos), b.end);
    b.valueSize = std::min(valueBytes, b.end - b.valueBegin);
    // Uses the declared size, not the clipped one, so a value that claims to run past the block
    // leaves no children. For a 32-bit root named "VS_VERSION_INFO" the key ends at 6 + 32 = 38,
    // the value starts at 40, and with 52 value bytes the children start at 92.
    b.childrenBegin = std::min(Align4(b.valueBegin + valueBytes), b.end);
    // Assigned only on success, so a failed read leaves the caller's block as it was.
    block = b;
    return true;
}

std::vector<VersionBlock> VersionChildren(const uint8_t* data,
                                          const VersionBlock& parent,
                                          VersionLayout layout) {
    std::vector<VersionBlock> children;
    VersionBlock child;
    // A block that was read ends at least one header beyond its start, so pos always advances.
    // Padding is skipped between siblings, and a remainder too short for a header ends the walk.
    for (size_t pos = parent.childrenBegin; pos < parent.end; pos = Align4(child.end)) {
        if (!ReadVersionBlock(data, parent.end, pos, layout, child)) {
            break;
        }
        children.push_back(child);
    }
    return children;
}

bool HasRoomForTextCopies(const uint8_t* buffer, size_t size) {
    if (DetectVersionLayout(buffer, size) != VersionLayout::Wide) {
        return true;
    }
    // A root length of 400 needs a size of at least 800. Wide data has at least five bytes, so the
    // length word is there to read.
    return size / 2 >= Read16(buffer, 0);
}

bool WholeVersionData(const uint8_t* data, size_t capacity, size_t& wholeSize) {
    if (DetectVersionLayout(data, capacity) != VersionLayout::Wide) {
        return false;
    }
    const size_t length = Read16(data, 0);
    // A root length of 400 gives 804, which must fit in capacity before the children are looked
    // at.
    const size_t whole = length * 2 + 4;
    VersionBlock root;
    if (whole > capacity || !ReadVersionBlock(data, capacity, 0, VersionLayout::Wide, root) ||
        root.end != length) {
        return false;
    }
    size_t end = root.childrenBegin;
    for (const VersionBlock& child : VersionChildren(data, root, VersionLayout::Wide)) {
        // child.end is already clipped to the root, so the stored length has to be read again to
        // notice the cut: a child at 300 with length 200 in a root of 400 claims to end at 500.
        if (child.begin + Read16(data, child.begin) > root.end) {
            return false;  // cut at the root's end
        }
        end = Align4(child.end);
    }
    // Aligning the last child's end may carry it up to three bytes past the root's end, hence a
    // less-than test and not one for equality.
    if (end < root.end) {
        return false;  // something the walk cannot read: let the size call decide
    }
    wholeSize = whole;
    return true;
}

bool QueryVersionData(uint8_t* buffer,
                      size_t size,
                      const std::string& subBlock,
                      const uint8_t** value,
                      uint32_t* length) {
    const VersionLayout layout = DetectVersionLayout(buffer, size);
    VersionBlock root;
    if (!value || !length || !ReadRoot(buffer, size, layout, root)) {
        return false;
    }
    VersionBlock block = root;
    for (const std::string& part : PathParts(subBlock)) {
        VersionBlock child;
        if (!FindChild(buffer, block, layout, part, child)) {
            return false;
        }
        block = child;
    }
    // Binary values, and every value of the single-byte layout, are handed out in place without a
    // copy.
    if (!block.text) {
        *value = buffer + block.valueBegin;
        *length = static_cast<uint32_t>(block.valueSize);
        return true;
    }
    std::string text;
    // Clipping can leave an odd number of bytes, so a unit is read only when both of its bytes
    // belong to the value. The text ends at the first NUL even if the value goes on.
    for (size_t pos = block.valueBegin; pos + 1 < block.valueBegin + block.valueSize; pos += 2) {
        uint16_t unit = Read16(buffer, pos);
        if (unit == 0) {
            break;
        }
        text += ToCp1252(unit);
    }
    // The ANSI copy goes where the value would lie in a second copy of the data behind the
    // first, inside the spare space the size reported for; distinct values never overlap there.
    const size_t target = root.end + block.valueBegin;
    // The first test keeps size - target from wrapping around. With a root end of 400 and a value
    // at 120 the copy goes to 520, and "1.0" needs 4 bytes there.
    if (target > size || size - target < text.size() + 1) {
        return false;
    }
    // Asking for the same value again writes the same bytes to the same place, so pointers from
    // earlier queries keep their text as long as the buffer lives.
    std::memcpy(buffer + target, text.c_str(), text.size() + 1);
    *value = buffer + target;
    *length = static_cast<uint32_t>(text.size() + 1);
    return true;
}

}  // namespace talmod
