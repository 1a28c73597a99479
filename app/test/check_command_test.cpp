/*
 * Runs CheckCommand against a fake window and system, and compares the order of its calls, its
 * message boxes, the result grid and the recorded outcome with what each situation demands.
 * FakeHost owns the command, hands itself to it as the host, and answers its callbacks from plain
 * fields that a test sets before Press. What the user does in the middle of a check is queued as
 * actions, and the fake's message processing runs one of them per round, so a queued Press
 * re-enters the command while the first call is still on the stack. CancelRequested lives outside
 * the host and is shared by all of them, which is why the fixture clears it around each test. The
 * tests near the end also check the free functions for loader statuses and directory names
 * directly.
 */
#include "app/check_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/result_grid.h"
#include "base/errors.h"
#include "ui/grid_model.h"

namespace talmod {
namespace {

// Answers a test can have MessageBoxNoOwner give. In the extended search the first lets the check
// go on to the walk and the second skips it.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

// One message box as the command asked for it; both ways of showing a box record into the same
// list, so a test can count them together.
struct Box {
    std::string text;
    std::string caption;
    unsigned flags;
    // Copied at the moment the box is shown, because by the end of the check the main window is
    // enabled again and its final state would tell nothing about the time the box was open.
    bool mainWindowEnabled;
};

// Builds a record as a walk would deliver it, owned by the caller. Date and time start as not
// found, so the grid fill has no time text to reject unless a test asks for one through walkTime.
// The folder is C:\TOOLS whichever program is being checked.
std::unique_ptr<ModuleRecord> Module(const std::string& name) {
    auto record = std::make_unique<ModuleRecord>();
    record->ModuleName = name;
    record->Path = "C:\\TOOLS\\" + name;
    record->DateText = kNotFound;
    record->TimeText = kNotFound;
    return record;
}

// The main window and the system as the check command sees them. Every call is logged, so a
// test can compare the whole order. ProcessMessages runs the next queued action, standing for
// whatever the user does while the check processes messages (a press, an edit).
class FakeHost : public CheckHost {
  public:
    // Puts the default program on the fake disk, so an untouched host passes the existence test.
    // The grid begins with two rows, the heading and one below it; tests that expect a check to
    // leave the grid alone count on those two.
    FakeHost() : grid(8, 2, 1) {
        grid.SetCell(0, 0, "Name");
        files.insert(program);
    }

    // Presses the start button (or chooses the menu item) as the window would.
    void Press() { command.StartButtonClick(list); }

    // Queues the actions of the next message rounds, one round each.
    void DuringRounds(std::vector<std::function<void()>> actions) {
        // The actions are appended behind those still waiting. A null action is allowed and uses
        // up a round without doing anything, which is how a test places a press in a later round.
        for (auto& action : actions) {
            rounds.push_back(std::move(action));
        }
    }

    // The state a finished check has to leave behind: the start caption of the current language,
    // both controls enabled and no cancel pending. The hourglass and the main window are not part
    // of it, so tests check those separately.
    bool Idle() const {
        return caption == CheckCommand::StartCaption(language) && fileMenu && searchButton &&
               !CancelRequested;
    }

    // Plain questions such as this one, the program name, the full path or the started program's
    // end leave no entry in the log, so the expected logs do not show them.
    int LanguageCode() override { return language; }
    std::string ProgramName() override { return program; }
    std::string StartButtonCaption() override { return caption; }
    void SetStartButtonCaption(const std::string& text) override {
        caption = text;
        log.push_back("caption " + text);
    }
    void EnableFileMenu(bool enabled) override {
        fileMenu = enabled;
        log.push_back(enabled ? "file menu on" : "file menu off");
    }
    void EnableSearchButton(bool enabled) override {
        searchButton = enabled;
        log.push_back(enabled ? "search on" : "search off");
    }
    void EnablePrintAndCopy() override {
        printAndCopy = true;
        log.push_back("print and copy on");
    }
    void SetHourglass(bool on) override {
        hourglass = on;
        log.push_back(on ? "hourglass" : "arrow");
    }
    bool ExtendedSearch() override { return extendedSearch; }
    void EnableMainWindow(bool enabled) override {
        mainWindow = enabled;
        log.push_back(enabled ? "main window on" : "main window off");
    }
    void FocusMainWindow() override { log.push_back("focus"); }
    // Runs the real fill on the host's own grid, so tests can read actual rows and a bad time text
    // raises its error from here. The namespace must be written out, since this member hides the
    // free function of the same name.
    void FillResultGrid(ModuleList& modules) override {
        log.push_back("fill");
        talmod::FillResultGrid(modules, grid, LocaleSettings(), 2026);
    }
    void ShowMessageBox(const std::string& text, const std::string& boxCaption, unsigned flags) override {
        log.push_back("box " + boxCaption);
        boxes.push_back({text, boxCaption, flags, mainWindow});
    }
    // Logged as "ask" where the plain box is logged as "box", so a test can find the question by
    // its prefix. The reply is whatever the test put in the answer field beforehand.
    int MessageBoxNoOwner(const std::string& text, const std::string& boxCaption, unsigned flags) override {
        log.push_back("ask " + boxCaption);
        boxes.push_back({text, boxCaption, flags, mainWindow});
        return answer;
    }
    void ProcessMessages() override {
        log.push_back("messages");
        // Noted before the action runs, so the entry tells the state in which the command called
        // for messages and not what the action made of it.
        inProgressSeen.push_back(command.InProgress());
        if (!rounds.empty()) {
            // The action leaves the queue before it runs, because it may press the button and so
            // come back into this method. With A and B queued, a check started by A takes B in its
            // own first round; if A were still at the front, it would run again.
            auto action = std::move(rounds.front());
            rounds.pop_front();
            // A null entry has already used up its round here. Calling an empty std::function
            // would throw std::bad_function_call.
            if (action) {
                action();
            }
        }
    }
    bool FileExists(const std::string& path) override {
        log.push_back("exists " + path);
        return files.count(path) != 0;
    }
    FileKind ReadFileKind(const std::string& path) override {
        log.push_back("kind " + path);
        return fileKind;
    }
    // Names without an entry come back unchanged, so tests with absolute paths need not register
    // anything; just the test for relative names fills the map.
    std::string FullPathOf(const std::string& path) override {
        const auto known = fullPaths.find(path);
        return known == fullPaths.end() ? path : known->second;
    }
    bool FindRunningProcess(const std::string& path) override {
        log.push_back("running? " + path);
        return running.count(path) != 0;
    }
    void SetCurrentDirectory(const std::string& dir) override {
        // Logged before the error is thrown, so the log shows the attempt even when the change of
        // folder fails.
        log.push_back("chdir " + dir);
        if (dir == badDirectory) {
            throw PlatformError("The system cannot find the path specified");
        }
    }
    // Answers with an id and an error code, of which one is 0 in either outcome. After a failure
    // nothing is marked as running. After a success the path joins the running set, so a later
    // check on the same host finds the program and does not start it again.
    StartResult StartProgram(const std::string& path, int showMode) override {
        log.push_back("start " + path + " " + std::to_string(showMode));
        if (startError != 0) {
            return {0, startError};
        }
        running.insert(path);
        // With id 0 the program runs but the shell gave nothing to hold on to, so there is nothing
        // to give back and the balance stays as it was.
        if (startId != 0) {
            ++unreleased;
        }
        return {startId, 0};
    }
    void WaitUntilReady(uintptr_t started, FileKind kind) override {
        log.push_back("wait " + std::to_string(started));
        waitKinds.push_back(kind);
        // The real wait processes messages too: a press can arrive in it.
        ProcessMessages();
    }
    ProgramEnd StartedProgramEnd(uintptr_t started) override {
        // The command has to ask with the id the start returned, not with some other number.
        EXPECT_EQ(started, startId);
        // The program may end only after the wait, while the walk looks for it.
        ProgramEnd end = ends.empty() ? ProgramEnd() : ends.front();
        // Keeps the last answer in the queue, so further questions get it again. With {not ended}
        // and {ended, 42} queued, the first question hears that the program runs, the second and
        // later ones that it ended with 42.
        if (ends.size() > 1) {
            ends.pop_front();
        }
        return end;
    }
    void ReleaseStarted(uintptr_t started) override {
        EXPECT_EQ(started, startId);
        // Balances the count made by StartProgram. After a check, 1 would mean a forgotten release
        // and -1 a double one, so tests expect exactly 0.
        --unreleased;
    }
    // An unknown code gives an empty text, and the box then has to name the number itself, as
    // "System error 1155" or "0xC0000135". The queries are kept so that a test can see which code
    // was asked for and whether it was passed as an NT status.
    std::string SystemMessage(uint32_t code, bool ntStatus) override {
        messageQueries.push_back({code, ntStatus});
        const auto known = messages.find(code);
        return known == messages.end() ? std::string() : known->second;
    }
    WalkReport WalkModules(const std::string& path, ModuleList& modules) override {
        log.push_back("walk " + path);
        // The list loses its old content only once a walk begins. The cancel tests depend on that:
        // a check cancelled before the walk can still show the modules of the previous one.
        modules.Clear();
        for (const auto& name : walkModules) {
            auto record = Module(name);
            // The date is set together with the time, so a bad walkTime reaches the fill next to a
            // valid date and the time text alone is at fault.
            if (!walkTime.empty()) {
                record->DateText = "1/2/2020";
                record->TimeText = walkTime;
            }
            // The list takes over the record; the module's name serves as its key.
            modules.Add(name, std::move(record));
        }
        WalkReport report;
        report.walk = walkResult;
        report.processFound = walkFound;
        report.error = walkError;
        return report;
    }

