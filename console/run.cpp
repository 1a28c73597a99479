/*
 * Carries one console command from its arguments to an exit status. Runner parses the options,
 * settles language and paths, reads a baseline if one is given, and then lists processes, looks
 * for the holders of a module, or checks one program. A check drives the window edition's
 * CheckCommand through a host that collects messages and the grid; the outcome goes into a
 * ModuleTable, which a watch may fill instead, and is then hashed if asked, written out or
 * compared with the baseline. Results go to standard output or the output file, while messages,
 * progress and the set value line go to standard error. Exceptions end in RunConsole, which turns
 * them into a message and a status.
 */
#include "console/run.h"

#include <cstdio>
#include <map>
#include <memory>

#include "app/check_command.h"
#include "app/result_grid.h"
#include "base/errors.h"
#include "console/compare.h"
#include "console/json.h"
#include "console/module_table.h"
#include "console/options.h"
#include "console/text_codec.h"
#include "console/watch.h"
#include "ui/error_text.h"

namespace talmod::console {

namespace {

// Seconds between two redraws of the progress line; Due holds back calls that come sooner.
constexpr double kProgressPeriod = 0.25;

std::string NotRunningText(int languageCode, const std::string& name) {
    // 0xE4 is the a-umlaut in Windows-1252. A hex escape runs on as long as hex digits follow; the
    // u ends it here, but a letter from a to f would be swallowed.
    return languageCode == 1 ? "Programm '" + name + "' l\xE4uft nicht!" : "Program '" + name + "' is not running!";
}

std::string NoProcessText(int languageCode, unsigned long pid) {
    return languageCode == 1 ? "Es l\xE4uft kein Prozess mit der Nummer " + std::to_string(pid) + "!"
                             : "There is no process with the id " + std::to_string(pid) + "!";
}

std::string OneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// The one-line progress on a console; nothing when standard error goes elsewhere.
class Progress {
  public:
    explicit Progress(ConsoleSystem& system) : system_(system), console_(system.ErrIsConsole()) {}
    // Clears on each way out of the owner's scope, an exception included, so the next message
    // starts on an empty line.
    ~Progress() { Clear(); }
    // A copy would wipe the same console line a second time from its own destructor.
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // True when a redraw is worth its cost, so callers ask before they build the text. The first
    // call on a console says yes at once. A yes also restarts the period, so Show should follow
    // it.
    bool Due() {
        if (!console_) {
            return false;
        }
        const double now = system_.Seconds();
        if (shown_ && now - last_ < kProgressPeriod) {
            return false;
        }
        last_ = now;
        return true;
    }
    void Show(const std::string& line) {
        std::string padded = line;
        // The new line has to cover the old one: after 20 characters, a line of 18 gets 2 blanks
        // to wipe the tail.
        if (padded.size() < width_) {
            padded.append(width_ - padded.size(), ' ');
        }
        // The length without the padding, since what lies beyond it on the console is now blank.
        width_ = line.size();
        // A carriage return without a line feed goes back to the start of the same line, so each
        // text overwrites the last.
        system_.WriteErr("\r" + padded);
        shown_ = true;
    }
    void Clear() {
        // With nothing shown this writes nothing, so a redirected standard error gets no stray
        // blanks.
        if (shown_) {
            system_.WriteErr("\r" + std::string(width_, ' ') + "\r");
            shown_ = false;
        }
    }

  private:
    ConsoleSystem& system_;
    bool console_;
    bool shown_ = false;
    double last_ = 0;
    size_t width_ = 0;
};

// Feeds the progress line alone, so a process that is unknown or cannot be read simply counts as 0
// modules.
size_t ModuleCount(InspectPlatform& platform, uint32_t pid) {
    std::vector<ModuleInfo> modules;
    if (pid == 0 || platform.Modules(pid, modules) != SnapshotResult::Ok) {
        return 0;
    }
    return modules.size();
}

// The check command's host for the console: no window, the boxes become messages for standard
// error, the grid a GridModel of its own. A check by process id answers the lookup itself and
// walks that very process.
class ConsoleHost final : public CheckHost {
  public:
    ConsoleHost(ConsoleSystem& system, int languageCode, std::string program, uint32_t pid, bool noStart,
                double capSeconds)
        : system_(system),
          language_(languageCode),
          program_(std::move(program)),
          pid_(pid),
          noStart_(noStart),
          capSeconds_(capSeconds),
          caption_(CheckCommand::StartCaption(languageCode)) {
        // Row 0 is filled at construction, because Check later copies this grid as it is and the
        // writers take their headings from that row.
        SetHeadings(grid_, languageCode);
    }

