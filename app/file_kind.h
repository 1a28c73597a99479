#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace talmod {

// What the header of a file says it is, read before the check starts anything.
enum class FileKind {
    Unknown,        // the file could not be read: the start will tell
    NotExecutable,  // no MZ header, or a PE image marked as a DLL
    SixteenBit,     // an NE image (16-bit Windows)
    Windows,        // a PE program of any subsystem but the console
    Console,        // a PE program of the console subsystem
    Other,          // an MZ file with neither a PE nor an NE header (DOS, LE, ...): the start will tell
};

// Reads size bytes at offset into out; false when the file holds fewer.
using ReadBytes = std::function<bool(uint32_t offset, void* out, size_t size)>;

FileKind ClassifyExecutable(const ReadBytes& read);

}  // namespace talmod
