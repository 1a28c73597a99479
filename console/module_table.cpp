/*
 * Turns a filled module grid and the facts kept beside it into the texts the console prints:
 * tab-separated, comma-separated and json, plus a short hash that stands for the whole list. Grid
 * row 0 holds the headings, so the writers pair row r with facts[r - 1], and the caller has to
 * fill both to matching lengths before calling them. Texts stay in the ANSI code page except in
 * the json writer, which converts them to UTF-8. That writer also embeds the hash; for the other
 * formats the caller prints it as a line of its own.
 */
#include "console/module_table.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "app/language.h"
#include "console/json.h"
#include "console/sha256.h"
#include "console/text_codec.h"
#include "output/clipboard_text.h"

namespace talmod::console {

namespace {

constexpr int kColumns = 8;

// Lets ApplyLanguage write its headings straight into row 0 of a grid. The caption calls do
// nothing, since the console has no window or menu to name. It holds a reference, so the grid must
// outlive it.
class HeadingTarget final : public LanguageTarget {
  public:
    explicit HeadingTarget(GridModel& grid) : grid_(grid) {}
    void SetWindowCaption(const std::string&) override {}
    void SetCaption(CaptionItem, const std::string&) override {}
    void SetHeading(int column, const std::string& heading) override { grid_.SetCell(column, 0, heading); }

  private:
    GridModel& grid_;
};

// Windows-1252 letters to lower case: ASCII, the accented capitals and the three in 0x8A-0x9F.
char LowerLetter(char c) {
    // Plain char may be signed, and then 0xC4 would be negative and miss the ranges below.
    const unsigned char u = static_cast<unsigned char>(c);
    // 0xD7 is the multiplication sign in the middle of the accented capitals and has no lower
    // case. For the rest the distance is 0x20, so 0xC4 becomes 0xE4.
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) {
        return static_cast<char>(u + 0x20);
    }
    // These three sit 0x10 below their small letters: 0x8A becomes 0x9A.
    if (u == 0x8A || u == 0x8C || u == 0x8E) {
        return static_cast<char>(u + 0x10);
    }
    if (u == 0x9F) {
        return static_cast<char>(0xFF);
    }
    return c;
}

std::string Seconds2(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", seconds);
    return text;
}

// The order is the grid's column order, because the values are passed to GridModel::Cell as column
// numbers.
enum Cell { kName, kProduct, kPath, kFileVersion, kSize, kDate, kTime, kCheck };

}  // namespace

void SetHeadings(GridModel& grid, int languageCode) {
    HeadingTarget target(grid);
    ApplyLanguage(languageCode == 1 ? 1 : 2, target);
}

std::vector<RowFacts> FactsOf(const ModuleList& list) {
    // Sized first, so facts[i] matches record i. The hash and the seen times keep their defaults
    // here; the caller fills them in later.
    std::vector<RowFacts> facts(list.Count());
    for (size_t i = 0; i < list.Count(); ++i) {
        const ModuleRecord& record = list.Record(i);
        facts[i].productVersion = record.ProductVersion;
        facts[i].fileFound = record.FileFound;
        facts[i].lastWriteUtc = record.LastWriteUtc;
    }
    return facts;
}

std::string IsoUtc(const CivilDateTime& t) {
    char text[40];
    // SetValue hashes this text, so a change to the format changes the set value of lists with
    // dated files.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

std::string SeenHeading(int languageCode) {
    return languageCode == 1 ? "Gesehen (s)" : "Seen (s)";
}

std::string SeenText(const SeenTimes& seen, int languageCode) {
    // A module seen from the walk until 1.25 s and then gone reads "0.00-1.25 unloaded".
    std::string text = Seconds2(seen.first) + "-" + Seconds2(seen.last);
    if (seen.unloaded) {
        text += languageCode == 1 ? " entladen" : " unloaded";
    }
    return text;
}

std::string TsvText(const ModuleTable& table) {
    if (!table.watch) {
        return ClipboardText(table.grid);
    }
    std::string text;
    for (int row = 0; row < table.grid.RowCount(); ++row) {
        for (int col = 0; col < kColumns; ++col) {
            text += table.grid.Cell(col, row);
            // The tab follows each of the eight cells, the last included, so the ninth column
            // joins on without a separator of its own.
            text += '\t';
        }
        // Row 0 has no facts entry, and row - 1 would wrap to a huge index there, so the heading
        // is chosen first.
        text += row == 0 ? SeenHeading(table.languageCode)
                         : SeenText(table.facts[static_cast<size_t>(row - 1)].seen, table.languageCode);
        text += "\r\n";
    }
    return text;
}

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    // An inner quote is doubled and the whole field wrapped: a"b becomes "a""b".
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
    return out;
}