    int LanguageCode() override { return language_; }
    std::string ProgramName() override { return program_; }
    std::string StartButtonCaption() override { return caption_; }
    // Remembered although there is no button, so that a later StartButtonCaption call gives back
    // what was last set.
    void SetStartButtonCaption(const std::string& caption) override { caption_ = caption; }
    void EnableFileMenu(bool) override {}
    void EnableSearchButton(bool) override {}
    void EnablePrintAndCopy() override {}
    void SetHourglass(bool) override {}
    bool ExtendedSearch() override { return false; }  // nobody could work with the program
    void EnableMainWindow(bool) override {}
    void FocusMainWindow() override {}
    void FillResultGrid(ModuleList& list) override {
        // The qualified name is needed: inside this method the plain one would find the member
        // itself and not the free function.
        talmod::FillResultGrid(list, grid_, system_.Platform().Locale(), system_.CurrentYear());
        // Tells Check that the command got as far as a list; a grid with headings alone would not
        // show it.
        filled_ = true;
    }
    // Kept rather than printed, because Check first looks at the outcome and may print a text of
    // its own instead. One message here is enough to make the check end with kExitProgram.
    void ShowMessageBox(const std::string& text, const std::string&, unsigned) override { messages_.push_back(text); }
    // Answers at once and drops the text, so unlike ShowMessageBox it leaves no message that would
    // fail the check.
    int MessageBoxNoOwner(const std::string&, const std::string&, unsigned) override { return 1; }  // IDOK
    void ProcessMessages() override {}

    // A process that runs has its file, also where a 32-bit program cannot see it (a 64-bit
    // program in the system folder, which the file system redirects).
    bool FileExists(const std::string& path) override { return pid_ != 0 || system_.FileExists(path); }
    FileKind ReadFileKind(const std::string& path) override { return system_.ReadFileKind(path); }
    bool FindRunningProcess(const std::string& path) override {
        return pid_ != 0 || talmod::FindRunningProcess(system_.Platform(), path);
    }
    void SetCurrentDirectory(const std::string& dir) override { system_.ChangeDirectory(dir); }
    StartResult StartProgram(const std::string& path, int showMode) override {
        if (noStart_) {
            // Stops the check before the walk, as a cancel would; the message decides the status.
            messages_.push_back(NotRunningText(language_, path));
            CancelRequested = true;
            return StartResult();
        }
        return system_.StartProgram(path, showMode);
    }
    void WaitUntilReady(uintptr_t started, FileKind kind) override {
        // A local of this method, so the line is wiped as soon as the wait ends and before later
        // messages appear.
        Progress progress(system_);
        const uint32_t pid = system_.ProcessIdOf(started);
        const double begin = system_.Seconds();
        // The callback refers to locals of this method, so it is valid only while this call lasts.
        // It takes a fresh module snapshot for the count, which is why it asks Due first.
        system_.WaitUntilReady(started, kind, capSeconds_, [&] {
            if (progress.Due()) {
                const std::string seconds = OneDecimal(system_.Seconds() - begin);
                const std::string modules = std::to_string(ModuleCount(system_.Platform(), pid));
                progress.Show(language_ == 1 ? "Warte " + seconds + " s, " + modules + " Module"
                                             : "Waiting " + seconds + " s, " + modules + " modules");
            }
        });
    }
    ProgramEnd StartedProgramEnd(uintptr_t started) override { return system_.StartedProgramEnd(started); }
    void ReleaseStarted(uintptr_t started) override { system_.ReleaseStarted(started); }
    // With a process id the walk goes to that process directly, since several processes can share
    // one path. The report is also stored, because Check needs the id of the process that was
    // walked.
    WalkReport WalkModules(const std::string& path, ModuleList& list) override {
        if (pid_ != 0) {
            walk_ = WalkReport();
            walk_.walk = WalkProcessModules(system_.Platform(), pid_, path, list);
        } else {
            walk_ = system_.WalkModules(path, list);
        }
        return walk_;
    }
    std::string SystemMessage(uint32_t code, bool ntStatus) override { return system_.SystemMessage(code, ntStatus); }

