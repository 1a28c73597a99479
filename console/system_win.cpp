/*
 * Carries the console edition's needs over to Win32. Calls about checked programs pass on to
 * CheckSystem, with a started program known by its process handle held as an integer, while files,
 * the standard streams and the clock are dealt with here. Paths go to the ANSI forms of the Win32
 * calls, and AnsiCodec changes between that code page and UTF-8 by way of UTF-16. File calls
 * report failure in their return value, whereas output that cannot be written is dropped.
 */
#include "console/system_win.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "app/check_system.h"
#include "app/settings.h"
#include "base/scoped_handle_win.h"
#include "console/sha256.h"

namespace talmod::console {

namespace {

// FormatMessageA allocates the buffer itself, so it gets the address of the pointer and LocalFree
// must release the memory. Without IGNORE_INSERTS a message holding a placeholder such as %1 would
// call for arguments that are not passed.
std::string ErrorMessage(DWORD code) {
    char* buffer = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text;
    if (length != 0 && buffer != nullptr) {
        text.assign(buffer, length);
    }
    if (buffer != nullptr) {
        LocalFree(buffer);
    }
    // System messages usually end in a full stop and a line end; "Access is denied.\r\n" becomes
    // "Access is denied", which fits into a longer line.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.')) {
        text.pop_back();
    }
    // A code without a message still gives the user its number.
    return text.empty() ? "system error " + std::to_string(code) : text;
}

// The first conversion call only measures, the second fills. As the size is passed, the length
// counts no terminating zero. Empty text returns early because MultiByteToWideChar treats a size
// of 0 as an error.
std::wstring Wide(const std::string& text, UINT codePage) {
    if (text.empty()) {
        return std::wstring();
    }
    const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// The way back from Wide, with the same measuring call first. A character that the code page lacks
// is replaced, so a round trip through ANSI can lose text.
std::string Narrow(const std::wstring& wide, UINT codePage) {
    if (wide.empty()) {
        return std::string();
    }
    const BOOL* noDefault = nullptr;
    // Both default-character arguments are null, as WideCharToMultiByte demands for CP_UTF8.
    const int length = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                           nullptr, const_cast<BOOL*>(noDefault));
    std::string text(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr,
                        nullptr);
    return text;
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    // GetConsoleMode succeeds for console handles alone; a file or a pipe makes it fail, which is
    // how redirection is told apart.
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != FALSE;
}

// A console shows text through its own code page; it gets the characters instead of the bytes.
void Write(DWORD which, const std::string& bytes, UINT codePage) {
    HANDLE handle = GetStdHandle(which);
    // GetStdHandle gives null when the process has no such stream; there is nowhere to write then.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || bytes.empty()) {
        return;
    }
    if (IsConsole(handle)) {
        const std::wstring wide = Wide(bytes, codePage);
        DWORD written = 0;
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        // At most 1 MiB goes out per call: 2.5 MiB is written as 1048576, 1048576 and 524288
        // bytes. A pipe may take less than asked, so done moves on by what was written.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
        if (!::WriteFile(handle, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
            return;  // a closed pipe: nobody reads any more
        }
        done += written;
    }
}

// Like the loop in Write, but a failure is reported, so that ReplaceFileContent can give up before
// it touches the old file. Empty content counts as written.
bool WriteAll(HANDLE file, const std::string& content) {
    size_t done = 0;
    while (done < content.size()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(content.size() - done, 1 << 20));
        // Success with nothing written also ends the loop, which would otherwise never finish.
        if (!::WriteFile(file, content.data() + done, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

}  // namespace

std::string AnsiCodec::ToUtf8(const std::string& ansi) {
    // With Windows-1252 as the ANSI code page, the byte F6 becomes U+00F6 and then the two bytes
    // C3 B6.
    return Narrow(Wide(ansi, CP_ACP), CP_UTF8);
}

std::string AnsiCodec::FromUtf8(const std::string& utf8) {
    return Narrow(Wide(utf8, CP_UTF8), CP_ACP);
}

Win32ConsoleSystem::Win32ConsoleSystem() = default;

InspectPlatform& Win32ConsoleSystem::Platform() {
    return SystemInspectPlatform();
}

int Win32ConsoleSystem::CurrentYear() {
    // The namespace is needed: plain CurrentYear() would find this method and call itself without
    // end.
    return talmod::CurrentYear();
}

int Win32ConsoleSystem::IniLanguage() {
    // Wine's 64-bit profile functions were seen to create an empty TALMOD.INI when reading one
    // that is not there; the console edition must leave the Windows directory as it found it.
    char windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    // A length of MAX_PATH or more means that the buffer was too small and holds no usable path.
    // This case and a missing file give 1, the same value that ReadSetting gets as its default.
    if (length == 0 || length >= MAX_PATH ||
        GetFileAttributesA((std::string(windows, length) + "\\TALMOD.INI").c_str()) == INVALID_FILE_ATTRIBUTES) {
        return 1;
    }
    return LenientInteger(ReadSetting("Init", "Language", "1"));
}

int Win32ConsoleSystem::Bitness(uint32_t processId) {
    if (processId == 0) {
        return 0;
    }
    BOOL selfWow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &selfWow64);
    // Windows is 64-bit if this program is, or if it is a 32-bit one running under WOW64.
    // Otherwise every process is 32-bit and none needs to be opened.
    const bool system64 = sizeof(void*) == 8 || selfWow64;
    if (!system64) {
        return 32;
    }
    ScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    BOOL wow64 = FALSE;
    // A process that has ended or may not be opened gives 0, unknown, rather than a guess.
    if (!process.Valid() || !IsWow64Process(process.Get(), &wow64)) {
        return 0;
    }
    // Reached on 64-bit Windows only, where a process outside WOW64 is a 64-bit one; on 32-bit
    // Windows the same answer would mean 32.
    return wow64 ? 32 : 64;
}

int Win32ConsoleSystem::OwnBitness() {
    // The pointer size tells how this program was built, so a 32-bit build says 32 on 64-bit
    // Windows too.
    return sizeof(void*) == 8 ? 64 : 32;
}

std::string Win32ConsoleSystem::FullPath(const std::string& path) {
    std::vector<char> buffer(32768);
    const DWORD length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    // When the buffer is too small, GetFullPathNameA returns the size it needs instead of a
    // length. Then, as on failure, the caller gets the path back unchanged, possibly still
    // relative.
    if (length == 0 || length >= buffer.size()) {
        return path;
    }
    return std::string(buffer.data(), length);
}

bool Win32ConsoleSystem::FileExists(const std::string& path) {
    return CheckSystem::FileExists(path);
}

void Win32ConsoleSystem::ChangeDirectory(const std::string& dir) {
    CheckSystem::SetCurrentDirectory(dir);
}

FileKind Win32ConsoleSystem::ReadFileKind(const std::string& path) {
    return CheckSystem::ReadFileKind(path);
}

StartResult Win32ConsoleSystem::StartProgram(const std::string& path, int showMode) {
    return CheckSystem::StartProgram(0, path, showMode);
}

uint32_t Win32ConsoleSystem::ProcessIdOf(uintptr_t started) {
    // The handle must still be open. No handle gives process id 0, for which Bitness answers 0 in
    // turn.
    return started == 0 ? 0 : GetProcessId(reinterpret_cast<HANDLE>(started));
}

void Win32ConsoleSystem::WaitUntilReady(uintptr_t started, FileKind kind, double capSeconds,
                                        const std::function<void()>& tick) {
    CheckSystem::ReadyTimes times;
    if (capSeconds >= 0) {
        // Rounded to whole milliseconds: 2.5 seconds become 2500. A negative cap skips this and
        // leaves the limit that ReadyTimes starts with; a cap of 0 is a real limit.
        times.limitMs = static_cast<unsigned>(capSeconds * 1000 + 0.5);
    }
    CheckSystem::WaitUntilReady(started, kind, tick, times);
}

ProgramEnd Win32ConsoleSystem::StartedProgramEnd(uintptr_t started) {
    return CheckSystem::StartedProgramEnd(started);
}

void Win32ConsoleSystem::ReleaseStarted(uintptr_t started) {
    CheckSystem::ReleaseStarted(started);
}

WalkReport Win32ConsoleSystem::WalkModules(const std::string& path, ModuleList& list) {
    return CheckSystem::WalkModules(path, list);
}

std::string Win32ConsoleSystem::SystemMessage(uint32_t code, bool ntStatus) {
    return CheckSystem::SystemMessage(code, ntStatus);
}

bool Win32ConsoleSystem::ReadFileContent(const std::string& path, std::string& content, std::string& error) {
    ScopedHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        error = ErrorMessage(GetLastError());
        return false;
    }
    // Cleared only once the file is open, so a failed open leaves the caller's content as it was.
    // A read error further on leaves the part read so far.
    content.clear();
    std::vector<char> buffer(1 << 16);
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
            error = ErrorMessage(GetLastError());
            return false;
        }
        // A successful read of 0 bytes is the end of the file.
        if (read == 0) {
            return true;
        }
        content.append(buffer.data(), read);
    }
}

