/*
 * Reads a saved module list in one of three formats, compares it with the current list and renders
 * the differences as text. ReadBaseline tells the format from the start of the text and hands over
 * to the TSV, CSV or JSON reader; RowsOf brings the live grid into the same CompareRow shape, so
 * Compare need not know where a row came from. Cells are compared as strings, and input a reader
 * rejects raises BaselineError instead of returning a partial list. Compare groups both sides by
 * folded module name and pairs rows within a group; ComparisonText prints its lines and counts.
 */
#include "console/compare.h"

#include <algorithm>
#include <map>

#include "console/json.h"
#include "console/module_table.h"
#include "console/text_codec.h"

namespace talmod::console {

namespace {

// The order is shared by the heading lists below, CompareRow::cells and the grid columns, which
// RowsOf copies index for index. kCells is the count, 8, and must stay equal to the size of
// CompareRow::cells.
enum Cell { kName, kProduct, kPath, kFileVersion, kSize, kDate, kTime, kCheck, kCells };

// The headings of both languages, and the German one as an editor that saved the file as
// UTF-8 leaves it.
const std::vector<std::array<const char*, kCells>> kHeadings = {
    {"Name", "Produktname", "Filename", "Fileversion", "Filegr\xF6sse", "Filedatum", "Filezeit", "Check"},
    {"Name", "Produktname", "Filename", "Fileversion", "Filegr\xC3\xB6sse", "Filedatum", "Filezeit", "Check"},
    {"Name", "Productname", "Filename", "Fileversion", "Filesize", "Filedate", "Filetime", "Check"},
};

// A list may carry this extra column after the eight; its values are dropped in RowFromCells and
// take no part in the comparison.
const std::vector<std::string> kSeenHeadings = {"Gesehen (s)", "Seen (s)"};

struct ColumnCell {
    Column column;
    Cell cell;
};
// The order here is the order of the columns in a "changed" line. The name is absent because
// Compare pairs rows by it, so paired names can differ only in letter case.
constexpr ColumnCell kCompared[] = {
    {Column::Product, kProduct}, {Column::Path, kPath}, {Column::Version, kFileVersion}, {Column::Size, kSize},
    {Column::Date, kDate},       {Column::Time, kTime}, {Column::Check, kCheck},
};

// Maps only a to z, whatever the locale; other bytes, such as 0xF6, stay as they are. Both sides
// of a lookup or comparison must be folded.
std::string Folded(const std::string& text) {
    std::string folded = text;
    for (char& c : folded) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return folded;
}

// Lines split at LF, a CR before it dropped; a last line without an end counts too.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // Taken before end is moved back over a CR. For "a\r\nb" end is 2 and next is 3; end then
        // drops to 1, giving the line "a", and the search goes on at "b".
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start && text[end - 1] == '\r') {
            --end;
        }
        lines.push_back(text.substr(start, end - start));
        start = next;
    }
    return lines;
}

void CheckHeading(const std::vector<std::string>& cells) {
    // The size is tested first, because cells[kCells] exists only in a row of nine.
    if (cells.size() == kCells + 1 &&
        std::find(kSeenHeadings.begin(), kSeenHeadings.end(), cells[kCells]) == kSeenHeadings.end()) {
        throw BaselineError(1, "the heading row's ninth column is not the watch column");
    }
    if (cells.size() != kCells && cells.size() != kCells + 1) {
        throw BaselineError(1, "the heading row has " + std::to_string(cells.size()) + " columns, not 8");
    }
    // One list must match in all eight cells, byte for byte; a mix of German and English headings
    // is rejected.
    for (const auto& headings : kHeadings) {
        bool same = true;
        for (int i = 0; i < kCells; ++i) {
            same = same && cells[static_cast<size_t>(i)] == headings[static_cast<size_t>(i)];
        }
        if (same) {
            return;
        }
    }
    throw BaselineError(1, "the heading row is not TALMOD's (Name, Produktname/Productname, Filename, ...)");
}

// columns is the width of the heading, 8 or 9, so a file must keep one width throughout. A ninth
// cell is counted but not copied. The cells come by value so that they can be moved into the row.
CompareRow RowFromCells(std::vector<std::string> cells, size_t columns, int line) {
    if (cells.size() != columns) {
        throw BaselineError(line, "the row has " + std::to_string(cells.size()) + " columns, not " +
                                      std::to_string(columns));
    }
    CompareRow row;
    for (int i = 0; i < kCells; ++i) {
        row.cells[static_cast<size_t>(i)] = std::move(cells[static_cast<size_t>(i)]);
    }
    if (row.cells[kName].empty()) {
        throw BaselineError(line, "the row has no module name");
    }
    row.line = line;
    return row;
}

