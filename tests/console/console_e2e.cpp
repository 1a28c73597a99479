// The console edition against the window edition: for the same program on the same machine,
// talmodc's tsv is byte for byte what talmod.exe copies to the clipboard, in both languages.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e_common.h"

#ifndef TALMODC_EXE
#define TALMODC_EXE ""
#endif

namespace talmod::e2e {
namespace {

struct Output {
    bool finished = false;
    DWORD exitCode = 0;
    std::string out;
};

// Runs talmodc with its standard output in a file: Wine's services, which a program may start,
// inherit the standard handles, and would keep a pipe open after talmodc has ended.
Output RunTalmodc(const std::string& arguments) {
    Output result;
    char dir[MAX_PATH];
    char file[MAX_PATH];
    if (!GetTempPathA(MAX_PATH, dir) || !GetTempFileNameA(dir, "tmc", 0, file)) {
        return result;
    }
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileA(file, GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    HANDLE null = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = null;
    si.hStdOutput = out;
    si.hStdError = null;
    PROCESS_INFORMATION pi{};
    std::string command = "\"" + DosPath(TALMODC_EXE) + "\" " + arguments;
    const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                        nullptr, &si, &pi);
    CloseHandle(out);
    CloseHandle(null);
    if (started) {
        CloseHandle(pi.hThread);
        result.finished = WaitForSingleObject(pi.hProcess, static_cast<DWORD>(kTimeout.count())) == WAIT_OBJECT_0;
        if (!result.finished) {
            TerminateProcess(pi.hProcess, 1);
        }
        GetExitCodeProcess(pi.hProcess, &result.exitCode);
        CloseHandle(pi.hProcess);
        HANDLE in = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
        char buffer[65536];
        DWORD read = 0;
        while (in != INVALID_HANDLE_VALUE && ReadFile(in, buffer, sizeof buffer, &read, nullptr) && read > 0) {
            result.out.append(buffer, read);
        }
        if (in != INVALID_HANDLE_VALUE) {
            CloseHandle(in);
        }
    }
    DeleteFileA(file);
    return result;
}

class ConsoleAgainstWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(ConsoleAgainstWindow, TsvIsTheClipboardTextOfTheSameCheck) {
    const std::string language = GetParam();
    const std::string program = Sample("gui_sample.exe");
    DeleteFileA(IniPath().c_str());
    if (language == "2") {
        ASSERT_TRUE(WritePrivateProfileStringA("Init", "Language", "2", "TALMOD.INI"));
    }
    Talmod::Options options;
    options.deleteIni = false;
    Talmod app(options);
    app.KillOnExit(program);
    TerminateProcessesWithPath(program);
    ASSERT_TRUE(app.Start());
    const auto end = app.Check(program);
    ASSERT_FALSE(end.box) << end.box->caption << ": " << end.box->text;
    ASSERT_TRUE(end.finished);
    const auto clipboard = app.CopyGrid();
    ASSERT_TRUE(clipboard);
    ASSERT_EQ(ProcessesWithPath(program).size(), 1u);

    // The window edition started the program; talmodc finds it running and reads the same
    // modules, with the language that the window edition wrote to TALMOD.INI.
    const Output console = RunTalmodc("\"" + program + "\"");
    ASSERT_TRUE(console.finished);
    EXPECT_EQ(console.exitCode, 0u);
    EXPECT_EQ(console.out, *clipboard);
    EXPECT_EQ(ProcessesWithPath(program).size(), 1u) << "a running program is not started again";
    EXPECT_EQ(SplitRows(console.out)[0][kSize], language == "1" ? "Filegr\xF6sse" : "Filesize");
    ExpectSampleLibraryRow(SplitRows(console.out));
}

INSTANTIATE_TEST_SUITE_P(Languages, ConsoleAgainstWindow, ::testing::Values("1", "2"),
                         [](const auto& info) { return std::string(info.param[0] == '1' ? "German" : "English"); });

}  // namespace
}  // namespace talmod::e2e
