#pragma once

// Programs of the kinds a check cannot list: a minimal 16-bit Windows (NE) executable: a DOS stub whose
// e_lfanew points at an NE header for Windows with no segments, resources or entries. Enough for anything
// that reads headers; no loader is asked to run it.
#include <cstdint>
#include <string>

namespace talmod::e2e {

inline std::string MinimalNeImage() {
    std::string image(0x80, '\0');
    auto put16 = [&](size_t at, uint16_t v) {
        image[at] = static_cast<char>(v & 0xFF);
        image[at + 1] = static_cast<char>(v >> 8);
    };
    image[0] = 'M';
    image[1] = 'Z';
    put16(0x02, 0x80);  // bytes on the last page
    put16(0x04, 1);     // pages
    put16(0x08, 4);     // header paragraphs
    put16(0x18, 0x40);  // relocation table offset: a new-style header follows
    put16(0x3C, 0x40);  // e_lfanew
    const size_t ne = 0x40;
    image[ne] = 'N';
    image[ne + 1] = 'E';
    image[ne + 2] = 5;         // linker version
    put16(ne + 0x04, 0x40);    // entry table, right after this header
    put16(ne + 0x06, 0);       // of no bytes
    put16(ne + 0x0C, 0x0302);  // flags: multiple data, a Windows program
    put16(ne + 0x22, 0x40);    // segment table offset
    put16(ne + 0x24, 0x40);    // resource table offset
    put16(ne + 0x26, 0x40);    // resident names
    put16(ne + 0x28, 0x40);    // module references
    put16(ne + 0x2A, 0x40);    // imported names
    put16(ne + 0x32, 4);       // alignment shift
    image[ne + 0x36] = 2;      // target: Windows
    put16(ne + 0x3E, 0x030A);  // Windows 3.10
    return image;
}

// A DOS program: an MZ header and code that ends at once (INT 21h, AH=4Ch), no new header.
inline std::string MinimalDosImage() {
    std::string image(0x40, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    image[0x02] = 0x45;                               // bytes on the last page
    image[0x04] = 1;                                  // pages
    image[0x08] = 4;                                  // header paragraphs
    image += std::string("\xB8\x00\x4C\xCD\x21", 5);  // mov ax, 4C00h; int 21h
    return image;
}

}  // namespace talmod::e2e