    const std::vector<std::string>& Messages() const { return messages_; }
    const WalkResult& Walk() const { return walk_.walk; }
    bool Filled() const { return filled_; }
    const GridModel& Grid() const { return grid_; }

  private:
    ConsoleSystem& system_;
    int language_;
    std::string program_;
    // 0 means the program is looked up by its path. The options refuse --pid 0, so a given id
    // cannot be taken for that.
    uint32_t pid_;
    bool noStart_;
    // Negative when --wait was not given.
    double capSeconds_;
    std::string caption_;
    GridModel grid_{8, 2, 1};
    std::vector<std::string> messages_;
    WalkReport walk_;
    bool filled_ = false;
};

// --watch: snapshot rounds every 50 ms after the walk; a module seen for the first time gets its
// record at once, while it is loaded. The list is every module seen, filled as the grid is.
void Watch(ConsoleSystem& system, const Options& options, uint32_t pid, const ModuleList& walked,
           ModuleTable& table) {
    InspectPlatform& platform = system.Platform();
    const LocaleSettings locale = platform.Locale();
    WatchLog log;
    // Keyed by the entry's index in the log. The last part of this function takes one record for
    // each entry, so each index that Round returns must get one.
    std::map<size_t, std::unique_ptr<ModuleRecord>> records;
    for (size_t i = 0; i < walked.Count(); ++i) {
        ModuleInfo module;
        module.module = walked.Record(i).ModuleName;
        module.exePath = walked.Record(i).Path;
        // The walked modules go in one at a time at second 0, which ties the index that comes back
        // to the record it came from. A module already in the log returns no index and keeps its
        // first record.
        for (size_t added : log.Round(0, {module})) {
            records[added] = std::make_unique<ModuleRecord>(walked.Record(i));
        }
    }
    Progress progress(system);
    const double start = system.Seconds();
    for (long round = 1;; ++round) {
        // Counted from the start and not from the last wake-up, so small delays do not add up over
        // a long watch.
        const double due = start + static_cast<double>(round) * kWatchPeriodSeconds;
        // The small allowance keeps the last round: with --watch 0.15 and the 50 ms period, 3 *
        // 0.05 comes out a hair above 0.15 in binary. With --watch 0 the first round is already
        // too late, and the list is just the walked modules.
        if (due - start > options.watchSeconds + 1e-9) {
            break;
        }
        system.SleepUntil(due);
        std::vector<ModuleInfo> modules;
        if (platform.Modules(pid, modules) != SnapshotResult::Ok) {
            break;  // the program has ended: what it had loaded until then stays as it was
        }
        // Read after the snapshot, so a slow one shows up in the seen times and in the catch-up
        // test below.
        const double now = system.Seconds() - start;
        for (size_t added : log.Round(now, modules)) {
            records[added] = MakeModuleRecord(platform, log.Entries()[added].module, locale);
        }
        if (progress.Due()) {
            const std::string of = OneDecimal(now) + " / " + OneDecimal(options.watchSeconds) + " s, " +
                                   std::to_string(log.Entries().size());
            progress.Show(table.languageCode == 1 ? "Beobachte " + of + " Module" : "Watching " + of + " modules");
        }
        // A round that took longer than the period is not followed by rounds to catch up.
        const long behind = static_cast<long>(now / kWatchPeriodSeconds);
        // If round 2 ends at 0.32 s, behind is 6 with the 50 ms period. Round becomes 6, the loop
        // raises it to 7, and the next snapshot is due at 0.35 s.
        if (behind > round) {
            round = behind;
        }
    }

    ModuleList all;
    // The list may order its records differently from the log, so the times are tied to a record's
    // address and not to an index. Moving a unique_ptr leaves the record itself where it is, which
    // keeps the address valid.
    std::map<const ModuleRecord*, SeenTimes> seen;
    for (size_t i = 0; i < log.Entries().size(); ++i) {
        const WatchLog::Entry& entry = log.Entries()[i];
        std::unique_ptr<ModuleRecord> record = std::move(records[i]);
        // Has to come before the move below, after which record.get() would be null.
        seen[record.get()] = SeenTimes{entry.firstSeen, entry.lastSeen, log.Unloaded(entry)};
        // Copied out first, because the order in which a call's arguments are evaluated is not
        // fixed and the record is moved away in the same call.
        std::string key = record->ModuleName;
        all.Add(key, std::move(record));
    }
    SetHeadings(table.grid, table.languageCode);
    FillResultGrid(all, table.grid, locale, system.CurrentYear());
    // Taken from the same unchanged list as the grid, so that facts[i] belongs to grid row i + 1.
    table.facts = FactsOf(all);
    for (size_t i = 0; i < all.Count(); ++i) {
        // FactsOf leaves the seen times at zero; they are added here through the record's address.
        table.facts[i].seen = seen[&all.Record(i)];
    }
}

// A table of plain lines for --running and --who, in the format asked for.
struct PlainTable {
    // One entry per column. The flags in numeric and the cells of each row must match it in
    // number, since the json writer uses one index for all three.
    std::vector<std::string> keys;     // json member names
    std::vector<bool> numeric;         // json numbers instead of texts
    std::vector<std::vector<std::string>> rows;
};

std::string PlainText(const PlainTable& table, Format format, TextCodec& codec) {
    std::string text;
    if (format == Format::Json) {
        text = "[";
        for (size_t r = 0; r < table.rows.size(); ++r) {
            text += r == 0 ? "\n  {" : ",\n  {";
            for (size_t c = 0; c < table.keys.size(); ++c) {
                const std::string& cell = table.rows[r][c];
                text += (c == 0 ? "" : ", ") + JsonString(table.keys[c]) + ": ";
                // An empty cell in a number column becomes null, as for a process of unknown
                // bitness; quotes would turn it into a text.
                text += table.numeric[c] ? (cell.empty() ? "null" : cell) : JsonString(codec.ToUtf8(cell));
            }
            text += "}";
        }
        text += table.rows.empty() ? "]\n" : "\n]\n";
        return text;
    }
    // Tsv and csv carry no heading line here; the keys appear in json alone.
    for (const auto& row : table.rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0) {
                text += format == Format::Csv ? "," : "\t";
            }
            // Just csv has a quoting rule; tab-separated cells are written as they are.
            text += format == Format::Csv ? CsvField(row[c]) : row[c];
        }
        text += "\r\n";
    }
    return text;
}

