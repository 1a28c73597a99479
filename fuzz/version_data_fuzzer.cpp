// libFuzzer target over the walk of raw version data in both layouts and the lookup on top of
// it. Any read outside the input is caught by ASan; the checks below catch wrong answers that
// stay inside it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "inspect/test/version_fake_api.h"
#include "inspect/version_data.h"
#include "inspect/version_lookup.h"

namespace {

using talmod::VersionLayout;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void QueryAll(uint8_t* buffer, size_t size) {
    static const char* const kSubBlocks[] = {
        "\\",
        "\\FILEVERSION",
        "\\VarFileInfo\\Translation",
        "\\StringFileInfo\\040904E4\\FileVersion",
        "\\StringFileInfo\\040904b0\\ProductName",
        "\\\\StringFileInfo\\\\",
    };
    for (const char* subBlock : kSubBlocks) {
        const uint8_t* value = nullptr;
        uint32_t length = 0;
        if (talmod::QueryVersionData(buffer, size, subBlock, &value, &length)) {
            Check(value >= buffer && length <= size && value + length <= buffer + size);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Heap copies of exactly the input's size, so that a read past the end is seen.
    std::vector<uint8_t> bytes(data, data + size);
    const uint8_t* d = bytes.data();

    for (VersionLayout layout : {VersionLayout::SingleByte, VersionLayout::Wide}) {
        std::string first = talmod::FirstTableKey(d, size, layout);
        if (!first.empty()) {
            Check(talmod::TableKeyPresent(d, size, layout, first));
        }
        talmod::TableKeyPresent(d, size, layout, "040904E4");
    }
    talmod::PieceKeyPresent(d, size, "040904E4");
    std::string pieceKey = talmod::PieceFallbackKey(d, size);
    Check(pieceKey.size() < size || pieceKey.empty());
    talmod::KeyPresent(d, size, "GAGA");
    talmod::FallbackKey(d, size);
    talmod::TranslationKey(d, size);

    std::vector<uint8_t> exact(bytes);
    QueryAll(exact.data(), exact.size());

    // The lookup on a fake API serving the input as a file's version data, with the spare space
    // the real API reports for the 32-bit layout.
    talmod::testdata::FakeVersionApi api;
    api.Add("fuzz.dll", bytes);
    talmod::VersionLookup lookup(api);
    for (const char* name : {"FileVersion", "ProductName", "ProductVersion"}) {
        std::string value = lookup.GetVersionValue("fuzz.dll", name);
        Check(value.size() <= 2 * size + 4);
    }
    if (!lookup.Key().empty() && talmod::DetectVersionLayout(d, size) == VersionLayout::Wide) {
        // A key in the 32-bit layout is always that of a string table in the data as the lookup
        // read it, spare space included.
        std::vector<uint8_t> spare(talmod::testdata::ReportedSize(bytes));
        std::copy(bytes.begin(), bytes.end(), spare.begin());
        Check(talmod::TableKeyPresent(spare.data(), spare.size(), VersionLayout::Wide, lookup.Key()));
    }
    return 0;
}