    // Code 1 selects the German texts. The other codes used in these tests, among them 0, 2, 7 and
    // -1, get the English ones.
    int language = 1;
    std::string program = "C:\\TOOLS\\EDIT.EXE";
    // Set once and not tied to the language field: a test that changes the language sets the
    // caption as well, or the check would begin with the German one.
    std::string caption = CheckCommand::StartCaption(1);
    bool fileMenu = true;
    bool searchButton = true;
    bool printAndCopy = false;
    bool hourglass = false;
    bool extendedSearch = false;
    bool mainWindow = true;
    int answer = kIdOk;
    // Paths are matched exactly here and in the running set, letter case included. A folder such
    // as C:\TOOLS does not count as existing just because a file in it does.
    std::set<std::string> files;
    std::set<std::string> running;
    std::map<std::string, std::string> fullPaths;  // what the current directory makes of a name
    std::string badDirectory;
    // 0 plays a shell that starts the program but returns no process handle; the check then goes
    // to the walk without a wait.
    uintptr_t startId = 7;
    uint32_t startError = 0;  // the shell fails with it
    FileKind fileKind = FileKind::Windows;
    std::deque<ProgramEnd> ends;  // what StartedProgramEnd answers, one after the other; the last stays
    int unreleased = 0;           // started ids not yet released
    std::vector<FileKind> waitKinds;
    std::map<uint32_t, std::string> messages;  // the system's texts
    std::vector<std::pair<uint32_t, bool>> messageQueries;
    bool walkFound = true;
    uint32_t walkError = 0;
    std::vector<std::string> walkModules = {"edit.exe", "KERNEL32.dll", "comctl32.dll"};
    // The second value brings the 64-bit box: {true, true} and {false, true} both end with it,
    // while {true, false} still lists the modules.
    WalkResult walkResult{false, false};
    std::string walkTime;  // with a time, the records get a date too; else both are "???"
    std::deque<std::function<void()>> rounds;
    std::vector<std::string> log;
    std::vector<Box> boxes;
    std::vector<bool> inProgressSeen;
    ModuleList list;
    GridModel grid;
    // Declared last, so the fields above exist before the command receives the host and are
    // destroyed after it.
    CheckCommand command{*this};
};

class CheckCommandTest : public ::testing::Test {
  protected:
    // A new FakeHost does not reset this flag, so a cancel left over from an earlier test would
    // reach into the next one.
    void SetUp() override { CancelRequested = false; }
    void TearDown() override { CancelRequested = false; }
    FakeHost host;
};

// Returns the matching entries and not just their number, so the same helper serves for counting
// calls and for comparing the paths they were made with.
std::vector<std::string> Count(const std::vector<std::string>& log, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& entry : log) {
        // Searching backwards from position 0 can match at the very start only, so a word that
        // occurs later, inside a path or a caption, does not count.
        if (entry.rfind(prefix, 0) == 0) {
            found.push_back(entry);
        }
    }
    return found;
}

TEST_F(CheckCommandTest, NormalCheckRunsTheStepsInOrder) {
    host.Press();
    // The number after the started path is the show mode. The first six message rounds belong to
    // the command itself; the seventh is logged inside the fake's wait, hence after "wait 7",
    // where 7 is the id the start returned. The caption and the file menu change before the file
    // is even looked for.
    const std::vector<std::string> expected = {
        "caption &Abbrechen",
        "file menu off",
        "exists C:\\TOOLS\\EDIT.EXE",
        "kind C:\\TOOLS\\EDIT.EXE",
        "search off",
        "hourglass",
        "running? C:\\TOOLS\\EDIT.EXE",
        "chdir C:\\TOOLS",
        "start C:\\TOOLS\\EDIT.EXE 2",
        "messages",
        "messages",
        "messages",
        "messages",
        "messages",
        "messages",
        "wait 7",
        "messages",
        "focus",
        "walk C:\\TOOLS\\EDIT.EXE",
        "fill",
        "caption &Version's Check",
        "arrow",
        "search on",
        "file menu on",
        "print and copy on",
    };
    EXPECT_EQ(host.log, expected);
    EXPECT_TRUE(host.Idle());
    EXPECT_FALSE(host.hourglass);
    EXPECT_TRUE(host.printAndCopy);
    EXPECT_FALSE(host.command.InProgress());
    EXPECT_TRUE(host.boxes.empty());
    // The heading and three modules. The walk delivers edit.exe first, but the rows are sorted
    // without regard to letter case: in plain byte order KERNEL32.dll would come before both
    // lower-case names.
    ASSERT_EQ(host.grid.RowCount(), 4);
    EXPECT_EQ(host.grid.Cell(0, 1), "comctl32.dll");
    EXPECT_EQ(host.grid.Cell(0, 2), "edit.exe");
    EXPECT_EQ(host.grid.Cell(0, 3), "KERNEL32.dll");
}

// The same check in the other situations a user meets: what differs is only the start.
TEST_F(CheckCommandTest, StartsTheProgramOnlyWhenNeeded) {
    struct Case {
        const char* what;
        std::string program;
        bool running;
        bool extendedSearch;
        uintptr_t startId;
        std::vector<std::string> startSteps;  // between the running test and the first round
        bool waits;
    };
    // A program that already runs still gets its folder made current, but is not started.
    // C:\EDIT.EXE gives the folder "C:" without a backslash, and a bare file name gives no change
    // of folder at all. The show mode is 1 for the extended search and 2 otherwise. Without a
    // process handle there is nothing to wait for.
    const Case cases[] = {
        {"already running", "C:\\TOOLS\\EDIT.EXE", true, false, 7, {"chdir C:\\TOOLS"}, false},
        {"in the drive's root", "C:\\EDIT.EXE", false, false, 7, {"chdir C:", "start C:\\EDIT.EXE 2"}, true},
        {"without a directory", "EDIT.EXE", false, false, 7, {"start EDIT.EXE 2"}, true},
        {"shown normally for the extended search",
         "C:\\T\\E.EXE",
         false,
         true,
         7,
         {"chdir C:\\T", "start C:\\T\\E.EXE 1"},
         true},
        {"no process handle from the shell",
         "C:\\T\\E.EXE",
         false,
         false,
         0,
         {"chdir C:\\T", "start C:\\T\\E.EXE 2"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost h;
        h.program = c.program;
        h.files = {c.program};
        if (c.running) {
            h.running.insert(c.program);
        }
        h.extendedSearch = c.extendedSearch;
        h.startId = c.startId;
        h.Press();
        // The entries strictly between the running test and the first message round are the start
        // steps. The assertion below makes sure the running test was logged, since the slice
        // begins one entry after it.
        auto at = std::find(h.log.begin(), h.log.end(), "running? " + c.program);
        ASSERT_NE(at, h.log.end());
        auto rounds = std::find(at, h.log.end(), "messages");
        EXPECT_EQ(std::vector<std::string>(at + 1, rounds), c.startSteps);
        EXPECT_EQ(Count(h.log, "wait ").size(), c.waits ? 1u : 0u);
        EXPECT_EQ(Count(h.log, "walk "), std::vector<std::string>{"walk " + c.program});
        EXPECT_TRUE(h.Idle());
    }
}

TEST_F(CheckCommandTest, MissingProgramShowsTheErrorInTheLanguageAndRestoresTheState) {
    struct Case {
        int language;
        std::string program;
        std::string text;
        std::string caption;
    };
    // Both the empty name and the folder C:\TOOLS count as missing, because the fake disk holds
    // just the one file. Languages 0 and 7 show that English is the fallback and not tied to 2.
    const Case cases[] = {
        {1, "C:\\TOOLS\\NO.EXE", "Programm 'C:\\TOOLS\\NO.EXE' existiert nicht!", "Falscher Programmname"},
        {1, "", "Programm '' existiert nicht!", "Falscher Programmname"},
        {2, "C:\\TOOLS", "Program 'C:\\TOOLS' does not exist!", "Wrong Programname"},
        {2, "", "Program '' does not exist!", "Wrong Programname"},
        {0, "X.EXE", "Program 'X.EXE' does not exist!", "Wrong Programname"},
        {7, "X.EXE", "Program 'X.EXE' does not exist!", "Wrong Programname"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FakeHost h;
        h.language = c.language;
        h.caption = CheckCommand::StartCaption(c.language);
        h.program = c.program;
        h.files = {"C:\\TOOLS\\EDIT.EXE"};
        h.Press();
        ASSERT_EQ(h.boxes.size(), 1u);
        EXPECT_EQ(h.boxes[0].text, c.text);
        EXPECT_EQ(h.boxes[0].caption, c.caption);
        EXPECT_EQ(h.boxes[0].flags, 16u);
        EXPECT_TRUE(h.Idle());
        EXPECT_FALSE(h.hourglass);
        // Unlike a check that gets past the file tests, one refused for a missing program does not
        // enable print and copy.
        EXPECT_FALSE(h.printAndCopy);
        EXPECT_TRUE(Count(h.log, "running?").empty());
        EXPECT_TRUE(Count(h.log, "walk").empty());
        EXPECT_TRUE(Count(h.log, "fill").empty());
        EXPECT_FALSE(h.command.InProgress());
    }
}

TEST_F(CheckCommandTest, CaptionsFollowTheLanguage) {
    EXPECT_EQ(CheckCommand::CancelCaption(1), "&Abbrechen");
    EXPECT_EQ(CheckCommand::StartCaption(1), "&Version's Check");
    for (int language : {0, 2, 3, -1}) {
        EXPECT_EQ(CheckCommand::CancelCaption(language), "C&ancel");
        EXPECT_EQ(CheckCommand::StartCaption(language), "Check &Version");
    }
}

TEST_F(CheckCommandTest, EnglishCheckUsesTheEnglishCaptions) {
    host.language = 2;
    host.caption = "Check &Version";
    std::string during;
    // The caption has to be read during a round: after Press has returned, the start caption is
    // back and the cancel caption can no longer be seen.
    host.DuringRounds({[&] { during = host.caption; }});
    host.Press();
    EXPECT_EQ(during, "C&ancel");
    EXPECT_EQ(host.caption, "Check &Version");
    EXPECT_EQ(Count(host.log, "walk").size(), 1u);
}

// A caption that only differs in letter case is no cancel caption: the press starts a check.
TEST_F(CheckCommandTest, CancelCaptionIsComparedExactly) {
    host.caption = "&abbrechen";
    host.Press();
    EXPECT_EQ(Count(host.log, "walk").size(), 1u);
    EXPECT_TRUE(host.Idle());
}

TEST_F(CheckCommandTest, CancelDuringTheRoundsShowsThePreviousListAgain) {
    host.Press();  // a first check fills the list
    host.grid.SetCell(0, 1, "overwritten");
    // Both changes are markers. If the check walked after all, other.exe would appear in the grid;
    // if it did not fill the grid, "overwritten" would stay.
    host.walkModules = {"other.exe"};
    host.log.clear();

    struct Seen {
        std::string caption;
        bool fileMenu, searchButton, cancel, inProgress;
    } seen{};
    // Round 1 does nothing, round 2 presses cancel, round 3 looks at the result. The nested press
    // returns at once with the controls restored and the cancel flag set, but the outer check is
    // still on the stack, so InProgress stays true until it ends.
    host.DuringRounds({nullptr, [&] { host.Press(); },
                       [&] {
                           seen = {host.caption, host.fileMenu, host.searchButton, CancelRequested,
                                   host.command.InProgress()};
                       }});
    host.Press();

    EXPECT_EQ(seen.caption, "&Version's Check");
    EXPECT_TRUE(seen.fileMenu);
    EXPECT_TRUE(seen.searchButton);
    EXPECT_TRUE(seen.cancel);
    EXPECT_TRUE(seen.inProgress);
    // The cancel is noticed after all six rounds (the program runs since the first check, so
    // there is no wait): no walk, the old list shown again.
    EXPECT_EQ(Count(host.log, "messages").size(), 6u);
    EXPECT_TRUE(Count(host.log, "walk").empty());
    EXPECT_EQ(Count(host.log, "fill").size(), 1u);
    EXPECT_EQ(host.grid.RowCount(), 4);
    EXPECT_EQ(host.grid.Cell(0, 1), "comctl32.dll");
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_TRUE(host.Idle());
    EXPECT_FALSE(host.hourglass);
    EXPECT_FALSE(host.command.InProgress());
}

TEST_F(CheckCommandTest, CancelDuringTheWaitForTheStartedProgramCountsAsACancel) {
    // Six empty actions use up the command's own rounds, so the press runs as the seventh, inside
    // the wait. The cancel therefore has to be tested after the wait and not just after the
    // rounds.
    host.DuringRounds({nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, [&] { host.Press(); }});
    host.Press();
    EXPECT_TRUE(Count(host.log, "walk").empty());
    EXPECT_EQ(Count(host.log, "fill").size(), 1u);
    EXPECT_TRUE(host.Idle());
}

TEST_F(CheckCommandTest, ExtendedSearchBoxDecidesAboutTheWalk) {
    struct Case {
        int language;
        bool cancelInRounds;
        int answer;
        bool walks;
    };
    // The answer to the box has the last word: a cancel pressed during the rounds is overruled by
    // OK, as the fifth case shows, and without such a cancel the other answer still prevents the
    // walk.
    const Case cases[] = {
        {1, false, kIdOk, true},      {1, false, kIdCancel, false}, {2, false, kIdOk, true},
        {2, false, kIdCancel, false}, {1, true, kIdOk, true},       {2, true, kIdCancel, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "language " << c.language << " cancel " << c.cancelInRounds
                                        << " answer " << c.answer);
        // The loop makes a new host for each case, but this flag is shared, so it is cleared by
        // hand here.
        CancelRequested = false;
        FakeHost h;
        h.language = c.language;
        h.caption = CheckCommand::StartCaption(c.language);
        h.extendedSearch = true;
        h.answer = c.answer;
        if (c.cancelInRounds) {
            h.DuringRounds({[&] { h.Press(); }});
        }
        h.Press();
        ASSERT_EQ(h.boxes.size(), 1u);
        const Box& box = h.boxes[0];
        EXPECT_EQ(box.flags, 65u);
        EXPECT_FALSE(box.mainWindowEnabled);
        if (c.language == 1) {
            EXPECT_EQ(box.caption, "Erweiterte Bibliotheksuche");
            // The German text is held in a single-byte encoding, so its umlauts are written as
            // escapes. Just the beginning and two later passages are compared.
            EXPECT_EQ(box.text.rfind("In einigen F\xE4llen werden die Bibliothekdateien", 0), 0u);
            EXPECT_NE(box.text.find("ben\xF6tigt werden."), std::string::npos);
            // The literal is split after the escape because a hex escape takes in every hex digit
            // that follows: the "c" of "cken" would otherwise be read as part of the number.
            EXPECT_NE(box.text.find("dr\xFC"
                                    "cken Sie danach 'OK' um weiterzufahren"),
                      std::string::npos);
        } else {
            EXPECT_EQ(box.caption, "Extended library search");
            EXPECT_EQ(
                box.text,
                "In some cases not all librarys will be loaded immediately at runtime. Instead they are "
                "loaded on demand. In order to discover this librarys as well, please work with the "
                "desired program parts, then press 'OK' to continue.");
        }
        // The main window is disabled just around the box.
        auto ask = std::find(h.log.begin(), h.log.end(), "ask " + box.caption);
        ASSERT_NE(ask, h.log.begin());
        ASSERT_NE(ask + 1, h.log.end());
        // The neighbours are compared directly, so no other call may slip in between disabling the
        // window, asking, and enabling it again.
        EXPECT_EQ(*(ask - 1), "main window off");
        EXPECT_EQ(*(ask + 1), "main window on");
        EXPECT_TRUE(h.mainWindow);
        EXPECT_EQ(Count(h.log, "walk").size(), c.walks ? 1u : 0u);
        // The grid is filled once whatever the answer: with the walked modules after OK, with what
        // the list already held when the walk is skipped.
        EXPECT_EQ(Count(h.log, "fill").size(), 1u);
        EXPECT_TRUE(h.Idle());
    }
}

TEST_F(CheckCommandTest, FirstCheckCancelledLeavesOnlyTheHeadingRow) {
    host.DuringRounds({[&] { host.Press(); }});
    host.Press();
    EXPECT_TRUE(Count(host.log, "walk").empty());
    // No check has filled the list yet, so showing it again shrinks the grid from its two starting
    // rows to the heading. Print and copy are enabled even so, as after any other cancelled check.
    EXPECT_EQ(host.grid.RowCount(), 1);
    EXPECT_EQ(host.grid.FixedRows(), 0);
    EXPECT_EQ(host.grid.Cell(0, 0), "Name");
    EXPECT_TRUE(host.printAndCopy);
    EXPECT_TRUE(host.Idle());
}

// A press after a cancel, while the first activation still processes messages, starts a second
// check inside the first; the first goes on once the second has ended.
TEST_F(CheckCommandTest, SecondCheckInsideTheFirstRunsToTheEndFirst) {
    std::vector<std::string> outerLog;
    bool innerInProgress = false;
    // The first press restores the start caption, which is why the press in the next round counts
    // as a start and not as another cancel. By the time the outer check looks, the cancel of round
    // 1 is gone, so it walks as well.
    host.DuringRounds({[&] { host.Press(); },  // cancel
                       [&] {
                           host.program = "C:\\TOOLS\\OTHER.EXE";
                           host.files.insert(host.program);
                           // Marked as running, so the inner check neither starts it nor waits for
                           // it and uses six rounds instead of seven.
                           host.running.insert(host.program);
                           host.Press();  // a new check, using up the following rounds
                           // Read after the inner check has ended but while the outer one is still
                           // at work. A plain flag cleared at the end of each check would already
                           // be false here.
                           innerInProgress = host.command.InProgress();
                       }});
    host.Press();

    EXPECT_TRUE(innerInProgress);
    EXPECT_FALSE(host.command.InProgress());
    // Both walk the name as it stands then: the inner one first, the outer one after it.
    EXPECT_EQ(Count(host.log, "walk "),
              (std::vector<std::string>{"walk C:\\TOOLS\\OTHER.EXE", "walk C:\\TOOLS\\OTHER.EXE"}));
    EXPECT_EQ(Count(host.log, "fill").size(), 2u);
    // Outer rounds 1-2, the inner check's six, outer rounds 3-6 and the outer wait's round.
    EXPECT_EQ(Count(host.log, "messages").size(), 13u);
    // The first such entry closes the inner check. After it come the outer rounds 3 to 6 and the
    // round of the outer wait, which makes 4 + 1 = 5.
    auto innerEnd = std::find(host.log.begin(), host.log.end(), "print and copy on");
    ASSERT_NE(innerEnd, host.log.end());
    EXPECT_EQ(std::count(innerEnd, host.log.end(), "messages"), 5);
    EXPECT_TRUE(host.Idle());
    EXPECT_FALSE(host.hourglass);
}

TEST_F(CheckCommandTest, NameIsReadAfreshAfterTheRounds) {
    host.files.insert("C:\\B\\NEW.EXE");
    // The start happens before the first round and so still uses the old name; the edit reaches
    // just the walk. The program that was started and the one that is walked can therefore differ.
    host.DuringRounds({[&] { host.program = "C:\\B\\NEW.EXE"; }});
    host.Press();
    EXPECT_EQ(Count(host.log, "walk "), std::vector<std::string>{"walk C:\\B\\NEW.EXE"});
    EXPECT_EQ(Count(host.log, "start "), std::vector<std::string>{"start C:\\TOOLS\\EDIT.EXE 2"});
}

TEST_F(CheckCommandTest, InProgressDuringTheRoundsOnly) {
    EXPECT_FALSE(host.command.InProgress());
    host.Press();
    // Six rounds and the one inside the wait. Asserting the size first keeps the loop below from
    // passing on an empty list.
    ASSERT_EQ(host.inProgressSeen.size(), 7u);
    for (bool seen : host.inProgressSeen) {
        EXPECT_TRUE(seen);
    }
    EXPECT_FALSE(host.command.InProgress());
}

// A platform error ends the command where it happens; the controls keep the running state
// until the next press.
TEST_F(CheckCommandTest, PlatformErrorLeavesTheRunningStateUntilTheNextPress) {
    struct Case {
        const char* what;
        std::function<void(FakeHost&)> arrange;
        std::function<void(FakeHost&)> repair;
    };
    // The two errors come at opposite ends of the check. The bad folder fails before the start, so
    // there is nothing to give back; the bad time text fails in the fill, after the program was
    // started and walked, so the release has to happen while the error passes through.
    const Case cases[] = {
        {"current directory", [](FakeHost& h) { h.badDirectory = "C:\\TOOLS"; },
         [](FakeHost& h) { h.badDirectory.clear(); }},
        {"time text in the fill", [](FakeHost& h) { h.walkTime = "25:99 XM"; },
         [](FakeHost& h) { h.walkTime.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost h;
        c.arrange(h);
        EXPECT_THROW(h.Press(), PlatformError);
        EXPECT_EQ(h.caption, "&Abbrechen");
        EXPECT_FALSE(h.fileMenu);
        EXPECT_FALSE(h.searchButton);
        EXPECT_TRUE(h.hourglass);
        EXPECT_FALSE(h.printAndCopy);
        // The mark for a running check has to be taken back while the error passes through. If it
        // stayed set, the command would look busy for good.
        EXPECT_FALSE(h.command.InProgress());
        // The check has no answer; a program it started is given back all the same.
        EXPECT_EQ(h.command.LastOutcome().kind, CheckOutcome::Kind::None);
        EXPECT_EQ(h.unreleased, 0);

        h.log.clear();
        // The caption is still the cancel caption, so this press counts as a cancel although no
        // check is running. It restores the three controls and does nothing else, which is why the
        // hourglass stays on.
        h.Press();
        EXPECT_EQ(h.log, (std::vector<std::string>{"caption &Version's Check", "search on", "file menu on"}));
        EXPECT_TRUE(h.hourglass);
        EXPECT_FALSE(h.command.InProgress());

        // The next check runs in full again and brings the arrow back.
        c.repair(h);
        // This press starts a check again and must not be stopped by the cancel before it. The log
        // still holds that cancel, but it made no walk, so one walk in total belongs to this
        // press.
        h.Press();
        EXPECT_EQ(Count(h.log, "walk").size(), 1u);
        EXPECT_FALSE(h.hourglass);
        EXPECT_TRUE(h.Idle());
    }
}

TEST_F(CheckCommandTest, SixteenAndSixtyFourBitProgramsGetTheirBoxAndKeepTheGrid) {
    struct Case {
        int language;
        FileKind kind;
        WalkResult walk;
        std::string text;
    };
    // The 16-bit box follows from the kind of file alone, the 64-bit box from the walk's result.
    // Language 5 gets the English text.
    const Case cases[] = {
        {1,
         FileKind::SixteenBit,
         {false, false},
         "Dies ist ein 16Bit Applikation, bitte analisieren Sie das Programm mit TALMOD16.EXE!"},
        {2,
         FileKind::SixteenBit,
         {false, false},
         "This is a 16bit application please use TALMOD16.EXE to analyze the program!"},
        {5,
         FileKind::SixteenBit,
         {false, false},
         "This is a 16bit application please use TALMOD16.EXE to analyze the program!"},
        {1,
         FileKind::Windows,
         {true, true},
         "Dies ist eine 64Bit Applikation, bitte analysieren Sie das Programm mit TALMOD64.EXE!"},
        {1,
         FileKind::Windows,
         {false, true},
         "Dies ist eine 64Bit Applikation, bitte analysieren Sie das Programm mit TALMOD64.EXE!"},
        {2,
         FileKind::Windows,
         {true, true},
         "This is a 64bit application please use TALMOD64.EXE to analyze the program!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FakeHost h;
        h.language = c.language;
        h.caption = CheckCommand::StartCaption(c.language);
        // A marker in the second row: it survives only if the check leaves the grid alone.
        h.grid.SetCell(0, 1, "previous");
        h.fileKind = c.kind;
        h.walkResult = c.walk;
        h.Press();
        ASSERT_EQ(h.boxes.size(), 1u);
        EXPECT_EQ(h.boxes[0].text, c.text);
        EXPECT_EQ(h.boxes[0].caption, "Info");
        EXPECT_EQ(h.boxes[0].flags, 64u);
        EXPECT_TRUE(Count(h.log, "fill").empty());
        EXPECT_EQ(h.grid.RowCount(), 2);
        EXPECT_EQ(h.grid.Cell(0, 1), "previous");
        EXPECT_TRUE(h.Idle());
        // Print and copy are enabled although nothing was filled: the grid still shows the earlier
        // result.
        EXPECT_TRUE(h.printAndCopy);
        EXPECT_FALSE(h.hourglass);
        // A 16-bit program is neither started nor looked for: no snapshot could list it.
        const bool sixteen = c.kind == FileKind::SixteenBit;
        EXPECT_EQ(Count(h.log, "start").size(), sixteen ? 0u : 1u);
        EXPECT_EQ(Count(h.log, "walk").size(), sixteen ? 0u : 1u);
        EXPECT_EQ(h.command.LastOutcome().kind,
                  sixteen ? CheckOutcome::Kind::SixteenBit : CheckOutcome::Kind::OtherBitness);
        EXPECT_EQ(h.unreleased, 0);
    }
}

// A walk that finds the process but not its own path among the modules (a path form the
// snapshot does not use) still lists what it found: nothing about it says "16-bit".
TEST_F(CheckCommandTest, ModulesFoundAreShownEvenWithoutTheProgramsOwnPath) {
    host.walkResult = {true, false};
    host.walkModules = {"x.dll"};
    host.Press();
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(host.grid.Cell(0, 1), "x.dll");
    EXPECT_EQ(host.command.LastOutcome().kind, CheckOutcome::Kind::Done);
}

// After a check that ended with a box, a cancelled check shows what the list holds.
TEST_F(CheckCommandTest, CancelAfterABoxShowsTheListAgain) {
    host.walkModules = {"x.dll"};
    host.Press();
    host.grid.SetCell(0, 1, "overwritten");
    // This check ends with its box before any walk, so the list keeps x.dll from the first check
    // and the overwritten cell stays as it is.
    host.fileKind = FileKind::SixteenBit;
    host.Press();
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.grid.Cell(0, 1), "overwritten");
    host.fileKind = FileKind::Windows;
    // The third check is cancelled, so this name must not appear. The fill takes x.dll from the
    // list and replaces the overwritten cell with it.
    host.walkModules = {"y.dll"};
    host.DuringRounds({[&] { host.Press(); }});
    host.Press();
    EXPECT_EQ(host.grid.RowCount(), 2);
    EXPECT_EQ(host.grid.Cell(0, 1), "x.dll");
    EXPECT_EQ(host.command.LastOutcome().kind, CheckOutcome::Kind::Cancelled);
}

// What the file and the start tell decides the box. The program is C:\TOOLS\EDIT.EXE.
TEST_F(CheckCommandTest, EachCauseGetsItsOwnBox) {
    using Kind = CheckOutcome::Kind;
    struct Case {
        const char* what;
        int language;
        std::function<void(FakeHost&)> arrange;
        Kind outcome;
        std::string text;
        std::string caption;
        unsigned flags;
        bool started;  // the shell was asked
        bool walked;
    };
    // Stops right before the number, so each case adds its own exit code and the end of the
    // sentence.
    const std::string ended =
        "Das Programm 'C:\\TOOLS\\EDIT.EXE' wurde beendet, bevor seine Module gelesen werden "
        "konnten (Exitcode ";
    const std::string endedEn =
        "The program 'C:\\TOOLS\\EDIT.EXE' ended before its modules could be read (exit code ";
    // The questions are settled in order: what kind of file it is, whether the shell could start
    // it, whether it has ended and with which code, and last what the walk reports. The started
    // and walked columns show how far each case gets.
    const Case cases[] = {
        {"a text file or a library", 1, [](FakeHost& h) { h.fileKind = FileKind::NotExecutable; },
         Kind::NotExecutable, "'C:\\TOOLS\\EDIT.EXE' ist kein ausf\xFChrbares Programm.",
         "Falscher Programmname", 16, false, false},
        {"the same in English", 2, [](FakeHost& h) { h.fileKind = FileKind::NotExecutable; },
         Kind::NotExecutable, "'C:\\TOOLS\\EDIT.EXE' is not an executable program.", "Wrong Programname", 16,
         false, false},
        {"the shell fails", 1,
         [](FakeHost& h) {
             h.startError = 1155;
             h.messages[1155] = "Der angegebenen Datei ist keine Anwendung zugeordnet.";
         },
         Kind::CannotStart,
         "Das Programm 'C:\\TOOLS\\EDIT.EXE' konnte nicht gestartet werden: Der angegebenen Datei ist keine "
         "Anwendung zugeordnet.",
         "Info", 16, true, false},
        {"the shell fails, no text for the error", 2, [](FakeHost& h) { h.startError = 1155; },
         Kind::CannotStart, "The program 'C:\\TOOLS\\EDIT.EXE' could not be started: System error 1155",
         "Info", 16, true, false},
        {"a DLL is missing, the system has no text", 2,
         [](FakeHost& h) {
             h.ends = {{true, 0xC0000135u, ""}};
         },
         Kind::CannotStart, "The program 'C:\\TOOLS\\EDIT.EXE' could not be started: 0xC0000135", "Info", 16,
         true, false},
        {"a DLL is missing, with the system's text", 1,
         [](FakeHost& h) {
             h.ends = {{true, 0xC0000135u, ""}};
             h.messages[0xC0000135u] = "Eine DLL wurde nicht gefunden.";
         },
         Kind::CannotStart,
         "Das Programm 'C:\\TOOLS\\EDIT.EXE' konnte nicht gestartet werden: Eine DLL wurde nicht gefunden.",
         "Info", 16, true, false},
        {"a DOS program, whose stand-in failed", 2,
         [](FakeHost& h) {
             // For this kind of file an exit code that is not among the loader's statuses tested
             // below still counts as a failed start, and not as a program that ran and ended.
             h.fileKind = FileKind::Other;
             h.ends = {{true, 0xC0000034u, ""}};
         },
         Kind::CannotStart, "The program 'C:\\TOOLS\\EDIT.EXE' could not be started: 0xC0000034", "Info", 16,
         true, false},
        {"a DOS program that ran and ended", 2,
         [](FakeHost& h) {
             // The same kind of file with exit code 1 did run, so the box tells of its end and
             // shows the code.
             h.fileKind = FileKind::Other;
             h.ends = {{true, 1, ""}};
         },
         Kind::Ended, endedEn + "1).", "Info", 64, true, false},
        {"a console program that ended at once", 1,
         [](FakeHost& h) {
             h.ends = {{true, 0, ""}};
         },
         Kind::Ended, ended + "0).", "Info", 64, true, false},
        {"a crash is no loader failure", 2,
         [](FakeHost& h) {
             // The status looks much like the loader's, yet it means here that the program ran.
             // The box shows exit codes in decimal: 0xC0000005 is 3221225477.
             h.ends = {{true, 0xC0000005u, ""}};
         },
         Kind::Ended, endedEn + "3221225477).", "Info", 64, true, false},
        {"a launcher", 1,
         [](FakeHost& h) {
             // A child path in the answer adds a second line to the box that names the program to
             // check instead.
             h.ends = {{true, 1, "C:\\APP\\REAL.EXE"}};
         },
         Kind::Ended,
         ended + "1).\nEs hat 'C:\\APP\\REAL.EXE' gestartet; pr\xFC"
                 "fen Sie dieses Programm.",
         "Info", 64, true, false},
        {"a launcher, English", 2,
         [](FakeHost& h) {
             h.ends = {{true, 0, "C:\\APP\\REAL.EXE"}};
         },
         Kind::Ended, endedEn + "0).\nIt started 'C:\\APP\\REAL.EXE'; check that program instead.", "Info",
         64, true, false},
        {"ended after the wait, before the walk", 2,
         [](FakeHost& h) {
             // The first answer lets the check go on to the walk. The walk finds nothing, the
             // second answer says the program has ended, and so the box gives exit code 42 and not
             // a failure to read.
             h.ends = {{false, 0, ""}, {true, 42, ""}};
             h.walkModules.clear();
             h.walkFound = false;
         },
         Kind::Ended, endedEn + "42).", "Info", 64, true, true},
        {"running, but its modules are refused", 1,
         [](FakeHost& h) {
             // A program that was already running was not started by the check, so there is no
             // exit code to ask for and the cause has to come from the walk's error.
             h.running.insert(h.program);
             h.walkModules.clear();
             h.walkError = 5;
             h.messages[5] = "Zugriff verweigert";
         },
         Kind::CannotRead,
         "Die Module von 'C:\\TOOLS\\EDIT.EXE' k\xF6nnen nicht gelesen werden: Zugriff verweigert", "Info",
         16, false, true},
        {"refused, no text for the error", 2,
         [](FakeHost& h) {
             h.running.insert(h.program);
             h.walkModules.clear();
             h.walkError = 5;
         },
         Kind::CannotRead, "The modules of 'C:\\TOOLS\\EDIT.EXE' cannot be read: System error 5", "Info", 16,
         false, true},
        {"it ran, but is gone when the walk looks", 2,
         [](FakeHost& h) {
             h.running.insert(h.program);
             h.walkModules.clear();
             // When the process is not found, the walk's error 5 is left aside and the text for
             // 1168 is shown. With the process found, as in the two cases above, code 5 itself is
             // reported.
             h.walkFound = false;
             h.walkError = 5;  // not the error of a process that is not there
             h.messages[1168] = "Element not found.";
         },
         Kind::CannotRead, "The modules of 'C:\\TOOLS\\EDIT.EXE' cannot be read: Element not found.", "Info",
         16, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost h;
        h.language = c.language;
        h.caption = CheckCommand::StartCaption(c.language);
        h.grid.SetCell(0, 1, "previous");
        c.arrange(h);
        h.Press();
        ASSERT_EQ(h.boxes.size(), 1u);
        EXPECT_EQ(h.boxes[0].text, c.text);
        EXPECT_EQ(h.boxes[0].caption, c.caption);
        EXPECT_EQ(h.boxes[0].flags, c.flags);
        EXPECT_EQ(Count(h.log, "start").size(), c.started ? 1u : 0u);
        EXPECT_EQ(Count(h.log, "walk").size(), c.walked ? 1u : 0u);
        EXPECT_TRUE(Count(h.log, "fill").empty());
        EXPECT_EQ(h.grid.Cell(0, 1), "previous");
        EXPECT_TRUE(h.Idle());
        EXPECT_FALSE(h.hourglass);
        EXPECT_EQ(h.unreleased, 0);
        EXPECT_FALSE(h.command.InProgress());
        const CheckOutcome& outcome = h.command.LastOutcome();
        EXPECT_EQ(outcome.kind, c.outcome);
        EXPECT_EQ(outcome.name, h.program);
        // The outcome carries what a console edition needs to say the same words.
        const OutcomeBox box = BoxFor(outcome, c.language);
        EXPECT_TRUE(box.shown);
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.flags, c.flags);
        // A file that is no program is refused like a missing one: nothing else changes.
        EXPECT_EQ(h.printAndCopy, c.outcome != Kind::NotExecutable);
        if (c.outcome == Kind::NotExecutable) {
            EXPECT_TRUE(Count(h.log, "running?").empty());
        }
    }
}

TEST_F(CheckCommandTest, OutcomeRecordsTheCodesOfTheCause) {
    host.ends = {{true, 0xC0000135u, ""}};
    host.Press();
    EXPECT_EQ(host.command.LastOutcome().errorCode, 0xC0000135u);
    EXPECT_TRUE(host.command.LastOutcome().ntStatus);
    // One query and no more, with the code passed as an NT status. A second query or a false flag
    // would make the lists differ.
    EXPECT_EQ(host.messageQueries, (std::vector<std::pair<uint32_t, bool>>{{0xC0000135u, true}}));

    // A program that ran and ended fills other fields of the outcome: its exit code and the
    // program it started, instead of an error code.
    FakeHost h;
    h.ends = {{true, 7, "C:\\APP\\REAL.EXE"}};
    h.Press();
    EXPECT_EQ(h.command.LastOutcome().kind, CheckOutcome::Kind::Ended);
    EXPECT_EQ(h.command.LastOutcome().exitCode, 7u);
    EXPECT_EQ(h.command.LastOutcome().childPath, "C:\\APP\\REAL.EXE");

    FakeHost done;
    EXPECT_EQ(done.command.LastOutcome().kind, CheckOutcome::Kind::None);
    done.Press();
    EXPECT_EQ(done.command.LastOutcome().kind, CheckOutcome::Kind::Done);
    EXPECT_FALSE(BoxFor(done.command.LastOutcome(), 1).shown);
    // The same host again, now with an empty disk. The program is still in the running set from
    // the check before, but the file is looked for first, and the new outcome replaces the old
    // one.
    done.files.clear();
    done.Press();
    EXPECT_EQ(done.command.LastOutcome().kind, CheckOutcome::Kind::MissingProgram);
}

TEST_F(CheckCommandTest, TheWaitKnowsTheKindOfProgram) {
    for (FileKind kind : {FileKind::Windows, FileKind::Console, FileKind::Unknown, FileKind::Other}) {
        FakeHost h;
        h.fileKind = kind;
        h.Press();
        // Exactly one wait, and it gets the kind that was read from the file. All four kinds are
        // started and walked alike.
        EXPECT_EQ(h.waitKinds, std::vector<FileKind>{kind});
        EXPECT_EQ(h.command.LastOutcome().kind, CheckOutcome::Kind::Done);
        EXPECT_EQ(h.unreleased, 0);
    }
}

// The started program is given back also when the walk raises an error.
TEST_F(CheckCommandTest, StartedProgramIsReleasedWhenTheWalkFails) {
    // Overrides just the walk, so the error arises when the program has been started and waited
    // for but not yet released.
    struct ThrowingHost : FakeHost {
        WalkReport WalkModules(const std::string&, ModuleList&) override {
            throw PlatformError("Invalid argument to date encode");
        }
    } h;
    EXPECT_THROW(h.Press(), PlatformError);
    EXPECT_EQ(h.unreleased, 0);
    // Shows that there was something to release: with no start, the count above would be 0 in any
    // case.
    EXPECT_EQ(Count(h.log, "start").size(), 1u);
}

TEST(IsLoaderFailure, OnlyTheLoadersStatuses) {
    // The statuses are matched one by one and not as a range: 0xC0000005 and 0xC000013A in the
    // second list lie close to these and must still be refused.
    for (uint32_t code : {0xC0000135u, 0xC0000139u, 0xC000007Bu, 0xC0000142u}) {
        EXPECT_TRUE(IsLoaderFailure(code)) << std::hex << code;
    }
    for (uint32_t code : {0u, 1u, 0xC0000005u, 0xFFFFFFFFu, 0x40000015u, 0xC000013Au}) {
        EXPECT_FALSE(IsLoaderFailure(code)) << std::hex << code;
    }
}

TEST(DirectoryOf, CharactersBeforeTheLastBackslash) {
    // The last backslash itself is dropped too, so a file in a drive's root gives "C:". A path
    // that ends in a backslash loses just that one. Forward slashes do not separate, so such a
    // path has no directory here, the same as a bare name.
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\TOOLS\\EDIT.EXE", "C:\\TOOLS"},
        {"C:\\EDIT.EXE", "C:"},
        {"EDIT.EXE", ""},
        {"", ""},
        {"C:\\A\\B\\", "C:\\A\\B"},
        {"\\\\srv\\share\\x.exe", "\\\\srv\\share"},
        {"\\X.EXE", ""},
        {"C:/TOOLS/EDIT.EXE", ""},
    };
    for (const auto& [path, dir] : cases) {
        EXPECT_EQ(DirectoryOf(path), dir) << path;
    }
}


// A relative name is taken from the folder that is current when the check begins, though the
// check makes the program's own folder current before it starts and walks it; the boxes keep
// the name as typed. A name edited during the rounds is taken as it stands.
TEST_F(CheckCommandTest, RelativeNameIsResolvedBeforeTheFolderChanges) {
    struct Case {
        const char* label;
        bool editDuringRounds;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"unchanged", false,
         {"running? C:\\WORK\\sub\\EDIT.EXE", "chdir C:\\WORK\\sub", "start C:\\WORK\\sub\\EDIT.EXE 2",
          "walk C:\\WORK\\sub\\EDIT.EXE"}},
        {"edited", true,
         {"running? C:\\WORK\\sub\\EDIT.EXE", "chdir C:\\WORK\\sub", "start C:\\WORK\\sub\\EDIT.EXE 2",
          "walk other\\X.EXE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FakeHost fresh;
        fresh.program = "sub\\EDIT.EXE";
        fresh.files.insert(fresh.program);
        // Just the name typed first has a full path. The edited name has no entry, so the fake
        // hands it back unchanged and the walk logs it in its relative form.
        fresh.fullPaths[fresh.program] = "C:\\WORK\\sub\\EDIT.EXE";
        fresh.walkModules = {"EDIT.EXE"};
        if (c.editDuringRounds) {
            fresh.DuringRounds({[&] { fresh.program = "other\\X.EXE"; }});
        }
        fresh.Press();
        std::vector<std::string> asked;
        // Collects the four kinds of call in the order in which they happened, so the comparison
        // covers their order as well as their paths. No entry can begin with two of the prefixes,
        // so none is collected twice.
        for (const auto& entry : fresh.log) {
            for (const char* prefix : {"running?", "chdir", "start", "walk"}) {
                if (entry.rfind(prefix, 0) == 0) {
                    asked.push_back(entry);
                }
            }
        }
        EXPECT_EQ(asked, c.expected);
        EXPECT_TRUE(fresh.Idle());
        // The outcome keeps the name as the user typed it, even where the calls above used the
        // full path.
        EXPECT_EQ(fresh.command.LastOutcome().name, c.editDuringRounds ? "other\\X.EXE" : "sub\\EDIT.EXE");
    }
}

}  // namespace
}  // namespace talmod