// Empty cells are kept: "a\t\tb" gives three. An empty line gives one empty cell, so a blank line
// between rows fails the column count in RowFromCells.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> cells;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        if (tab == std::string::npos) {
            cells.push_back(line.substr(start));
            return cells;
        }
        cells.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

std::vector<CompareRow> ReadTsv(const std::string& text) {
    std::vector<std::string> lines = Lines(text);
    // An editor may leave empty lines after the last row.
    while (lines.size() > 1 && lines.back().empty()) {
        lines.pop_back();
    }
    // lines[0] exists because ReadBaseline has already refused blank text and the loop above stops
    // at one line.
    const std::vector<std::string> heading = SplitTabs(lines[0]);
    CheckHeading(heading);
    std::vector<CompareRow> rows;
    for (size_t i = 1; i < lines.size(); ++i) {
        rows.push_back(RowFromCells(SplitTabs(lines[i]), heading.size(), static_cast<int>(i) + 1));
    }
    return rows;
}

// RFC 4180 records; a quoted field may hold line ends. Each record carries the line it starts on.
struct CsvRecord {
    std::vector<std::string> fields;
    int line;
};

// One pass with pos as the cursor: the inner loop collects fields until no comma follows, then the
// line end is consumed. Each round either throws or adds a record, so a text that is not empty
// gives at least one.
std::vector<CsvRecord> CsvRecords(const std::string& text) {
    std::vector<CsvRecord> records;
    size_t pos = 0;
    int line = 1;
    while (pos < text.size()) {
        CsvRecord record{{}, line};
        for (;;) {
            std::string field;
            if (pos < text.size() && text[pos] == '"') {
                ++pos;
                for (;;) {
                    if (pos >= text.size()) {
                        // Reported at the start of the record, since by now line may have run on
                        // to the end of the text.
                        throw BaselineError(record.line, "a quoted field is not closed");
                    }
                    const char c = text[pos++];
                    if (c == '"') {
                        // A doubled quote stands for one quote and the field goes on: "a""b"
                        // yields a"b. A single one closes the field.
                        if (pos < text.size() && text[pos] == '"') {
                            field += '"';
                            ++pos;
                            continue;
                        }
                        break;
                    }
                    if (c == '\n') {
                        ++line;
                    }
                    field += c;
                }
                if (pos < text.size() && text[pos] != ',' && text[pos] != '\r' && text[pos] != '\n') {
                    throw BaselineError(line, "text after a quoted field");
                }
            } else {
                while (pos < text.size() && text[pos] != ',' && text[pos] != '\r' && text[pos] != '\n') {
                    if (text[pos] == '"') {
                        throw BaselineError(line, "a quote inside an unquoted field");
                    }
                    field += text[pos++];
                }
            }
            record.fields.push_back(std::move(field));
            // A comma promises another field, even at the end of the text: "a," gives two fields,
            // the second one empty.
            if (pos < text.size() && text[pos] == ',') {
                ++pos;
                continue;
            }
            break;
        }
        if (pos < text.size() && text[pos] == '\r') {
            ++pos;
        }
        if (pos < text.size() && text[pos] == '\n') {
            ++pos;
            // A CR as the very last character is accepted without its LF; before anything else it
            // raises the error below.
            ++line;
        } else if (pos < text.size()) {
            throw BaselineError(line, "a CR without LF");
        }
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<CompareRow> ReadCsv(const std::string& text) {
    std::vector<CsvRecord> records = CsvRecords(text);
    // A blank line comes out of CsvRecords as a record with one empty field. Such records are
    // dropped at the end only, and the heading is always kept.
    while (records.size() > 1 && records.back().fields.size() == 1 && records.back().fields[0].empty()) {
        records.pop_back();
    }
    CheckHeading(records[0].fields);
    const size_t columns = records[0].fields.size();
    std::vector<CompareRow> rows;
    for (size_t i = 1; i < records.size(); ++i) {
        // The record's own line is used, not its index, because quoted fields may span several
        // lines.
        rows.push_back(RowFromCells(std::move(records[i].fields), columns, records[i].line));
    }
    return rows;
}

// A wrong type is reported at the value's line, a missing member at the module's. JSON text is
// UTF-8 and goes through the codec, while TSV and CSV cells keep their bytes as read.
std::string JsonCell(const JsonValue& module, const char* key, TextCodec& codec) {
    const JsonValue* value = module.Member(key);
    if (value == nullptr || value->kind != JsonValue::Kind::String) {
        throw BaselineError(value != nullptr ? value->line : module.line,
                            std::string("the module has no text \"") + key + "\"");
    }
    return codec.FromUtf8(value->text);
}

// Members that are not asked for here are ignored. The pointer modules refers into document, which
// must therefore live until the loop ends.
std::vector<CompareRow> ReadJson(const std::string& text, TextCodec& codec) {
    JsonValue document;
    try {
        document = ParseJson(text);
    } catch (const JsonError& e) {
        // Callers of ReadBaseline expect a single exception type, so the parser's error is passed
        // on with its line.
        throw BaselineError(e.line, e.what());
    }
    const JsonValue* modules = document.kind == JsonValue::Kind::Object ? document.Member("modules") : nullptr;
    if (modules == nullptr || modules->kind != JsonValue::Kind::Array) {
        throw BaselineError(document.line, "the json has no \"modules\" list");
    }
    std::vector<CompareRow> rows;
    for (const JsonValue& module : modules->items) {
        if (module.kind != JsonValue::Kind::Object) {
            throw BaselineError(module.line, "a module is not a json object");
        }
        CompareRow row;
        row.line = module.line;
        row.cells[kName] = JsonCell(module, "name", codec);
        row.cells[kProduct] = JsonCell(module, "product", codec);
        row.cells[kPath] = JsonCell(module, "path", codec);
        row.cells[kFileVersion] = JsonCell(module, "fileVersion", codec);
        const JsonValue* size = module.Member("size");
        // The parser has already checked the form of the number, so this only has to refuse
        // fractions and exponents such as 1.5 or 1e3. The literal is kept as text because sizes
        // are compared as strings.
        if (size == nullptr || size->kind != JsonValue::Kind::Number ||
            size->text.find_first_not_of("-0123456789") != std::string::npos) {
            throw BaselineError(size != nullptr ? size->line : module.line, "the module has no whole number \"size\"");
        }
        row.cells[kSize] = size->text;
        row.cells[kDate] = JsonCell(module, "date", codec);
        row.cells[kTime] = JsonCell(module, "time", codec);
        row.cells[kCheck] = JsonCell(module, "check", codec);
        if (row.cells[kName].empty()) {
            throw BaselineError(module.line, "the module has no name");
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

struct Difference {
    std::string key;  // folded name, for the order of the lines
    std::string line;
};

// Adds at most one line for a pair of rows, however many columns differ, and counts it once. It
// touches only the counter in result; the text goes to out, to be sorted later.
void AddChanged(const CompareRow& now, const CompareRow& before, const std::set<Column>& ignore,
                std::vector<Difference>& out, Comparison& result) {
    std::string columns;
    for (const ColumnCell& compared : kCompared) {
        if (ignore.count(compared.column) != 0) {
            continue;
        }
        const std::string& old = before.cells[compared.cell];
        const std::string& current = now.cells[compared.cell];
        // Windows names files without regard to letter case: C:\Windows is C:\windows.
        const bool same = compared.cell == kPath ? Folded(old) == Folded(current) : old == current;
        if (!same) {
            columns += std::string("\t") + ColumnName(compared.column) + ": " + old + " -> " + current;
        }
    }
    if (!columns.empty()) {
        ++result.changed;
        out.push_back({Folded(now.cells[kName]), "changed\t" + now.cells[kName] + columns});
    }
}

}  // namespace

// The byte order mark is removed first, since it would otherwise spoil both the test for '{' and
// the first heading.
std::vector<CompareRow> ReadBaseline(const std::string& input, TextCodec& codec) {
    std::string text = input;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text.erase(0, 3);
    }
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        throw BaselineError(1, "the baseline is empty");
    }
    // White space may precede the '{'. The other two formats must have their heading on the very
    // first line.
    if (text[first] == '{') {
        return ReadJson(text, codec);
    }
    // A tab in the heading line decides for TSV; tabs further down do not count, as a CSV field
    // may contain them.
    const std::string firstLine = text.substr(0, text.find('\n'));
    if (firstLine.find('\t') != std::string::npos) {
        return ReadTsv(text);
    }
    return ReadCsv(text);
}

// Starts at 1, so row 0 of the grid never becomes a module. The line of each row stays 0.
std::vector<CompareRow> RowsOf(const ModuleTable& table) {
    std::vector<CompareRow> rows;
    for (int r = 1; r < table.grid.RowCount(); ++r) {
        CompareRow row;
        for (int c = 0; c < kCells; ++c) {
            row.cells[static_cast<size_t>(c)] = table.grid.Cell(c, r);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The ignored columns only keep differences from being reported: the path still guides the
// pairing, and rows without a partner are listed in any case.
Comparison Compare(const std::vector<CompareRow>& current, const std::vector<CompareRow>& baseline,
                   const std::set<Column>& ignore) {
    Comparison result;
    // The maps hold pointers into the two argument vectors, which stay unchanged during the call.
    std::map<std::string, std::vector<const CompareRow*>> here, before;
    for (const CompareRow& row : current) {
        here[Folded(row.cells[kName])].push_back(&row);
    }
    for (const CompareRow& row : baseline) {
        before[Folded(row.cells[kName])].push_back(&row);
    }
    std::vector<Difference> differences;
    for (auto& [name, rows] : here) {
        // A copy from which each partner is erased once used, so that no baseline row is paired
        // twice.
        std::vector<const CompareRow*> old = before.count(name) ? before[name] : std::vector<const CompareRow*>();
        std::vector<const CompareRow*> unmatched;
        // Same name and path first; what is left is paired in order, the rest has no partner.
        for (const CompareRow* row : rows) {
            auto same = std::find_if(old.begin(), old.end(), [&](const CompareRow* o) {
                return Folded(o->cells[kPath]) == Folded(row->cells[kPath]);
            });
            if (same != old.end()) {
                AddChanged(*row, **same, ignore, differences, result);
                old.erase(same);
            } else {
                unmatched.push_back(row);
            }
        }
        // This waits until every path match is made. With current paths a, b and baseline paths b,
        // x, the row a is set aside, b takes b, and only then is a paired with x as a changed
        // path. In a single pass a would have taken b.
        for (const CompareRow* row : unmatched) {
            if (!old.empty()) {
                AddChanged(*row, *old.front(), ignore, differences, result);
                old.erase(old.begin());
            } else {
                ++result.onlyHere;
                differences.push_back({name, "only here\t" + row->cells[kName] + "\t" + row->cells[kPath]});
            }
        }
        // Writes back what is left, so the loop below reports only rows without a partner. For a
        // name missing from the baseline this stores an empty list, which yields no line.
        before[name] = old;
    }
    for (const auto& [name, rows] : before) {
        for (const CompareRow* row : rows) {
            ++result.onlyInBaseline;
            differences.push_back({name, "only in baseline\t" + row->cells[kName] + "\t" + row->cells[kPath]});
        }
    }
    // Merges the baseline-only lines in among the others by name. The sort must be stable to keep
    // the order within one name: path matches, then the remaining rows, then those only in the
    // baseline.
    std::stable_sort(differences.begin(), differences.end(),
                     [](const Difference& a, const Difference& b) { return a.key < b.key; });
    for (Difference& d : differences) {
        result.lines.push_back(std::move(d.line));
    }
    return result;
}

std::string ComparisonText(const Comparison& comparison) {
    std::string text;
    for (const std::string& line : comparison.lines) {
        text += line + "\r\n";
    }
    // Each counter goes up together with one added line, so a total of 0 also means that no lines
    // were printed. With 2, 1 and 0 the summary reads "3 differences: 2 changed, 1 only here, 0
    // only in baseline".
    const int total = comparison.changed + comparison.onlyHere + comparison.onlyInBaseline;
    if (total == 0) {
        text += "no differences\r\n";
    } else {
        text += std::to_string(total) + (total == 1 ? " difference: " : " differences: ") +
                std::to_string(comparison.changed) + " changed, " + std::to_string(comparison.onlyHere) +
                " only here, " + std::to_string(comparison.onlyInBaseline) + " only in baseline\r\n";
    }
    return text;
}

}  // namespace talmod::console
