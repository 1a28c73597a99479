#include "app/file_kind.h"

namespace talmod {

namespace {

constexpr uint32_t kNewHeaderOffset = 0x3C;  // e_lfanew
constexpr uint16_t kImageFileDll = 0x2000;   // IMAGE_FILE_DLL
constexpr uint16_t kSubsystemConsole = 3;    // IMAGE_SUBSYSTEM_WINDOWS_CUI
// Offsets from the PE signature: the COFF header follows it, then the optional header, whose
// Subsystem field sits at the same place in PE32 and PE32+.
constexpr uint32_t kCharacteristics = 4 + 18;
constexpr uint32_t kOptionalHeaderSize = 4 + 16;
constexpr uint32_t kOptionalHeader = 4 + 20;
constexpr uint32_t kSubsystem = kOptionalHeader + 68;

uint16_t Word(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Dword(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool ReadWord(const ReadBytes& read, uint32_t offset, uint16_t& value) {
    unsigned char bytes[2];
    if (!read(offset, bytes, sizeof bytes)) {
        return false;
    }
    value = Word(bytes);
    return true;
}

}  // namespace

FileKind ClassifyExecutable(const ReadBytes& read) {
    unsigned char dos[kNewHeaderOffset + 4];
    if (!read(0, dos, 2) || dos[0] != 'M' || dos[1] != 'Z') {
        return FileKind::NotExecutable;
    }
    if (!read(0, dos, sizeof dos)) {
        return FileKind::Other;  // too short for a new header: a DOS program at most
    }
    const uint32_t header = Dword(dos + kNewHeaderOffset);
    unsigned char signature[4];
    // An offset that would wrap is no new header either.
    if (header > UINT32_MAX - kSubsystem - 2 || !read(header, signature, 2)) {
        return FileKind::Other;
    }
    if (signature[0] == 'N' && signature[1] == 'E') {
        return FileKind::SixteenBit;
    }
    if (!read(header, signature, 4) || signature[0] != 'P' || signature[1] != 'E' || signature[2] != 0 ||
        signature[3] != 0) {
        return FileKind::Other;
    }
    uint16_t characteristics = 0;
    if (!ReadWord(read, header + kCharacteristics, characteristics)) {
        return FileKind::Other;  // a cut PE header: the start will tell
    }
    if ((characteristics & kImageFileDll) != 0) {
        return FileKind::NotExecutable;
    }
    uint16_t optionalSize = 0;
    uint16_t subsystem = 0;
    if (ReadWord(read, header + kOptionalHeaderSize, optionalSize) &&
        optionalSize >= kSubsystem - kOptionalHeader + 2 && ReadWord(read, header + kSubsystem, subsystem) &&
        subsystem == kSubsystemConsole) {
        return FileKind::Console;
    }
    return FileKind::Windows;
}

}  // namespace talmod