bool Win32ConsoleSystem::ReplaceFileContent(const std::string& path, const std::string& content, std::string& error) {
    // Windows refuses to replace a read-only file, Wine was seen to do it: asked first, so that
    // both leave it alone.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a file that does not
    // exist yet would pass for a folder.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = "it is a folder";
        return false;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        error = "the file is read-only";
        return false;
    }
    // Beside the file, so that the rename stays on its volume and replaces it in one step.
    const std::string temporary = path + ".talmodc-" + std::to_string(GetCurrentProcessId()) + ".tmp";
    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = ErrorMessage(GetLastError());
        return false;
    }
    // Flushed before the rename, so that the new content is on its way to the disk before it takes
    // over the old name. A failed write skips the flush and keeps its own error code.
    const bool written = WriteAll(file, content) && FlushFileBuffers(file);
    // Taken before CloseHandle, which may change the last error. The handle shares nothing, so it
    // must be closed before the file can be deleted or renamed.
    const DWORD writeError = GetLastError();
    CloseHandle(file);
    if (!written) {
        error = ErrorMessage(writeError);
        DeleteFileA(temporary.c_str());
        return false;
    }
    if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = ErrorMessage(GetLastError());
        DeleteFileA(temporary.c_str());
        return false;
    }
    return true;
}