std::string ProgramPath(InspectPlatform& platform, const ProcessInfo& process) {
    std::string path;
    // Falls back to the name from the process list when the full path cannot be had, so a row
    // still says which program it is.
    return platform.ImagePath(process.processId, path) ? path : process.exeFile;
}

PlainTable RunningTable(ConsoleSystem& system) {
    PlainTable table{{"processId", "bitness", "path"}, {true, true, false}, {}};
    std::vector<ProcessInfo> processes;
    system.Platform().Processes(processes);
    for (const ProcessInfo& process : processes) {
        const int bits = system.Bitness(process.processId);
        // A bitness of 0 means unknown and leaves the cell empty, which PlainText writes as null
        // in json.
        table.rows.push_back({std::to_string(process.processId), bits != 0 ? std::to_string(bits) : std::string(),
                              ProgramPath(system.Platform(), process)});
    }
    return table;
}

// Looks through the modules of the running processes and adds one row per match. otherBitness is
// only counted up, so the caller has to start it at 0.
PlainTable WhoTable(ConsoleSystem& system, const std::string& name, int& otherBitness) {
    PlainTable table{{"processId", "program", "module", "fileVersion"}, {true, false, false, false}, {}};
    InspectPlatform& platform = system.Platform();
    // A slash of either kind means the user gave a path, which is then compared with the module's
    // full path; "user32.dll" has none and is compared with the module name.
    const bool byPath = name.find_first_of("\\/") != std::string::npos;
    std::vector<ProcessInfo> processes;
    platform.Processes(processes);
    for (const ProcessInfo& process : processes) {
        std::vector<ModuleInfo> modules;
        // Process id 0 is never asked for its modules: to the Windows toolhelp functions 0 stands
        // for the calling process, whose modules would then be listed under the wrong id.
        const SnapshotResult result = process.processId == 0 ? SnapshotResult::Failed
                                                             : platform.Modules(process.processId, modules);
        // Counted rather than dropped in silence, so that Run can tell the user the answer has
        // gaps. Other failures just skip the process.
        if (result == SnapshotResult::OtherBitness) {
            ++otherBitness;
        }
        if (result != SnapshotResult::Ok) {
            continue;
        }
        std::string program;
        for (const ModuleInfo& module : modules) {
            if (!SamePath(byPath ? module.exePath : module.module, name)) {
                continue;
            }
            // The path is looked up at the first match and reused for further ones, so processes
            // without a match cost no lookup.
            if (program.empty()) {
                program = ProgramPath(platform, process);
            }
            table.rows.push_back({std::to_string(process.processId), program, module.exePath,
                                  platform.VersionValue(module.exePath, "FileVersion")});
        }
    }
    return table;
}

