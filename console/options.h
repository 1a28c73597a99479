#pragma once

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace talmod::console {

enum class Mode { Program, Pid, Running, Who };
enum class Format { Tsv, Csv, Json };

// The columns a comparison can leave out; the module name is the key and always compared.
enum class Column { Product, Path, Version, Size, Date, Time, Check };

struct Options {
    Mode mode = Mode::Program;
    std::string program;  // Program: the executable; Who: the module name or path
    unsigned long pid = 0;
    Format format = Format::Tsv;
    int languageCode = 0;  // 0: TALMOD.INI's Language decides
    std::string outFile;
    std::string baseline;
    std::set<Column> ignore;
    bool watch = false;
    double watchSeconds = 0;
    bool noStart = false;
    bool waitGiven = false;
    double waitSeconds = 0;
    bool hash = false;
    bool help = false;
};

// A command line that cannot be used; what() says why, for standard error.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The arguments after the program's own name. Raises UsageError.
Options ParseArguments(const std::vector<std::string>& args);

// The --ignore name of a column ("path", "date", ...).
const char* ColumnName(Column column);

// The text that --help prints.
std::string UsageText();

}  // namespace talmod::console
