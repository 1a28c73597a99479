/*
 * Turns the command line into an Options value, or raises UsageError with the reason. One pass
 * goes through the arguments from left to right, with small parsers for seconds, process ids and
 * column lists that refuse bad text on the spot. Rules about which options go together are checked
 * after that pass, so the order in which the user types them does not matter there. One name table
 * serves both the reading of --ignore and the way back from column to name.
 */
#include "console/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace talmod::console {

namespace {

struct ColumnNameEntry {
    Column column;
    const char* name;
};

// Used in both directions, so a new Column needs its entry here: without it --ignore refuses the
// name and ColumnName returns an empty text.
constexpr ColumnNameEntry kColumnNames[] = {
    {Column::Product, "product"}, {Column::Path, "path"}, {Column::Version, "version"},
    {Column::Size, "size"},       {Column::Date, "date"}, {Column::Time, "time"},
    {Column::Check, "check"},
};

// Whole and fractional seconds, 0 to a day; the bound keeps a typo from making a run that
// never ends.
double Seconds(const std::string& option, const std::string& text) {
    constexpr double kMaxSeconds = 86400;
    // strtod would accept a sign or a leading blank, so these are turned away by hand. An empty
    // text has to go too: strtod would stop at its start, which is also its end, and it would pass
    // as 0.
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') {
        throw UsageError(option + " needs a number of seconds, not '" + text + "'");
    }
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // look like a failure.
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // The end pointer catches trailing text: "5x" stops at the x. The isfinite test is needed for
    // "nan", which compares false against both bounds. "1e3" is accepted as 1000.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(value) || value < 0 ||
        value > kMaxSeconds) {
        throw UsageError(option + " needs a number of seconds from 0 to 86400, not '" + text + "'");
    }
    return value;
}

unsigned long ProcessId(const std::string& text) {
    // At most ten digits means at most 9999999999, which fits in 64 bits, so strtoull below cannot
    // overflow.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 10) {
        throw UsageError("--pid needs a process id, not '" + text + "'");
    }
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    // Ten digits can still exceed 32 bits, as 5000000000 does. Zero is refused because run.cpp
    // uses a pid of 0 for "no process given".
    if (value == 0 || value > 0xFFFFFFFFull) {
        throw UsageError("--pid needs a process id, not '" + text + "'");
    }
    return static_cast<unsigned long>(value);
}

// Splits at commas and looks each name up exactly, so "Path" is unknown. An empty name is unknown
// as well, which makes "path,,date" and a trailing comma raise. A name given twice counts once.
std::set<Column> IgnoredColumns(const std::string& list) {
    std::set<Column> columns;
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        // For "date,time" the first comma is at 4, giving "date"; start then becomes 5, no comma
        // follows, and the rest is "time". After a trailing comma start equals the length, where
        // substr still returns an empty text.
        const std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        bool known = false;
        for (const ColumnNameEntry& entry : kColumnNames) {
            if (name == entry.name) {
                columns.insert(entry.column);
                known = true;
            }
        }
        if (!known) {
            throw UsageError("--ignore knows path, date, time, size, version, product and check, not '" + name +
                             "'");
        }
        if (comma == std::string::npos) {
            return columns;
        }
        start = comma + 1;
    }
}

}  // namespace

const char* ColumnName(Column column) {
    for (const ColumnNameEntry& entry : kColumnNames) {
        if (entry.column == column) {
            return entry.name;
        }
    }
    // Reached only for a column that has no entry in the table.
    return "";
}

