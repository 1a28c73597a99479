#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "inspect/locale_format.h"
#include "inspect/module_list.h"
#include "ui/grid_model.h"

namespace talmod::console {

class TextCodec;

// When a watched module was seen, in seconds from the end of the walk.
struct SeenTimes {
    double first = 0;
    double last = 0;
    bool unloaded = false;  // gone again before the watch ended
};

// What the console edition knows of one row beyond its eight grid cells.
struct RowFacts {
    std::string productVersion;
    bool fileFound = false;
    CivilDateTime lastWriteUtc;
    std::string sha256;  // with --hash; empty when the file could not be read
    SeenTimes seen;      // with --watch
};

// One check's list: the grid as the window edition fills it (headings in row 0) and the facts
// of rows 1 to n.
struct ModuleTable {
    std::string program;
    uint32_t processId = 0;
    int bitness = 0;  // 32 or 64; 0 when unknown
    std::string snapshotUtc;
    int languageCode = 1;
    bool watch = false;
    bool hash = false;
    GridModel grid{8, 2, 1};
    std::vector<RowFacts> facts;  // facts[i] belongs to grid row i + 1
};

// The grid's eight headings in the language (1 German, anything else English).
void SetHeadings(GridModel& grid, int languageCode);

// The facts of list's records, in list order (the order of the filled grid's rows).
std::vector<RowFacts> FactsOf(const ModuleList& list);

// "2026-12-22T09:30:30Z".
std::string IsoUtc(const CivilDateTime& t);

// The ninth column's heading and a row's text there: first and last second seen, and the mark.
std::string SeenHeading(int languageCode);
std::string SeenText(const SeenTimes& seen, int languageCode);

// tsv: without the watch exactly the window edition's clipboard text; with it a ninth column.
std::string TsvText(const ModuleTable& table);
// RFC 4180 with the same rows, CR LF line ends, ANSI texts.
std::string CsvText(const ModuleTable& table);
// UTF-8 json; ends with the set value.
std::string JsonText(const ModuleTable& table, TextCodec& codec);

// One RFC 4180 field: quoted when it holds a comma, a quote, CR or LF.
std::string CsvField(const std::string& text);

// Eight upper-case hex digits of the SHA-256 over the sorted lines of the rows' lower-case
// name, file version, product version, size and UTC last-write time. Paths and local times
// stay out: the same files in other folders or time zones give the same value.
std::string SetValue(const ModuleTable& table);
std::string SetValueLine(const std::string& setValue, int languageCode);

}  // namespace talmod::console