// Holds the options, language and baseline of a single run. RunConsole creates it outside its try
// block, so its Error method is still there for the handlers.
class Runner {
  public:
    explicit Runner(ConsoleSystem& system) : system_(system) {}

    int Run(const std::vector<std::string>& args) {
        options_ = ParseArguments(args);
        if (options_.help) {
            system_.WriteOut(UsageText(), false);
            return kExitDone;
        }
        // --lang comes first. Without it the ini value decides, where 2 gives English and anything
        // else German.
        language_ = options_.languageCode != 0 ? options_.languageCode : (system_.IniLanguage() == 2 ? 2 : 1);
        // Named against the directory the user is in, before the check makes the program's
        // directory the current one.
        if (!options_.outFile.empty()) {
            options_.outFile = system_.FullPath(options_.outFile);
        }
        // Read before the check, so an unreadable baseline ends the run before any program is
        // started for it.
        if (!options_.baseline.empty() && !ReadBaselineFile()) {
            return kExitUsage;
        }
        switch (options_.mode) {
            case Mode::Running:
                return Emit(PlainText(RunningTable(system_), options_.format, system_.Codec())) ? kExitDone
                                                                                                : kExitUsage;
            case Mode::Who: {
                int otherBitness = 0;
                const PlainTable table = WhoTable(system_, options_.program, otherBitness);
                if (!Emit(PlainText(table, options_.format, system_.Codec()))) {
                    return kExitUsage;
                }
                // Goes to standard error after the table, so the output itself stays free of it.
                // The exit status remains kExitDone.
                if (otherBitness > 0) {
                    system_.WriteErr(std::to_string(otherBitness) +
                                     (language_ == 1 ? " 64-Bit-Prozesse nicht durchsucht; TALMODC64.EXE durchsucht "
                                                       "auch diese.\r\n"
                                                     : " 64-bit processes not searched; TALMODC64.EXE searches them "
                                                       "too.\r\n"));
                }
                return kExitDone;
            }
            case Mode::Program:
            case Mode::Pid:
                return Check();
        }
        return kExitDone;
    }

    void Error(const std::string& message) { system_.WriteErr(message + "\r\n"); }

  private:
    // On false the message has already been written, and the caller only has to return the status.
    bool ReadBaselineFile() {
        const std::string path = system_.FullPath(options_.baseline);
        std::string content, error;
        if (!system_.ReadFileContent(path, content, error)) {
            Error("talmodc: cannot read the baseline '" + options_.baseline + "': " + error);
            return false;
        }
        try {
            baseline_ = ReadBaseline(content, system_.Codec());
        } catch (const BaselineError& e) {
            // The line is named only when it is above 0, so an error without a line of its own
            // reads cleanly.
            Error("talmodc: " + options_.baseline + (e.line > 0 ? ", line " + std::to_string(e.line) : "") + ": " +
                  e.what());
            return false;
        }
        return true;
    }

    // Sends a result to the output file or to standard output. On false the error has been written
    // already, and callers return kExitUsage.
    bool Emit(const std::string& text) {
        if (options_.outFile.empty()) {
            // The flag is true for json lists, which are UTF-8. A comparison is written the same
            // way whatever --format says, so a given baseline turns it off.
            system_.WriteOut(text, options_.format == Format::Json && options_.baseline.empty());
            return true;
        }
        std::string error;
        if (!system_.ReplaceFileContent(options_.outFile, text, error)) {
            Error("talmodc: cannot write '" + options_.outFile + "': " + error);
            return false;
        }
        return true;
    }

