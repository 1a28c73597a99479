// ReadSetting and WriteSetting on the real TALMOD.INI in the Windows directory. The file the
// machine had before is put back afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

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

}  // namespace
}  // namespace talmod
