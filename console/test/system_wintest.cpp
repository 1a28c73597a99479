// The console edition's Win32 side: the code page, whole-file replacement and the file hash.
#include "console/system_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "console/sha256.h"

namespace talmod::console {
namespace {

class TempDir {
  public:
    TempDir() {
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        path_ = std::string(base) + "talmodc_system_" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    ~TempDir() {
        WIN32_FIND_DATAA data;
        HANDLE search = FindFirstFileA((path_ + "\\*").c_str(), &data);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::string file = path_ + "\\" + data.cFileName;
                SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(file.c_str());
            } while (FindNextFileA(search, &data));
            FindClose(search);
        }
        RemoveDirectoryA(path_.c_str());
    }
    const std::string& Path() const { return path_; }
    int FileCount() const {
        int count = 0;
        WIN32_FIND_DATAA data;
        HANDLE search = FindFirstFileA((path_ + "\\*").c_str(), &data);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                count += (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
            } while (FindNextFileA(search, &data));
            FindClose(search);
        }
        return count;
    }

  private:
    std::string path_;
};

TEST(AnsiCodec, ConvertsTheCodePageToUtf8AndBack) {
    ASSERT_EQ(GetACP(), 1252u) << "the prefix's ANSI code page";
    AnsiCodec codec;
    EXPECT_EQ(codec.ToUtf8("Gr\xF6\xDF" "e \x80"), "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC");
    EXPECT_EQ(codec.FromUtf8("Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC"), "Gr\xF6\xDF" "e \x80");
    EXPECT_EQ(codec.FromUtf8("a\xE2\x86\x92" "b"), "a?b") << "a character the code page lacks";
    EXPECT_EQ(codec.ToUtf8(""), "");
}

TEST(Win32ConsoleSystem, ReplacesAFileWholeOrLeavesItAsItWas) {
    TempDir dir;
    Win32ConsoleSystem system;
    const std::string file = dir.Path() + "\\list.tsv";
    std::string error, content;
    ASSERT_TRUE(system.ReplaceFileContent(file, std::string(100000, 'x'), error)) << error;
    ASSERT_TRUE(system.ReplaceFileContent(file, "short\r\n", error)) << error;
    ASSERT_TRUE(system.ReadFileContent(file, content, error)) << error;
    EXPECT_EQ(content, "short\r\n");
    EXPECT_EQ(dir.FileCount(), 1) << "nothing left beside it";

    // A file that cannot be replaced keeps its content, and the new text does not stay behind.
    ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(system.ReplaceFileContent(file, "new", error));
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(system.ReadFileContent(file, content, error));
    EXPECT_EQ(content, "short\r\n");
    EXPECT_EQ(dir.FileCount(), 1);

    EXPECT_FALSE(system.ReplaceFileContent(dir.Path(), "x", error)) << "a folder";
    EXPECT_FALSE(system.ReplaceFileContent(dir.Path() + "\\no\\such\\list.tsv", "x", error));
    EXPECT_FALSE(system.ReadFileContent(dir.Path() + "\\none.tsv", content, error));
    EXPECT_FALSE(error.empty());
}

TEST(Win32ConsoleSystem, HashesAFileAsTheTextItHolds) {
    TempDir dir;
    Win32ConsoleSystem system;
    const std::string file = dir.Path() + "\\data.bin";
    std::string text;
    for (int i = 0; i < 200000; ++i) {
        text += static_cast<char>(i * 7);
    }
    std::string error, hex;
    ASSERT_TRUE(system.ReplaceFileContent(file, text, error)) << error;
    ASSERT_TRUE(system.FileSha256(file, hex));
    EXPECT_EQ(hex, Sha256Hex(text));
    EXPECT_FALSE(system.FileSha256(dir.Path() + "\\none.bin", hex));
}

TEST(Win32ConsoleSystem, KnowsItsOwnBitnessAndThatOfItsProcess) {
    Win32ConsoleSystem system;
    EXPECT_EQ(system.OwnBitness(), static_cast<int>(sizeof(void*) * 8));
    EXPECT_EQ(system.Bitness(GetCurrentProcessId()), system.OwnBitness());
    EXPECT_EQ(system.Bitness(0), 0);
}

}  // namespace
}  // namespace talmod::console
