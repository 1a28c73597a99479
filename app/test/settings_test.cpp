/*
 * Checks the two integer readers and the functions that move settings between a profile store and
 * a window. FakeStore logs its calls, so tests can compare order as well as values, and FakeWindow
 * keeps optionals, so a value never applied differs from a zero. LoadSettings carries values from
 * store to window and stops at the first bad number, except for the language, which is read
 * leniently. SaveSettings goes the other way but leaves the language out; StoreLanguage writes
 * that from the window, after a load has put it there.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/errors.h"

namespace talmod {
namespace {

// An in-memory profile file that logs every call in order.
class FakeStore : public ProfileStore {
  public:
    // Keyed by section and key, matched exactly. Tests fill it directly to stand for an existing
    // file, which leaves no trace in the log.
    std::map<std::pair<std::string, std::string>, std::string> values;
    std::vector<std::string> log;  // "read Section/Key=default" or "write Section/Key=value"

    std::string Read(const std::string& section,
                     const std::string& key,
                     const std::string& defaultValue) override {
        // Logs the default that was asked for, not the value returned, so the log also pins the
        // defaults.
        log.push_back("read " + section + "/" + key + "=" + defaultValue);
        auto found = values.find({section, key});
        // A key stored with empty text returns that empty text; the default is only for a key that
        // is absent.
        return found == values.end() ? defaultValue : found->second;
    }
    void Write(const std::string& section, const std::string& key, const std::string& value) override {
        log.push_back("write " + section + "/" + key + "=" + value);
        // Keeps the value as well, so a later load from the same store reads back what was saved.
        values[{section, key}] = value;
    }
};

// A window whose values start unset, so a test can tell what was applied.
class FakeWindow : public SettingsTarget {
  public:
    std::optional<std::string> program;
    std::optional<int> language;
    std::optional<bool> extended;
    std::optional<int> height, width, top, left;
    // Indexed in the order of the Table keys, from Name at 0 to Checksum at 7.
    std::optional<int> columns[kSettingsColumnCount];
    // While minimised or maximised the window reports this geometry instead of the normal one.
    enum class State { Normal, Minimized, Maximized } state = State::Normal;
    int restores = 0;
    std::vector<std::string>* log = nullptr;  // the store's log, to see when the restore happens

    // The getters turn an unset value into "", 0 or false, so tests that care about the difference
    // read the fields directly.
    std::string ProgramText() override { return program.value_or(""); }
    void SetProgramText(const std::string& text) override { program = text; }
    int LanguageCode() override { return language.value_or(0); }
    void SetLanguageCode(int code) override { language = code; }
    bool ExtendedSearch() override { return extended.value_or(false); }
    void SetExtendedSearch(bool checked) override { extended = checked; }

    // The figures for the other states differ from the geometry in SomeWindow. A save that read
    // the height before restoring would write 1010 instead of 480.
    int WindowHeight() override { return state == State::Normal ? height.value_or(0) : 1010; }
    int WindowWidth() override { return state == State::Normal ? width.value_or(0) : 1288; }
    int WindowTop() override { return state == State::Normal ? top.value_or(0) : -4; }
    int WindowLeft() override { return state == State::Normal ? left.value_or(0) : -4; }
    // The setters change the normal geometry whatever the state is.
    void SetWindowHeight(int value) override { height = value; }
    void SetWindowWidth(int value) override { width = value; }
    void SetWindowTop(int value) override { top = value; }
    void SetWindowLeft(int value) override { left = value; }
    bool IsMinimizedOrMaximized() override { return state != State::Normal; }
    // After this call the geometry getters report the normal values again. The entry goes into the
    // shared log, which shows where the restore falls among the writes.
    void RestoreNormalState() override {
        ++restores;
        state = State::Normal;
        if (log != nullptr) {
            log->push_back("restore");
        }
    }

    // The index is not checked; it must be from 0 to kSettingsColumnCount - 1.
    int ColumnWidth(int column) override { return columns[column].value_or(0); }
    void SetColumnWidth(int column, int value) override { columns[column] = value; }
};

// ---- the two integer readers ----

struct ConversionCase {
    const char* text;
    // The number at the start of the text, or 0 where no digit can be used.
    int lenient;
    std::optional<int> strict;  // nullopt: ConversionError
};

// Both readers skip leading spaces, then take a sign with decimal digits or a "$" with hex digits.
// Strict needs the rest of the text to be digits, so "  42" passes and "42 " fails. Lenient stops
// at the first character it cannot use. An overflowing digit counts as such a character:
// "-2147483649" stops after 214748364 and, as with "-2x", loses its sign. "$FFFFFFFFF" keeps eight
// of its nine digits, which is the pattern of -1.
const ConversionCase kConversions[] = {
    {"2", 2, 2},
    {"$2", 2, 2},
    {"2x", 2, std::nullopt},
    {"-2x", 2, std::nullopt},  // the sign does not count when the text goes on
    {"$2x", 2, std::nullopt},
    {"", 0, std::nullopt},
    {"   ", 0, std::nullopt},
    {"  42", 42, 42},
    {"42 ", 42, std::nullopt},
    {" 4 2", 4, std::nullopt},
    {"+7", 7, 7},
    {"-7", -7, -7},
    {" -2", -2, -2},
    {"0", 0, 0},
    {"-0", 0, 0},
    {"007", 7, 7},
    {"$ff", 255, 255},
    {"$FF", 255, 255},
    {"$aB", 171, 171},
    {"$0010", 16, 16},
    {"ff", 0, std::nullopt},  // hex digits need the "$"
    {"abc", 0, std::nullopt},
    {"yes", 0, std::nullopt},
    {"x2", 0, std::nullopt},
    {"-", 0, std::nullopt},
    {"+", 0, std::nullopt},
    {"$", 0, std::nullopt},
    {"- 2", 0, std::nullopt},
    {"-$2", 0, std::nullopt},
    {"$-2", 0, std::nullopt},
    {"0x10", 0, std::nullopt},
    {"1.0", 1, std::nullopt},
    {"\t5", 0, std::nullopt},  // only space characters are skipped
    {"2147483647", INT_MAX, INT_MAX},
    {"-2147483648", INT_MIN, INT_MIN},
    {"$7FFFFFFF", INT_MAX, INT_MAX},
    {"$FFFFFFFF", -1, -1},  // hex takes the 32-bit pattern
    {"$80000000", INT_MIN, INT_MIN},
    // Overflow: strict fails; lenient keeps the digits before the one that overflows.
    {"2147483648", 214748364, std::nullopt},
    {"-2147483649", 214748364, std::nullopt},
    {"99999999999", 999999999, std::nullopt},
    {"$100000000", 0x10000000, std::nullopt},
    {"$FFFFFFFFF", -1, std::nullopt},
};

TEST(IntegerReaders, LenientAndStrictOverATable) {
    for (const ConversionCase& c : kConversions) {
        // Adds the text to any failure below, since the checks themselves show only the numbers.
        SCOPED_TRACE(std::string("text '") + c.text + "'");
        EXPECT_EQ(LenientInteger(c.text), c.lenient);
        // Asks whether a value is present, not whether it is nonzero, so the rows that expect 0
        // are compared too.
        if (c.strict) {
            EXPECT_EQ(StrictInteger(c.text), *c.strict);
        } else {
            EXPECT_THROW(StrictInteger(c.text), ConversionError);
        }
    }
}

TEST(IntegerReaders, StrictErrorNamesTheWholeText) {
    // The message quotes the text untouched: " 5 " keeps both spaces although the reader skips the
    // leading one.
    for (const char* text : {"2x", "", " 5 ", "99999999999", "$"}) {
        try {
            StrictInteger(text);
            // Unlike FAIL, this does not leave the test, so the remaining texts are still tried.
            ADD_FAILURE() << "no error for '" << text << "'";
        } catch (const ConversionError& error) {
            EXPECT_EQ(std::string(error.what()), std::string("'") + text + "' is not a valid integer value");
        }
    }
}

// ---- reading ----

TEST(LoadSettings, ReadsEveryKeyInOrderWithItsDefault) {
    // The store is empty, so each read returns the default it was given.
    FakeStore store;
    FakeWindow window;
    LoadSettings(store, window);
    const std::vector<std::string> expected = {
        "read Init/Programm=",    "read Init/Language=1",      "read Init/WaitForAnswer=0",
        "read Window/Height=448", "read Window/Width=643",     "read Window/Top=0",
        "read Window/Left=0",     "read Table/Name=78",        "read Table/Productname=120",
        "read Table/Filename=87", "read Table/Fileversion=81", "read Table/Filesize=64",
        "read Table/Filedate=60", "read Table/Filetime=48",    "read Table/Checksum=52",
    };
    // Comparing the whole log also proves that loading writes nothing.
    EXPECT_EQ(store.log, expected);

    // Without a file: the defaults everywhere.
    EXPECT_EQ(window.program, "");
    EXPECT_EQ(window.language, 1);
    EXPECT_EQ(window.extended, false);
    EXPECT_EQ(window.height, 448);
    EXPECT_EQ(window.width, 643);
    EXPECT_EQ(window.top, 0);
    EXPECT_EQ(window.left, 0);
    const int widths[kSettingsColumnCount] = {78, 120, 87, 81, 64, 60, 48, 52};
    for (int column = 0; column < kSettingsColumnCount; ++column) {
        EXPECT_EQ(window.columns[column], widths[column]) << "column " << column;
    }
}

TEST(LoadSettings, AppliesStoredValues) {
    FakeStore store;
    // The literal is split because a hex escape takes as many hex digits as follow. Unsplit, the
    // "e" would become part of \xDF.
    store.values = {{{"Init", "Programm"},
                     "C:\\Tools\\Gr\xF6\xDF"
                     "e App.exe"},
                    {{"Init", "Language"}, "2"},
                    {{"Init", "WaitForAnswer"}, "1"},
                    {{"Window", "Height"}, "500"},
                    {{"Window", "Width"}, "$300"},
                    {{"Window", "Top"}, " -8"},
                    {{"Window", "Left"}, "+12"},
                    {{"Table", "Filesize"}, "99"}};
    FakeWindow window;
    LoadSettings(store, window);
    EXPECT_EQ(window.program,
              "C:\\Tools\\Gr\xF6\xDF"
              "e App.exe");
    EXPECT_EQ(window.language, 2);
    EXPECT_EQ(window.extended, true);
    EXPECT_EQ(window.height, 500);
    // The "$" makes it hexadecimal, so the width is 768.
    EXPECT_EQ(window.width, 0x300);
    EXPECT_EQ(window.top, -8);
    EXPECT_EQ(window.left, 12);
    EXPECT_EQ(window.columns[4], 99);
    // Filedate, the neighbour of the stored Filesize, still gets its own default.
    EXPECT_EQ(window.columns[5], 60);
}

TEST(LoadSettings, OptionIsOnOnlyForExactlyOne) {
    // The stored text is compared as text. "01" and "$1" would both read as the number 1, yet they
    // leave the option off.
    const std::pair<const char*, bool> cases[] = {
        {"1", true},   {"0", false},  {"2", false},  {"yes", false}, {"", false},
        {"01", false}, {" 1", false}, {"1 ", false}, {"$1", false},  {"true", false}};
    for (const auto& [text, checked] : cases) {
        FakeStore store;
        store.values[{"Init", "WaitForAnswer"}] = text;
        FakeWindow window;
        LoadSettings(store, window);
        EXPECT_EQ(window.extended, checked) << "WaitForAnswer='" << text << "'";
    }
}

// Every number key, in reading order, with the window value it feeds.
const std::pair<const char*, const char*> kNumberKeys[] = {
    {"Window", "Height"},  {"Window", "Width"},      {"Window", "Top"},     {"Window", "Left"},
    {"Table", "Name"},     {"Table", "Productname"}, {"Table", "Filename"}, {"Table", "Fileversion"},
    {"Table", "Filesize"}, {"Table", "Filedate"},    {"Table", "Filetime"}, {"Table", "Checksum"},
};

// Returns the values in the order of kNumberKeys, four for the window and eight for the columns,
// so one index serves both. A change to either order must be made in both.
std::vector<std::optional<int>> NumberValues(const FakeWindow& window) {
    std::vector<std::optional<int>> values = {window.height, window.width, window.top, window.left};
    for (const auto& column : window.columns) {
        values.push_back(column);
    }
    return values;
}

TEST(LoadSettings, BadNumberStopsAndKeepsWhatWasApplied) {
    const size_t count = std::size(kNumberKeys);
    // Each number key gets a turn as the bad one, with a new store and window.
    for (size_t bad = 0; bad < count; ++bad) {
        SCOPED_TRACE(std::string("bad ") + kNumberKeys[bad].first + "/" + kNumberKeys[bad].second);
        FakeStore store;
        store.values[{"Init", "Programm"}] = "x.exe";
        store.values[{"Init", "Language"}] = "2";
        store.values[{"Init", "WaitForAnswer"}] = "1";
        for (size_t i = 0; i < count; ++i) {
            // Different for each key, from 200 to 211, so a value that lands in the wrong field is
            // noticed.
            store.values[{kNumberKeys[i].first, kNumberKeys[i].second}] = std::to_string(200 + i);
        }
        // Replaces the good value set in the loop. A lenient read would take 12 from it, so the
        // error also shows that these keys are read strictly.
        store.values[{kNumberKeys[bad].first, kNumberKeys[bad].second}] = "12a";

        FakeWindow window;
        try {
            LoadSettings(store, window);
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& error) {
            EXPECT_STREQ(error.what(), "'12a' is not a valid integer value");
        }
        // The values before the bad one stay applied, the rest are neither read nor applied.
        EXPECT_EQ(window.program, "x.exe");
        EXPECT_EQ(window.language, 2);
        EXPECT_EQ(window.extended, true);
        const auto values = NumberValues(window);
        for (size_t i = 0; i < count; ++i) {
            if (i < bad) {
                EXPECT_EQ(values[i], static_cast<int>(200 + i)) << "key " << i;
            } else {
                // Still unset, so the setter was not called, not even with a default.
                EXPECT_EQ(values[i], std::nullopt) << "key " << i;
            }
        }
        const std::string badRead =
            std::string("read ") + kNumberKeys[bad].first + "/" + kNumberKeys[bad].second;
        // Finding the text at position 0 means the entry starts with it. The bad key is therefore
        // the last one read.
        EXPECT_EQ(store.log.back().rfind(badRead + "=", 0), 0u) << store.log.back();
        // Three Init reads, the good numbers and the bad one: with Height bad (index 0) that makes
        // 4.
        EXPECT_EQ(store.log.size(), 3 + bad + 1);
        // Reading never writes: the file is not corrected at this point.
        for (const std::string& entry : store.log) {
            EXPECT_EQ(entry.rfind("write", 0), std::string::npos) << entry;
        }
    }
}

// ---- the language ----

TEST(StoreLanguage, NormalisesAndWritesAtOnce) {
    // Stored text -> LanguageCode after normalisation (and the text written back).
    const std::pair<const char*, int> cases[] = {
        {"2", 2}, {"$2", 2}, {" 2", 2},  {"2x", 2}, {"-2x", 2}, {"+2", 2}, {"1", 1},  {"3", 1},
        {"0", 1}, {"", 1},   {"abc", 1}, {"-2", 1}, {"-1", 1},  {"$1", 1}, {"22", 1},
    };
    // Only a lenient reading of 2 stays 2, and all else becomes 1. "-2x" loses its sign and gives
    // 2, while "-2" keeps it and gives 1.
    for (const auto& [text, code] : cases) {
        SCOPED_TRACE(std::string("Language='") + text + "'");
        FakeStore store;
        store.values[{"Init", "Language"}] = text;
        FakeWindow window;
        LoadSettings(store, window);
        // Drops the reads of the load, so the log holds only what StoreLanguage does.
        store.log.clear();
        StoreLanguage(store, window);
        EXPECT_EQ(window.language, code);
        // A single write and no read: the code comes from the window, which is why a load has to
        // run first.
        EXPECT_EQ(store.log, std::vector<std::string>{"write Init/Language=" + std::to_string(code)});
    }
}

TEST(StoreLanguage, WritesTheDefaultWhenTheFileHasNone) {
    FakeStore store;
    FakeWindow window;
    LoadSettings(store, window);
    StoreLanguage(store, window);
    EXPECT_EQ((store.values[{"Init", "Language"}]), "1");
    // Loading did not create entries for the absent keys; the language is the only one in the
    // store.
    EXPECT_EQ(store.values.size(), 1u);
}

// ---- writing ----

FakeWindow SomeWindow() {
    // Each value differs from the default of its key, so a default written or kept by mistake
    // shows up.
    FakeWindow window;
    window.program = "C:\\windows\\notepad.exe";
    window.language = 2;
    window.extended = true;
    window.height = 480;
    window.width = 700;
    window.top = 30;
    window.left = -8;
    for (int column = 0; column < kSettingsColumnCount; ++column) {
        // Gives 10, 21, 32 and so on up to 87, a different width for each column.
        window.columns[column] = 10 + column * 11;
    }
    return window;
}

TEST(SaveSettings, WritesInOrderWithoutTheLanguage) {
    FakeStore store;
    FakeWindow window = SomeWindow();
    SaveSettings(store, window);
    const std::vector<std::string> expected = {
        "write Init/Programm=C:\\windows\\notepad.exe",
        "write Init/WaitForAnswer=1",
        "write Window/Height=480",
        "write Window/Width=700",
        "write Window/Top=30",
        "write Window/Left=-8",
        "write Table/Name=10",
        "write Table/Productname=21",
        "write Table/Filename=32",
        "write Table/Fileversion=43",
        "write Table/Filesize=54",
        "write Table/Filedate=65",
        "write Table/Filetime=76",
        "write Table/Checksum=87",
    };
    EXPECT_EQ(store.log, expected);
    // A window in its normal state is not touched.
    EXPECT_EQ(window.restores, 0);

    window.extended = false;
    // Entry 1 below has to come from the second save.
    store.log.clear();
    SaveSettings(store, window);
    EXPECT_EQ(store.log[1], "write Init/WaitForAnswer=0");
}

TEST(SaveSettings, RestoresAMinimisedOrMaximisedWindowFirst) {
    for (auto state : {FakeWindow::State::Minimized, FakeWindow::State::Maximized}) {
        FakeStore store;
        FakeWindow window = SomeWindow();
        window.state = state;
        // Window and store share one log, so the restore appears in sequence with the writes.
        window.log = &store.log;
        SaveSettings(store, window);
        EXPECT_EQ(window.restores, 1);
        // The checks below index up to 6, so a shorter log must end the test here.
        ASSERT_GE(store.log.size(), 7u);
        EXPECT_EQ(store.log[0], "write Init/Programm=C:\\windows\\notepad.exe");
        // The restore comes before the geometry is read; any later and the wrong size would be
        // saved.
        EXPECT_EQ(store.log[1], "restore");
        EXPECT_EQ(store.log[2], "write Init/WaitForAnswer=1");
        // The normal geometry, not the one of the maximised window.
        EXPECT_EQ(store.log[3], "write Window/Height=480");
        EXPECT_EQ(store.log[4], "write Window/Width=700");
        EXPECT_EQ(store.log[5], "write Window/Top=30");
        EXPECT_EQ(store.log[6], "write Window/Left=-8");
    }
}

TEST(SaveSettings, WhatIsWrittenReadsBackTheSame) {
    FakeStore store;
    FakeWindow saved = SomeWindow();
    // SomeWindow has the option on; turning it off sends the "0" through the round trip.
    saved.extended = false;
    SaveSettings(store, saved);
    // SaveSettings does not write the language, so it is put in by hand.
    store.values[{"Init", "Language"}] = "2";

    FakeWindow loaded;
    LoadSettings(store, loaded);
    EXPECT_EQ(loaded.program, saved.program);
    EXPECT_EQ(loaded.extended, saved.extended);
    // Compares all twelve numbers as optionals, so a value that was never loaded would not match.
    EXPECT_EQ(NumberValues(loaded), NumberValues(saved));
}

TEST(SaveSettings, ReplacesABadValueOfAnEarlierStart) {
    FakeStore store;
    store.values[{"Window", "Width"}] = "wide";
    FakeWindow window;
    // Height comes before Width in the reading order, so its default of 448 is already applied
    // when the error is thrown.
    EXPECT_THROW(LoadSettings(store, window), ConversionError);
    // The window opens with designer values for what was not applied.
    window.width = 784;
    window.top = 92;
    window.left = 144;
    const int designer[kSettingsColumnCount] = {78, 120, 87, 81, 64, 60, 48, 52};
    for (int column = 0; column < kSettingsColumnCount; ++column) {
        window.columns[column] = designer[column];
    }
    // The save does not look at what the store holds, so "wide" is simply overwritten.
    SaveSettings(store, window);
    EXPECT_EQ((store.values[{"Window", "Width"}]), "784");
    FakeWindow next;
    // With the bad text gone, the next load runs through to the end.
    EXPECT_NO_THROW(LoadSettings(store, next));
    EXPECT_EQ(next.width, 784);
}

}  // namespace
}  // namespace talmod
