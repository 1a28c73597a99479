// ReadSetting and WriteSetting on the real TALMOD.INI in the Windows directory. The file the
// machine had before is put back afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "app/settings.h"

namespace talmod {
namespace {

std::string WindowsIni() {
    char dir[MAX_PATH];
    const UINT length = GetWindowsDirectoryA(dir, sizeof(dir));
    return std::string(dir, length) + "\\TALMOD.INI";
}

std::optional<std::string> FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ProfileFile : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = FileText(WindowsIni());
        DeleteFileA(WindowsIni().c_str());
    }
    void TearDown() override {
        RemoveDirectoryA(WindowsIni().c_str());
        DeleteFileA(WindowsIni().c_str());
        if (saved_) {
            std::ofstream(WindowsIni(), std::ios::binary) << *saved_;
        }
    }
    std::optional<std::string> saved_;
};

TEST_F(ProfileFile, MissingFileOrKeyGivesTheDefault) {
    EXPECT_EQ(ReadSetting("Window", "Width", "643"), "643");
    EXPECT_EQ(ReadSetting("Init", "Programm", ""), "");
    WriteSetting("Init", "Language", "1");
    EXPECT_EQ(ReadSetting("Init", "Language", "9"), "1");
    EXPECT_EQ(ReadSetting("Init", "Programm", "none"), "none");
    EXPECT_EQ(ReadSetting("Table", "Language", "x"), "x");
}

TEST_F(ProfileFile, LandsInTheWindowsDirectoryAsSectionedText) {
    WriteSetting("Init", "Programm",
                 "C:\\Tools\\Gr\xF6\xDF"
                 "e.exe");
    WriteSetting("Window", "Left", "-8");
    const auto text = FileText(WindowsIni());
    ASSERT_TRUE(text.has_value()) << WindowsIni();
    EXPECT_NE(text->find("[Init]"), std::string::npos) << *text;
    EXPECT_NE(text->find("Programm=C:\\Tools\\Gr\xF6\xDF"
                         "e.exe"),
              std::string::npos)
        << *text;
    EXPECT_NE(text->find("[Window]"), std::string::npos) << *text;
    EXPECT_NE(text->find("Left=-8"), std::string::npos) << *text;
    EXPECT_EQ(ReadSetting("Init", "Programm", ""),
              "C:\\Tools\\Gr\xF6\xDF"
              "e.exe");
}

TEST_F(ProfileFile, LongValuesAreCutTo254Characters) {
    std::string value;
    for (int i = 0; value.size() < 300; ++i) {
        value += static_cast<char>('a' + i % 26);
    }
    WriteSetting("Init", "Programm", value);
    const std::string read = ReadSetting("Init", "Programm", "");
    EXPECT_EQ(read, value.substr(0, 254));
    // Exactly 254 fits whole.
    WriteSetting("Init", "Programm", value.substr(0, 254));
    EXPECT_EQ(ReadSetting("Init", "Programm", ""), value.substr(0, 254));
}

// Under Wine as root a read-only file can still be written, so the file that cannot be written
// is a directory of that name.
TEST_F(ProfileFile, WritesThatCannotLandAreSilent) {
    ASSERT_TRUE(CreateDirectoryA(WindowsIni().c_str(), nullptr));
    EXPECT_NO_THROW(WriteSetting("Init", "Language", "1"));
    EXPECT_NO_THROW(WriteSetting("Window", "Width", "700"));
    EXPECT_EQ(ReadSetting("Window", "Width", "643"), "643");
    const DWORD attributes = GetFileAttributesA(WindowsIni().c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_TRUE(RemoveDirectoryA(WindowsIni().c_str()));
}

// The lock that makes one instance's reads or writes a unit, tried from threads of this
// process (a mutex belongs to a thread, so each thread stands for an instance).
TEST(SettingsFileLock, ASecondHolderWaitsUntilTheFirstLetsGo) {
    HANDLE firstHolds = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE letGo = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE secondHolds = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    bool firstOwned = false;
    bool secondOwned = false;
    bool releasedBeforeSecond = false;
    bool released = false;
    std::thread first([&] {
        SettingsFileLock lock;
        firstOwned = lock.Owned();
        SetEvent(firstHolds);
        WaitForSingleObject(letGo, 30000);
        released = true;
    });
    ASSERT_EQ(WaitForSingleObject(firstHolds, 30000), WAIT_OBJECT_0);
    std::thread second([&] {
        SettingsFileLock lock(30000);
        secondOwned = lock.Owned();
        releasedBeforeSecond = released;
        SetEvent(secondHolds);
    });
    // The second must not get in while the first holds it; nothing can signal that it does
    // not, so a short bounded wait stands for it.
    EXPECT_EQ(WaitForSingleObject(secondHolds, 300), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(letGo);
    first.join();
    second.join();
    EXPECT_TRUE(firstOwned);
    EXPECT_TRUE(secondOwned);
    EXPECT_TRUE(releasedBeforeSecond);
    CloseHandle(firstHolds);
    CloseHandle(letGo);
    CloseHandle(secondHolds);
}

TEST_F(ProfileFile, ALockHolderThatNeverLetsGoOnlyDelaysTheSave) {
    HANDLE holds = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE letGo = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
        SettingsFileLock lock;
        SetEvent(holds);
        WaitForSingleObject(letGo, 30000);
    });
    ASSERT_EQ(WaitForSingleObject(holds, 30000), WAIT_OBJECT_0);
    bool owned = true;
    std::thread waiter([&] {
        SettingsFileLock lock(100);
        owned = lock.Owned();
        // Going ahead unlocked, the instance still saves.
        WriteSetting("Init", "Language", "2");
    });
    waiter.join();
    EXPECT_FALSE(owned);
    EXPECT_EQ(ReadSetting("Init", "Language", ""), "2");
    SetEvent(letGo);
    holder.join();
    CloseHandle(holds);
    CloseHandle(letGo);
}

TEST(SettingsFileLock, AnInstanceThatEndedWhileHoldingItLeavesItFree) {
    std::thread ended([] {
        HANDLE mutex = CreateMutexA(nullptr, FALSE, SettingsFileLock::kGlobalName);
        if (!mutex) {
            mutex = CreateMutexA(nullptr, FALSE, SettingsFileLock::kLocalName);
        }
        WaitForSingleObject(mutex, 30000);
        // Ends without ReleaseMutex: the mutex is abandoned.
        CloseHandle(mutex);
    });
    ended.join();
    bool owned = false;
    std::thread next([&] {
        SettingsFileLock lock(30000);
        owned = lock.Owned();
    });
    next.join();
    EXPECT_TRUE(owned);
}

}  // namespace
}  // namespace talmod