std::string CsvText(const ModuleTable& table) {
    std::string text;
    for (int row = 0; row < table.grid.RowCount(); ++row) {
        for (int col = 0; col < kColumns; ++col) {
            if (col > 0) {
                text += ',';
            }
            text += CsvField(table.grid.Cell(col, row));
        }
        if (table.watch) {
            text += ',';
            text += CsvField(row == 0 ? SeenHeading(table.languageCode)
                                      : SeenText(table.facts[static_cast<size_t>(row - 1)].seen,
                                                 table.languageCode));
        }
        text += "\r\n";
    }
    return text;
}

std::string JsonText(const ModuleTable& table, TextCodec& codec) {
    // Conversion comes before the json quoting, because the document is UTF-8 while grid and facts
    // hold ANSI text.
    auto str = [&codec](const std::string& ansi) { return JsonString(codec.ToUtf8(ansi)); };
    std::string text = "{\n";
    text += "  \"program\": " + str(table.program) + ",\n";
    text += "  \"processId\": " + std::to_string(table.processId) + ",\n";
    text += "  \"bitness\": " + (table.bitness != 0 ? std::to_string(table.bitness) : std::string("null")) + ",\n";
    text += "  \"snapshotTime\": " + JsonString(table.snapshotUtc) + ",\n";
    text += "  \"modules\": [";
    const GridModel& grid = table.grid;
    for (int row = 1; row < grid.RowCount(); ++row) {
        const RowFacts& facts = table.facts[static_cast<size_t>(row - 1)];
        // The comma is written before each object but the first, so none is left over after the
        // last.
        text += row == 1 ? "\n" : ",\n";
        text += "    {\"name\": " + str(grid.Cell(kName, row));
        text += ", \"product\": " + str(grid.Cell(kProduct, row));
        text += ", \"path\": " + str(grid.Cell(kPath, row));
        text += ", \"fileVersion\": " + str(grid.Cell(kFileVersion, row));
        text += ", \"productVersion\": " + str(facts.productVersion);
        // The size is the one grid cell written as a json number, so its text goes in without
        // quotes.
        text += ", \"size\": " + grid.Cell(kSize, row);
        text += ", \"lastWrite\": " + (facts.fileFound ? JsonString(IsoUtc(facts.lastWriteUtc)) : std::string("null"));
        text += ", \"date\": " + str(grid.Cell(kDate, row));
        text += ", \"time\": " + str(grid.Cell(kTime, row));
        text += ", \"check\": " + str(grid.Cell(kCheck, row));
        if (table.hash) {
            text += ", \"sha256\": " + (facts.sha256.empty() ? std::string("null") : JsonString(facts.sha256));
        }
        if (table.watch) {
            char seen[96];
            std::snprintf(seen, sizeof seen, ", \"firstSeen\": %.2f, \"lastSeen\": %.2f, \"unloaded\": %s",
                          facts.seen.first, facts.seen.last, facts.seen.unloaded ? "true" : "false");
            text += seen;
        }
        text += "}";
    }
    // With no module rows the bracket closes at once, giving "modules": [] on one line.
    text += grid.RowCount() > 1 ? "\n  ],\n" : "],\n";
    text += "  \"setValue\": " + JsonString(SetValue(table)) + "\n";
    text += "}\n";
    return text;
}

std::string SetValue(const ModuleTable& table) {
    std::vector<std::string> lines;
    const GridModel& grid = table.grid;
    for (int row = 1; row < grid.RowCount(); ++row) {
        const RowFacts& facts = table.facts[static_cast<size_t>(row - 1)];
        // A copy, because the letters are changed in place and the grid must keep the name as it
        // was.
        std::string name = grid.Cell(kName, row);
        std::transform(name.begin(), name.end(), name.begin(), LowerLetter);
        // The tabs keep neighbouring fields apart: without them "1" before "23" and "12" before
        // "3" would hash alike. A file that was not found leaves its time empty but still adds a
        // line.
        lines.push_back(name + '\t' + grid.Cell(kFileVersion, row) + '\t' + facts.productVersion + '\t' +
                        grid.Cell(kSize, row) + '\t' + (facts.fileFound ? IsoUtc(facts.lastWriteUtc) : "") + '\n');
    }
    // The hash depends on byte order, so sorting makes the value independent of the order of the
    // grid's rows.
    std::sort(lines.begin(), lines.end());
    Sha256 sha;
    for (const std::string& line : lines) {
        sha.Update(line);
    }
    const auto digest = sha.Finish();
    // The first 4 of the digest's bytes, at two digits each, give the eight digits.
    std::string hex = HexText(digest.data(), 4);
    std::transform(hex.begin(), hex.end(), hex.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
    return hex;
}

std::string SetValueLine(const std::string& setValue, int languageCode) {
    return (languageCode == 1 ? "Listenwert: " : "Set value: ") + setValue + "\r\n";
}

}  // namespace talmod::console