bool Win32ConsoleSystem::FileSha256(const std::string& path, std::string& hex) {
    // Sharing also deletion lets other programs rename or delete the file while it is being
    // hashed.
    ScopedHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.Valid()) {
        return false;
    }
    Sha256 sha;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
            return false;
        }
        if (read == 0) {
            break;
        }
        sha.Update(buffer.data(), read);
    }
    const auto digest = sha.Finish();
    // Set only after the whole file was read; on failure the caller's hex stays unchanged.
    hex = HexText(digest.data(), digest.size());
    return true;
}

void Win32ConsoleSystem::WriteOut(const std::string& bytes, bool utf8) {
    // The code page matters only for a console; redirected output gets the bytes as they are.
    Write(STD_OUTPUT_HANDLE, bytes, utf8 ? CP_UTF8 : CP_ACP);
}

void Win32ConsoleSystem::WriteErr(const std::string& bytes) {
    Write(STD_ERROR_HANDLE, bytes, CP_ACP);
}

bool Win32ConsoleSystem::ErrIsConsole() {
    return IsConsole(GetStdHandle(STD_ERROR_HANDLE));
}

double Win32ConsoleSystem::Seconds() {
    // The counter's frequency is fixed while Windows runs, so it is asked for once.
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void Win32ConsoleSystem::SleepUntil(double seconds) {
    const double left = seconds - Seconds();
    if (left > 0) {
        // A wait of 0.05 seconds becomes Sleep(50). A moment already past does not wait, so a late
        // round starts at once.
        Sleep(static_cast<DWORD>(left * 1000 + 0.5));
    }
}

CivilDateTime Win32ConsoleSystem::UtcNow() {
    SYSTEMTIME now;
    GetSystemTime(&now);
    CivilDateTime t;
    t.year = now.wYear;
    t.month = now.wMonth;
    t.day = now.wDay;
    t.hour = now.wHour;
    t.minute = now.wMinute;
    t.second = now.wSecond;
    return t;
}

}  // namespace talmod::console