    int Check() {
        InspectPlatform& platform = system_.Platform();
        std::string program;
        uint32_t pid = 0;
        if (options_.mode == Mode::Pid) {
            pid = static_cast<uint32_t>(options_.pid);
            // Serves two ends: it yields the path that the check works with, and its failure is
            // taken to mean that there is no such process.
            if (!platform.ImagePath(pid, program)) {
                Error(NoProcessText(language_, options_.pid));
                return kExitProgram;
            }
        } else {
            program = system_.FullPath(options_.program);
        }

        // For a named program pid is still 0 here, which makes the host look it up by path. The -1
        // stands for no --wait.
        ConsoleHost host(system_, language_, program, pid, options_.noStart,
                         options_.waitGiven ? options_.waitSeconds : -1);
        CheckCommand command(host);
        ModuleList list;
        // The whole check runs inside this call. The outcome, the list and the host's messages and
        // grid are read only after it returns.
        command.StartButtonClick(list);
        const CheckOutcome::Kind outcome = command.LastOutcome().kind;
        // Tested ahead of the messages, because this case has its own text and exit status. It
        // names the edition of the other bitness: TALMODC.EXE when this one is 64-bit.
        if (outcome == CheckOutcome::Kind::OtherBitness) {
            Error(OtherBitnessText(language_, system_.OwnBitness() == 64 ? "TALMODC.EXE" : "TALMODC64.EXE"));
            return kExitOtherBitness;
        }
        // Any one of the three is a failure. With --no-start, for example, the host has stored a
        // message and no grid was filled. If no message was stored, the exit status is the only
        // sign.
        if (!host.Messages().empty() || outcome != CheckOutcome::Kind::Done || !host.Filled()) {
            for (const std::string& message : host.Messages()) {
                Error(message);
            }
            return kExitProgram;
        }

        ModuleTable table;
        table.program = program;
        // Taken from the walk, since pid is 0 for a program given by name. Bitness and the watch
        // below rely on this id.
        table.processId = host.Walk().processId;
        table.bitness = system_.Bitness(table.processId);
        table.snapshotUtc = IsoUtc(system_.UtcNow());
        table.languageCode = language_;
        table.watch = options_.watch;
        table.hash = options_.hash;
        if (options_.watch) {
            // Fills the table's grid and facts itself, with the walked list as its starting set.
            // It has to run before the hashing, because it replaces the facts.
            Watch(system_, options_, table.processId, list, table);
        } else {
            table.grid = host.Grid();
            table.facts = FactsOf(list);
        }
        if (options_.hash) {
            for (size_t i = 0; i < table.facts.size(); ++i) {
                // Column 2 is the path, and the + 1 skips the heading row.
                const std::string& path = table.grid.Cell(2, static_cast<int>(i) + 1);
                if (!system_.FileSha256(path, table.facts[i].sha256)) {
                    // Drops whatever a failed read may have left behind, because the json writer
                    // takes an empty text as its sign for null.
                    table.facts[i].sha256.clear();
                }
            }
        }

        int status = kExitDone;
        std::string text;
        if (!options_.baseline.empty()) {
            // A baseline replaces the normal output: the comparison is printed whatever --format
            // says, and any difference sets the exit status.
            const Comparison comparison = Compare(RowsOf(table), baseline_, options_.ignore);
            text = ComparisonText(comparison);
            status = comparison.Any() ? kExitDifferences : kExitDone;
        } else if (options_.format == Format::Csv) {
            text = CsvText(table);
        } else if (options_.format == Format::Json) {
            text = JsonText(table, system_.Codec());
        } else {
            text = TsvText(table);
        }
        // A failed write outweighs the comparison's status, so the caller cannot mistake it for a
        // plain "differences" result.
        if (!Emit(text)) {
            return kExitUsage;
        }
        // A json list already ends with the set value. Other formats have no place for it, and
        // neither has a comparison, so there it goes to standard error.
        if (options_.format != Format::Json || !options_.baseline.empty()) {
            system_.WriteErr(SetValueLine(SetValue(table), language_));
        }
        return status;
    }

    ConsoleSystem& system_;
    Options options_;
    int language_ = 1;
    std::vector<CompareRow> baseline_;
};

}  // namespace

int RunConsole(const std::vector<std::string>& args, ConsoleSystem& system) {
    Runner runner(system);
    // The handler for std::exception has to stay last: UsageError derives from it and would
    // otherwise be caught there and return kExitProgram.
    try {
        return runner.Run(args);
    } catch (const UsageError& e) {
        runner.Error(std::string("talmodc: ") + e.what() + " (talmodc --help lists the options)");
        return kExitUsage;
    } catch (const PlatformError& e) {
        // What the window edition's default error handler would show.
        runner.Error(ui::ErrorBoxText(e.what()));
        return kExitProgram;
    } catch (const std::exception& e) {
        runner.Error(std::string("talmodc: ") + e.what());
        return kExitProgram;
    }
}

}  // namespace talmod::console
