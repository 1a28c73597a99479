/*
 * Builds small executable images in memory and checks the kind that ClassifyExecutable reads from
 * their headers. The images grow in layers: a DOS header first, then a PE, NE or LE signature at
 * the offset it points to, with single fields overwritten for the damaged cases. The classifier
 * sees the bytes only through a read callback, which refuses ranges beyond the buffer just as a
 * short file would.
 */
#include "app/file_kind.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace talmod {
namespace {

using Bytes = std::vector<unsigned char>;

// Stores the low byte first, as the headers do, and grows the buffer with zeros when the field
// lies past its end.
void Put16(Bytes& bytes, size_t at, uint16_t value) {
    if (bytes.size() < at + 2) {
        bytes.resize(at + 2);
    }
    bytes[at] = static_cast<unsigned char>(value);
    bytes[at + 1] = static_cast<unsigned char>(value >> 8);
}

void Put32(Bytes& bytes, size_t at, uint32_t value) {
    Put16(bytes, at, static_cast<uint16_t>(value));
    Put16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

void PutText(Bytes& bytes, size_t at, const std::string& text) {
    if (bytes.size() < at + text.size()) {
        bytes.resize(at + text.size());
    }
    std::memcpy(bytes.data() + at, text.data(), text.size());
}

// An MZ header whose e_lfanew points at offset 0x80.
Bytes Mz() {
    Bytes bytes(0x80, 0);
    PutText(bytes, 0, "MZ");
    Put32(bytes, 0x3C, 0x80);
    return bytes;
}

// A PE image: signature, COFF header with the characteristics, optional header of the size
// given with the subsystem (when it reaches that far).
Bytes Pe(uint16_t characteristics, uint16_t subsystem, uint16_t optionalSize = 224, bool pe32Plus = false) {
    Bytes bytes = Mz();
    // The explicit length keeps the two zero bytes; without it the string would end after "PE".
    PutText(bytes, 0x80, std::string("PE\0\0", 4));
    Put16(bytes, 0x80 + 4, pe32Plus ? 0x8664 : 0x14C);
    Put16(bytes, 0x80 + 20, optionalSize);
    Put16(bytes, 0x80 + 22, characteristics);
    Put16(bytes, 0x80 + 24, pe32Plus ? 0x20B : 0x10B);
    // Comes after the fields because it also cuts: with an optional header of 68 bytes the image
    // ends exactly where the subsystem field, bytes 68 and 69, would begin.
    bytes.resize(0x80 + 24 + optionalSize, 0);
    if (optionalSize >= 70) {
        Put16(bytes, 0x80 + 24 + 68, subsystem);
    }
    return bytes;
}

FileKind Classify(const Bytes& bytes) {
    return ClassifyExecutable([&](uint32_t offset, void* out, size_t size) {
        // The offset is tested first so that the subtraction cannot go below zero; adding offset
        // and size instead could wrap where size_t has 32 bits.
        if (offset > bytes.size() || bytes.size() - offset < size) {
            return false;
        }
        std::memcpy(out, bytes.data() + offset, size);
        return true;
    });
}

TEST(ClassifyExecutable, TellsTheKindFromTheHeader) {
    constexpr uint16_t kExe = 0x0102;  // IMAGE_FILE_EXECUTABLE_IMAGE | IMAGE_FILE_32BIT_MACHINE
    // The bits of kExe plus 0x2000, IMAGE_FILE_DLL.
    constexpr uint16_t kDll = 0x2102;
    Bytes ne = Mz();
    PutText(ne, 0x80, "NE");
    ne.resize(0x100, 0);
    Bytes wrapped = Mz();
    // Adding 0x18 to this offset in 32 bits would give 8, a place inside the file.
    Put32(wrapped, 0x3C, 0xFFFFFFF0u);
    Bytes farHeader = Mz();
    Put32(farHeader, 0x3C, 0x10000);  // past the end: a DOS program
    Bytes le = Mz();
    PutText(le, 0x80, "LE");
    Bytes cutPe = Pe(kExe, 2);
    // Leaves the signature and six bytes of the COFF header, so the characteristics at offset 22
    // cannot be read.
    cutPe.resize(0x80 + 10);
    struct Case {
        const char* what;
        Bytes bytes;
        FileKind kind;
    };
    // Subsystem 3 is the console and 2 the window interface. An executable PE image counts as a
    // console program only when 3 can be read; a native one (1) or one without the field counts as
    // Windows.
    const Case cases[] = {
        {"empty", {}, FileKind::NotExecutable},
        {"one byte", {'M'}, FileKind::NotExecutable},
        {"text", Bytes{'H', 'e', 'l', 'l', 'o', '\r', '\n'}, FileKind::NotExecutable},
        {"lower-case mz", Bytes{'m', 'z', 0, 0}, FileKind::NotExecutable},
        {"a window program", Pe(kExe, 2), FileKind::Windows},
        {"a 64-bit window program", Pe(0x0022, 2, 240, true), FileKind::Windows},
        {"a console program", Pe(kExe, 3), FileKind::Console},
        {"a 64-bit console program", Pe(0x0022, 3, 240, true), FileKind::Console},
        {"a library", Pe(kDll, 2), FileKind::NotExecutable},
        {"a console library", Pe(kDll, 3), FileKind::NotExecutable},
        {"an optional header too short for the subsystem", Pe(kExe, 3, 68), FileKind::Windows},
        {"a native program", Pe(kExe, 1), FileKind::Windows},
        {"16-bit", ne, FileKind::SixteenBit},
        {"MZ only, too short for e_lfanew", Bytes{'M', 'Z', 0x90, 0}, FileKind::Other},
        {"e_lfanew past the end", farHeader, FileKind::Other},
        {"e_lfanew that would wrap", wrapped, FileKind::Other},
        {"LE", le, FileKind::Other},
        {"a cut PE header", cutPe, FileKind::Other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Classify(c.bytes), c.kind) << c.what;
    }
}

}  // namespace
}  // namespace talmod