Options ParseArguments(const std::vector<std::string>& args) {
    Options options;
    bool modeGiven = false;
    bool ignoreGiven = false;
    std::vector<std::string> positional;
    // Lets one mode through and raises on the second, even when the same option comes twice. The
    // separate flag is needed because options.mode already starts as Program and cannot show
    // whether the user chose it.
    auto setMode = [&](Mode mode, const std::string& option) {
        if (modeGiven) {
            throw UsageError(option + " cannot be combined with another program, --pid, --running or --who");
        }
        options.mode = mode;
        modeGiven = true;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Moves i on to the value, so the loop does not read it again as an option. The value is
        // taken as it stands, even with leading dashes: "--out --hash" names a file "--hash".
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) {
                throw UsageError(arg + " needs a value");
            }
            return args[++i];
        };
        if (arg == "--help" || arg == "-h" || arg == "/?") {
            // The loop goes on, so an unknown option after --help still raises.
            options.help = true;
        } else if (arg == "--format") {
            const std::string& f = value();
            if (f == "tsv") {
                options.format = Format::Tsv;
            } else if (f == "csv") {
                options.format = Format::Csv;
            } else if (f == "json") {
                options.format = Format::Json;
            } else {
                throw UsageError("--format is tsv, csv or json, not '" + f + "'");
            }
        } else if (arg == "--lang") {
            const std::string& l = value();
            if (l == "de") {
                options.languageCode = 1;
            } else if (l == "en") {
                options.languageCode = 2;
            } else {
                throw UsageError("--lang is de or en, not '" + l + "'");
            }
        } else if (arg == "--out") {
            options.outFile = value();
            if (options.outFile.empty()) {
                throw UsageError("--out needs a file name");
            }
        } else if (arg == "--compare") {
            options.baseline = value();
            if (options.baseline.empty()) {
                throw UsageError("--compare needs a file name");
            }
        } else if (arg == "--ignore") {
            options.ignore = IgnoredColumns(value());
            ignoreGiven = true;
        } else if (arg == "--watch") {
            options.watchSeconds = Seconds(arg, value());
            // A flag beside the number, because 0 is a valid length for the watch.
            options.watch = true;
        } else if (arg == "--no-start") {
            options.noStart = true;
        } else if (arg == "--wait") {
            options.waitSeconds = Seconds(arg, value());
            // Tells a wait of 0 seconds from no --wait at all, for which run.cpp passes -1
            // instead.
            options.waitGiven = true;
        } else if (arg == "--hash") {
            options.hash = true;
        } else if (arg == "--pid") {
            setMode(Mode::Pid, arg);
            options.pid = ProcessId(value());
        } else if (arg == "--running") {
            setMode(Mode::Running, arg);
        } else if (arg == "--who") {
            setMode(Mode::Who, arg);
            options.program = value();
            if (options.program.empty()) {
                throw UsageError("--who needs a module name or path");
            }
        } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            // Just two dashes mark an option here; an unknown argument with a single dash is taken
            // as a program name.
            throw UsageError("unknown option '" + arg + "'");
        } else {
            // Only collected here and judged after the loop, so that a later --help still wins
            // over a second program name.
            positional.push_back(arg);
        }
    }
    // Help is answered before the checks on combinations, so "--help" alone does not fail for want
    // of a program.
    if (options.help) {
        return options;
    }
    if (!positional.empty()) {
        if (positional.size() > 1) {
            throw UsageError("one program at a time, not '" + positional[0] + "' and '" + positional[1] + "'");
        }
        // Goes through setMode like the options do, so a program name next to --pid, --running or
        // --who raises.
        setMode(Mode::Program, "'" + positional[0] + "'");
        options.program = positional[0];
    }
    if (!modeGiven) {
        throw UsageError("name a program, --pid N, --running or --who NAME");
    }
    // Just these two modes build a module list, which the options tested below act on. --format,
    // --lang and --out apply to each mode.
    const bool listsModules = options.mode == Mode::Program || options.mode == Mode::Pid;
    if (!listsModules && (options.watch || !options.baseline.empty() || options.hash || options.noStart ||
                          options.waitGiven)) {
        throw UsageError("--watch, --compare, --hash, --no-start and --wait need a program or --pid");
    }
    if (options.hash && options.format != Format::Json) {
        throw UsageError("--hash needs --format json, the only format with a place for it");
    }
    if (ignoreGiven && options.baseline.empty()) {
        throw UsageError("--ignore needs --compare");
    }
    if (options.mode == Mode::Pid && options.waitGiven) {
        throw UsageError("--wait has nothing to wait for with --pid, which never starts a program");
    }
    return options;
}

std::string UsageText() {
    // Nothing ties this text to the parser: an option, column name or exit status changed
    // elsewhere has to be changed here by hand.
    return "usage: talmodc [options] PROGRAM     check PROGRAM (started unless it runs)\r\n"
           "       talmodc [options] --pid N     check the running process N\r\n"
           "       talmodc --running             the running programs: id, bitness, path\r\n"
           "       talmodc --who NAME            the processes that have module NAME loaded\r\n"
           "options:\r\n"
           "  --format tsv|csv|json   output format (tsv: the window edition's clipboard text)\r\n"
           "  --lang de|en            language of headings and messages\r\n"
           "  --out FILE              write to FILE (replaced whole) instead of standard output\r\n"
           "  --compare BASELINE      list the differences to a saved list; exit status 1 if any\r\n"
           "  --ignore COLUMNS        with --compare: leave out path,date,time,size,version,product,check\r\n"
           "  --watch SECONDS         keep watching; list every module seen, with first and last seen\r\n"
           "  --no-start              never start the program\r\n"
           "  --wait SECONDS          the longest wait for a started program to be ready\r\n"
           "  --hash                  with --format json: the SHA-256 of every module's file\r\n"
           "exit status: 0 done, 1 differences, 2 usage or input error, 3 program missing, not\r\n"
           "started, ended or unreadable, 4 a program of the other bitness\r\n";
}

}  // namespace talmod::console
