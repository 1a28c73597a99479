#include "console/watch.h"

#include <gtest/gtest.h>

namespace talmod::console {
namespace {

TEST(WatchLog, KeepsFirstAndLastSightingPerFileAndMarksWhatWentAway) {
    WatchLog log;
    const ModuleInfo exe{"host.exe", "C:\\a\\host.exe"};
    const ModuleInfo one{"x.dll", "C:\\one\\x.dll"};
    const ModuleInfo two{"X.DLL", "C:\\two\\x.dll"};
    EXPECT_EQ(log.Round(0, {exe, one}).size(), 2u);
    EXPECT_EQ(log.Round(0.05, {exe, one, two}), std::vector<size_t>{2}) << "same name, another file";
    EXPECT_TRUE(log.Round(0.10, {exe, {"X.dll", "c:\\ONE\\X.DLL"}}).empty()) << "the same file in other case";
    log.Round(0.15, {exe});
    ASSERT_EQ(log.Entries().size(), 3u);
    EXPECT_DOUBLE_EQ(log.Entries()[1].firstSeen, 0);
    EXPECT_DOUBLE_EQ(log.Entries()[1].lastSeen, 0.10);
    EXPECT_DOUBLE_EQ(log.Entries()[2].firstSeen, 0.05);
    EXPECT_DOUBLE_EQ(log.Entries()[2].lastSeen, 0.05);
    EXPECT_FALSE(log.Unloaded(log.Entries()[0]));
    EXPECT_TRUE(log.Unloaded(log.Entries()[1]));
    EXPECT_TRUE(log.Unloaded(log.Entries()[2]));
    // Loaded again before the end: not marked.
    log.Round(0.20, {exe, two});
    EXPECT_FALSE(log.Unloaded(log.Entries()[2]));
    EXPECT_DOUBLE_EQ(log.Entries()[2].firstSeen, 0.05);
}

TEST(WatchLog, APathOverTheRecordsBoundIsTheSameFileAsItsRecord) {
    WatchLog log;
    const std::string longPath = "C:\\" + std::string(270, 'd') + "\\x.dll";
    log.Round(0, {{"x.dll", CutTo(longPath, ModuleRecord::kPathMax)}});
    EXPECT_TRUE(log.Round(0.05, {{"x.dll", longPath}}).empty());
    EXPECT_FALSE(log.Unloaded(log.Entries()[0]));
}

}  // namespace
}  // namespace talmod::console
