#pragma once

// The raw version data of a file as bytes: finding the string-table key, and a VerQueryValueA-like
// query for fakes of the version API. Nothing here reads outside [data, data + size), whatever
// the lengths inside the data claim.
//
// Two layouts exist. The single-byte one (16-bit resources) has ANSI keys:
//     WORD length, WORD valueLength, key\0, pad to 4, value, pad to 4, children
// The 32-bit one, which GetFileVersionInfoA hands back for every PE file, has UTF-16 keys:
//     WORD length, WORD valueLength, WORD type, key\0\0, pad to 4, value, pad to 4, children
// where valueLength counts WCHARs for text values (type 1) and bytes otherwise.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace talmod {

enum class VersionLayout { SingleByte, Wide };

// The version API tells the layouts apart by the fifth byte: a key character in the single-byte
// layout, the low byte of the type (0 or 1) in the 32-bit one.
VersionLayout DetectVersionLayout(const uint8_t* data, size_t size);

// The key from the translation value's bytes, pair by pair, high byte first: 09 04 E4 04 gives
// "040904E4". An odd last byte is ignored; fewer than two bytes give "".
std::string TranslationKey(const uint8_t* value, size_t length);

// Whether the string-table key occurs in the data, and the key to use when it does not.
// Dispatch on the layout to the piece walk or the block walk below.
bool KeyPresent(const uint8_t* data, size_t size, const std::string& key);
std::string FallbackKey(const uint8_t* data, size_t size);

// The piece walk over single-byte data: pieces run up to the next NUL (or the end of the data).
// The key is present when its first match lies in a piece that does not start the data.
bool PieceKeyPresent(const uint8_t* data, size_t size, const std::string& key);
// The fourth piece after the first piece holding "StringFileInfo"; "" when there is none.
std::string PieceFallbackKey(const uint8_t* data, size_t size);

// The block walk: a string table named key (compared ignoring case) under "StringFileInfo".
bool TableKeyPresent(const uint8_t* data, size_t size, VersionLayout layout, const std::string& key);
// The key of the first string table under "StringFileInfo"; "" when there is none.
std::string FirstTableKey(const uint8_t* data, size_t size, VersionLayout layout);

// One block of the tree, as offsets into the data, all within the block and the data.
struct VersionBlock {
    size_t begin = 0;
    size_t end = 0;     // begin + the block's length, cut at the parent's end
    std::string key;    // ANSI; UTF-16 keys are converted to Windows-1252
    bool text = false;  // a text value (type 1 in the 32-bit layout)
    size_t valueBegin = 0;
    size_t valueSize = 0;  // in bytes, cut at the block's end
    size_t childrenBegin = 0;
};

// The block at offset, which must end by limit; false when no whole header and key fit.
bool ReadVersionBlock(const uint8_t* data,
                      size_t limit,
                      size_t offset,
                      VersionLayout layout,
                      VersionBlock& block);
// The child blocks of parent, in order, up to the first one that cannot be read.
std::vector<VersionBlock> VersionChildren(const uint8_t* data,
                                          const VersionBlock& parent,
                                          VersionLayout layout);

// What VerQueryValueA answers for subBlock ("\" for the root value, "\VarFileInfo\Translation",
// "\StringFileInfo\040904E4\FileVersion"; path parts compared ignoring case). Text values of
// the 32-bit layout come back as Windows-1252 text written into the spare space behind the data
// (GetFileVersionInfoSizeA reports twice the resource size plus 4 for it); when that does not fit
// in size, the query fails. value points into buffer; length counts bytes, with the NUL of texts.
// Whether VerQueryValueA may be asked for texts of this buffer: the 32-bit layout needs the spare
// space behind the data, as much again as the data's root block claims. Cut data (the file grew
// between the size and the data calls) would have the API write its text copies past the end.
bool HasRoomForTextCopies(const uint8_t* buffer, size_t size);

// Whether version data that GetFileVersionInfoA copied into a buffer of capacity bytes is whole,
// so that the size call can be skipped: the 32-bit layout, whose root block and the room behind
// it for VerQueryValueA's text copies (the block's length again, plus 4) fit in the capacity, and
// whose child blocks fill the root exactly (a resource over 64 KiB has a length that wrapped
// around; its children run past it). Then wholeSize is what GetFileVersionInfoSizeA reports for
// it. The single-byte layout, whose key search depends on the reported size, always says false.
bool WholeVersionData(const uint8_t* data, size_t capacity, size_t& wholeSize);

bool QueryVersionData(uint8_t* buffer,
                      size_t size,
                      const std::string& subBlock,
                      const uint8_t** value,
                      uint32_t* length);

}  // namespace talmod
