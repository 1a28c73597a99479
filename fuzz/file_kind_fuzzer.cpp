// libFuzzer target over the header read that tells a program's kind before it is started. Any
// read outside the input is caught by ASan; the checks below catch answers the bytes cannot give.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/file_kind.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto read = [&](uint32_t offset, void* out, size_t count) {
        if (offset > size || size - offset < count) {
            return false;
        }
        std::memcpy(out, data + offset, count);
        return true;
    };
    const talmod::FileKind kind = talmod::ClassifyExecutable(read);
    const bool mz = size >= 2 && data[0] == 'M' && data[1] == 'Z';
    if (!mz) {
        Check(kind == talmod::FileKind::NotExecutable);
    }
    Check(kind != talmod::FileKind::Unknown);  // only a file that cannot be opened is unknown
    if (kind == talmod::FileKind::SixteenBit || kind == talmod::FileKind::Windows ||
        kind == talmod::FileKind::Console) {
        Check(size >= 0x40);
    }
    Check(talmod::ClassifyExecutable(read) == kind);
    return 0;
}
