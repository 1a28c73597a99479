#pragma once

#include <array>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/options.h"

namespace talmod::console {

class TextCodec;
struct ModuleTable;

// A row in the columns of the grid: name, product, path, file version, size, date, time, Check.
struct CompareRow {
    std::array<std::string, 8> cells;
    int line = 0;  // where the row stood in its file; 0 for the current list
};

// A baseline that cannot be read; line is the first bad line (0: the file as a whole).
class BaselineError : public std::runtime_error {
  public:
    BaselineError(int line, const std::string& message) : std::runtime_error(message), line(line) {}
    int line;
};

// The rows of a saved list: a window edition's clipboard export, or talmodc's tsv, csv or json
// (the format is told from the text). Raises BaselineError.
std::vector<CompareRow> ReadBaseline(const std::string& text, TextCodec& codec);

// The current list's rows.
std::vector<CompareRow> RowsOf(const ModuleTable& table);

struct Comparison {
    std::vector<std::string> lines;  // one per difference, without line end
    int changed = 0;
    int onlyHere = 0;
    int onlyInBaseline = 0;
    bool Any() const { return changed + onlyHere + onlyInBaseline > 0; }
};

// Rows are matched by module name ignoring case; several of one name are matched by path first.
// Every difference is one line: "changed", "only here" or "only in baseline", TAB, the module,
// and for a changed one each differing column as TAB, name, ": ", old, " -> ", new.
Comparison Compare(const std::vector<CompareRow>& current, const std::vector<CompareRow>& baseline,
                   const std::set<Column>& ignore);

// The lines and the summary, each ending in CR LF.
std::string ComparisonText(const Comparison& comparison);

}  // namespace talmod::console
