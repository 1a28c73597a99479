// libFuzzer target over the reader of saved lists (tsv, csv, json): every input is either read
// into rows or refused with the number of a line that exists; rows that were read survive a
// trip through csv unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/compare.h"
#include "console/module_table.h"
#include "console/text_codec.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    talmod::console::Windows1252Codec codec;
    std::vector<talmod::console::CompareRow> rows;
    try {
        rows = talmod::console::ReadBaseline(text, codec);
    } catch (const talmod::console::BaselineError& e) {
        int lines = 1;
        for (char c : text) {
            lines += c == '\n';
        }
        Check(e.line >= 1 && e.line <= lines);
        return 0;
    }
    std::string csv = "Name,Productname,Filename,Fileversion,Filesize,Filedate,Filetime,Check\r\n";
    for (const auto& row : rows) {
        Check(!row.cells[0].empty());
        for (size_t i = 0; i < row.cells.size(); ++i) {
            csv += (i == 0 ? "" : ",") + talmod::console::CsvField(row.cells[i]);
        }
        csv += "\r\n";
    }
    const auto again = talmod::console::ReadBaseline(csv, codec);
    Check(again.size() == rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        Check(again[r].cells == rows[r].cells);
    }
    return 0;
}
