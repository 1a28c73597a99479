/*
 * Drives a separate GUI process from outside and reads its state back through window messages, the
 * clipboard and process snapshots. Start launches the program and fills process_, pid_ and main_,
 * on which the window methods of Talmod then rely. Actions on the program's buttons and menus are
 * posted, so their effect is found by polling with WaitFor until a condition holds or time runs
 * out. A check needs StartCheck before WaitCheckEnd, because the first stores the idle caption
 * that the second compares with. Kill ends the program, its noted children and the paths
 * registered with KillOnExit, and runs from the destructor and from the crash filter.
 */
#include "tests/driver/driver.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "app/ids.h"

#ifndef TALMOD_EXE
#define TALMOD_EXE ""
#endif
#ifndef E2E_FIXTURE_DIR
#define E2E_FIXTURE_DIR ""
#endif

namespace talmod::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Short enough that a condition is seen soon after it holds, long enough not to load Wine.
constexpr DWORD kPollMs = 5;

// The comparison ignores case, as Windows does for file paths and window class names.
bool SameText(const std::string& a, const std::string& b) {
    return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

// Both separators count, so "C:\a/b.exe" gives "b.exe", and a path without one is returned whole.
std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Owns one kernel handle and closes it at the end of the scope. Null and INVALID_HANDLE_VALUE both
// count as failure, because OpenProcess reports failure with the first and
// CreateToolhelp32Snapshot and CreateFileA with the second. Copying is deleted since a copy would
// close the same handle twice.
struct Handle {
    HANDLE h;
    explicit Handle(HANDLE handle) : h(handle) {}
    ~Handle() {
        if (h && h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool ok() const { return h && h != INVALID_HANDLE_VALUE; }
};

// Clipboard ownership needs a window of our own: with a null owner EmptyClipboard leaves the
// clipboard without an owner, which Windows treats differently from an emptied one.
HWND ClipboardWindow() {
    // Created on the first call and kept from then on. A message-only window is not shown and does
    // not turn up in EnumWindows.
    static HWND hwnd = CreateWindowExA(0, "STATIC", "talmod e2e clipboard", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                       nullptr, GetModuleHandleA(nullptr), nullptr);
    return hwnd;
}

// Wine's clipboard manager holds the clipboard for a moment now and then.
bool OpenClipboardRetrying() {
    // After a true result the caller must call CloseClipboard, or other programs stay locked out
    // of the clipboard.
    return WaitFor([] { return OpenClipboard(ClipboardWindow()) != FALSE; }, Millis(2000));
}

std::string VersionString(const std::vector<char>& data, const char* translation, const char* key) {
    char query[128];
    std::snprintf(query, sizeof query, "\\StringFileInfo\\%s\\%s", translation, key);
    void* value = nullptr;
    UINT len = 0;
    if (!VerQueryValueA(data.data(), query, &value, &len) || !value || len == 0)
        return "";
    // The value points into data, so it is copied out. strnlen drops the terminating null that the
    // reported length may include.
    return std::string(static_cast<const char*>(value), strnlen(static_cast<const char*>(value), len));
}

// Fills in the version fields from the file's first listed translation. A file without version
// data leaves both fields as they were.
void ReadVersion(ModuleInfo& m) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(m.path.c_str(), &ignored);
    if (size == 0)
        return;
    std::vector<char> data(size);
    if (!GetFileVersionInfoA(m.path.c_str(), 0, size, data.data()))
        return;
    void* trans = nullptr;
    UINT len = 0;
    // One translation entry is two 16-bit words, language and code page, hence at least 4 bytes.
    if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", &trans, &len) || len < 4)
        return;
    const WORD* words = static_cast<const WORD*>(trans);
    char key[16];
    // The string table is named by both words as eight hex digits: 0x0409 and 0x04b0 give
    // "040904b0".
    std::snprintf(key, sizeof key, "%04x%04x", words[0], words[1]);
    m.fileVersion = VersionString(data, key, "FileVersion");
    m.productName = VersionString(data, key, "ProductName");
}

struct FindArgs {
    DWORD pid;
    const char* cls;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectTopLevel(HWND hwnd, LPARAM lp) {
    auto* args = reinterpret_cast<FindArgs*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    // Hidden windows are skipped, and the class name must match exactly, case included.
    if (pid == args->pid && IsWindowVisible(hwnd) && ClassOf(hwnd) == args->cls)
        args->found.push_back(hwnd);
    return TRUE;
}

std::vector<HWND> TopLevelWindows(DWORD pid, const char* cls) {
    FindArgs args{pid, cls, {}};
    EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&args));
    return args.found;
}

// The strings are borrowed from the caller of FindChild, which is enough because EnumChildWindows
// returns only after its last callback.
struct ChildArgs {
    const std::string* cls;
    const std::string* caption;
    HWND found;
};

BOOL CALLBACK FindChildProc(HWND hwnd, LPARAM lp) {
    auto* args = reinterpret_cast<ChildArgs*>(lp);
    // An empty class or caption matches any window. The class is compared without case, the
    // caption exactly.
    if ((args->cls->empty() || SameText(ClassOf(hwnd), *args->cls)) &&
        (args->caption->empty() || CaptionOf(hwnd) == *args->caption)) {
        args->found = hwnd;
        // FALSE stops the enumeration, so the first match is the one kept.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// Polls on the calling thread. The condition is tested before the deadline, so it runs at least
// once even with a zero timeout, and once more after the last sleep. Time spent inside the
// condition is not cut short, so a slow one can overrun the timeout.
bool WaitFor(const std::function<bool()>& cond, Millis timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (cond())
            return true;
        if (Clock::now() >= deadline)
            return false;
        Sleep(kPollMs);
    }
}

std::string DosPath(const std::string& path) {
    if (path.empty() || path[0] != '/')
        return path;
    // Wine maps Unix paths itself; Z: is only the usual default.
    using ToDos = WCHAR*(CDECL*)(const char*);
    // Only Wine's kernel32 exports this function. Elsewhere the pointer is null and the plain Z:
    // mapping below is used.
    auto toDos = reinterpret_cast<ToDos>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
    if (toDos) {
        if (WCHAR* wide = toDos(path.c_str())) {
            char buf[MAX_PATH * 2];
            const int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, buf, sizeof buf, nullptr, nullptr);
            // Wine allocates the result on the process heap, so it has to be freed there, whether
            // or not the conversion worked.
            HeapFree(GetProcessHeap(), 0, wide);
            if (n > 0)
                return buf;
        }
    }
    // Reached when Wine's function is absent or its result could not be converted: "/tmp/a.exe"
    // becomes "Z:\tmp\a.exe".
    std::string dos = "Z:" + path;
    for (char& c : dos)
        if (c == '/')
            c = '\\';
    return dos;
}

std::string TalmodExe() {
    // The environment wins over the path set at build time, and a variable that is set but empty
    // counts as unset.
    if (const char* env = std::getenv("TALMOD_EXE"); env && *env)
        return DosPath(env);
    return DosPath(TALMOD_EXE);
}

std::string FixtureDir() {
    if (const char* env = std::getenv("E2E_FIXTURE_DIR"); env && *env)
        return DosPath(env);
    return DosPath(E2E_FIXTURE_DIR);
}

std::string IniPath() {
    char dir[MAX_PATH];
    const UINT n = GetWindowsDirectoryA(dir, sizeof dir);
    return std::string(dir, n) + "\\TALMOD.INI";
}

// ---- Processes ---------------------------------------------------------------------------

std::string ProcessImagePath(DWORD pid) {
    Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process.ok())
        return "";
    char buf[MAX_PATH * 2];
    // Goes in as the buffer's capacity and comes back as the number of characters written, without
    // the null.
    DWORD len = sizeof buf;
    if (!QueryFullProcessImageNameA(process.h, 0, buf, &len))
        return "";
    return std::string(buf, len);
}

// Finds processes in two steps: the snapshot holds only file names, so the cheap name test comes
// first and only the matches are opened for their full path. The path is compared as text, so it
// must be spelled the way Windows reports it, with backslashes and drive letter.
std::vector<DWORD> ProcessesWithPath(const std::string& path) {
    std::vector<DWORD> pids;
    Handle snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snap.ok())
        return pids;
    const std::string file = BaseName(path);
    PROCESSENTRY32 entry{};
    // Process32First fails unless the structure's size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snap.h, &entry); more; more = Process32Next(snap.h, &entry)) {
        if (!SameText(BaseName(entry.szExeFile), file))
            continue;
        if (SameText(ProcessImagePath(entry.th32ProcessID), path))
            pids.push_back(entry.th32ProcessID);
    }
    return pids;
}

int TerminateProcessesWithPath(const std::string& path) {
    int ended = 0;
    for (DWORD pid : ProcessesWithPath(path)) {
        Handle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
        if (!process.ok())
            continue;
        if (TerminateProcess(process.h, 1)) {
            // TerminateProcess returns before the process is gone, so the wait gives it up to 5
            // seconds to disappear. This is what the SYNCHRONIZE right is for.
            WaitForSingleObject(process.h, 5000);
            ++ended;
        }
    }
    return ended;
}

std::vector<ModuleInfo> SnapshotModules(DWORD pid) {
    std::vector<ModuleInfo> modules;
    HANDLE h = INVALID_HANDLE_VALUE;
    // The snapshot fails with ERROR_BAD_LENGTH while the process is still mapping modules.
    for (int i = 0; i < 20 && h == INVALID_HANDLE_VALUE; ++i) {
        // Tried up to 20 times without a pause, but only while the error is ERROR_BAD_LENGTH. Any
        // other error gives up at once, and the caller gets an empty list.
        h = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
        if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_BAD_LENGTH)
            break;
    }
    Handle snap(h);
    if (!snap.ok())
        return modules;
    MODULEENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32First(snap.h, &entry); more; more = Module32Next(snap.h, &entry)) {
        ModuleInfo m{entry.szModule, entry.szExePath, 0, "", ""};
        WIN32_FILE_ATTRIBUTE_DATA data;
        // Joins the two 32-bit halves of the size: high 1 and low 0 make 4294967296. If the file's
        // attributes cannot be read, the size stays 0.
        if (GetFileAttributesExA(m.path.c_str(), GetFileExInfoStandard, &data))
            m.size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        ReadVersion(m);
        modules.push_back(std::move(m));
    }
    return modules;
}

// Takes snapshots until the number of modules has stayed the same for 40 polls in a row, which at
// 5 ms a poll is at least 200 ms. On timeout the last snapshot is returned even though it had not
// settled, and it may be empty.
std::vector<ModuleInfo> SnapshotModulesWhenSettled(DWORD pid, Millis timeout) {
    std::vector<ModuleInfo> last;
    int same = 0;
    WaitFor(
        [&] {
            auto now = SnapshotModules(pid);
            // Compares with the previous snapshot, so it must come before last is overwritten.
            // Counts of 12, 12, 15, 15 give same values of 0, 1, 0, 1, and an empty snapshot also
            // starts the count again.
            same = (!now.empty() && now.size() == last.size()) ? same + 1 : 0;
            last = std::move(now);
            // A loading program can pause between libraries for a few polls.
            return same >= 40;
        },
        timeout);
    return last;
}

// ---- Clipboard -----------------------------------------------------------------------------

bool EmptyClipboardNow() {
    if (!OpenClipboardRetrying())
        return false;
    const bool ok = EmptyClipboard() != FALSE;
    CloseClipboard();
    return ok;
}

bool PutClipboardText(const std::string& text) {
    // The clipboard requires a movable block, and CF_TEXT ends at a null, hence the extra byte.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!mem)
        return false;
    std::memcpy(GlobalLock(mem), text.c_str(), text.size() + 1);
    GlobalUnlock(mem);
    if (!OpenClipboardRetrying()) {
        GlobalFree(mem);
        return false;
    }
    // Emptying makes our window the owner and drops the other formats, so no older content stays
    // beside the new text.
    EmptyClipboard();
    const bool ok = SetClipboardData(CF_TEXT, mem) != nullptr;
    CloseClipboard();
    // The clipboard owns the block only once SetClipboardData took it.
    if (!ok)
        GlobalFree(mem);
    return ok;
}

std::optional<std::string> ReadClipboardText() {
    // This test does not need the clipboard open, so a caller that polls gets a quick answer while
    // there is no text yet.
    if (!IsClipboardFormatAvailable(CF_TEXT))
        return std::nullopt;
    if (!OpenClipboardRetrying())
        return std::nullopt;
    // Stays unset when the data cannot be read, which keeps failure apart from text that is
    // present but empty.
    std::optional<std::string> text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(data))) {
            // The block can be larger than the text, so reading stops at the null, or at the
            // block's end if there is none.
            text = std::string(p, strnlen(p, GlobalSize(data)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// Splits lines at CR LF and cells at tabs: "a\tb\r\nc" gives the rows {a, b} and {c}. A final line
// break adds no row, an empty line in between gives a row with one empty cell, and empty text
// gives no rows.
std::vector<std::vector<std::string>> SplitRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(pos, end - pos);
        std::vector<std::string> cells;
        size_t start = 0;
        for (;;) {
            const size_t tab = line.find('\t', start);
            cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        rows.push_back(std::move(cells));
        // Skips the two characters of the line break. After a last line without one, pos lies past
        // the end and the loop stops.
        pos = end + 2;
    }
    return rows;
}

// ---- Windows -------------------------------------------------------------------------------

std::string ClassOf(HWND hwnd) {
    char buf[256];
    const int n = GetClassNameA(hwnd, buf, sizeof buf);
    return n > 0 ? std::string(buf, n) : std::string();
}

// For a window of another process GetWindowTextA reads the stored caption without sending a
// message, so a busy program cannot block it. It does not return the contents of an edit control
// there; TextOf does that.
std::string CaptionOf(HWND hwnd) {
    if (!hwnd)
        return "";
    char buf[4096];
    const int n = GetWindowTextA(hwnd, buf, sizeof buf);
    return n > 0 ? std::string(buf, n) : std::string();
}

// Asks the control itself, so the program must be handling messages. Each of the two requests
// gives up after 10 seconds, and an empty result can mean either no text or no answer.
std::string TextOf(HWND hwnd) {
    if (!hwnd)
        return "";
    DWORD_PTR len = 0;
    if (!SendMessageTimeoutA(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 10000, &len))
        return "";
    // One more than the length, for the null. If the text grows between the two messages, it is
    // cut to this size.
    std::vector<char> buf(len + 1);
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutA(hwnd, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()), SMTO_NORMAL,
                             10000, &got))
        return "";
    return std::string(buf.data(), strnlen(buf.data(), buf.size()));
}

// Gives screen coordinates without a parent, otherwise coordinates in the parent's client area. A
// RECT is laid out as two points, so both corners are mapped in one call: with the client area at
// (100, 200), a corner at (110, 220) becomes (10, 20).
RECT RectIn(HWND hwnd, HWND parent) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    if (parent)
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

RECT ClientRectOf(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

// Searches children at every depth, not only direct ones, and returns null when nothing matches.
HWND FindChild(HWND parent, const std::string& cls, const std::string& caption) {
    ChildArgs args{&cls, &caption, nullptr};
    EnumChildWindows(parent, FindChildProc, reinterpret_cast<LPARAM>(&args));
    return args.found;
}

bool Box::Has(int buttonId) const {
    return GetDlgItem(hwnd, buttonId) != nullptr;
}

// On success the caller owns pi.hProcess and must close it, while the thread handle is already
// closed here.
bool StartProgram(const std::string& path, PROCESS_INFORMATION& pi) {
    // Its standard handles, and so those of whatever it starts in turn (Wine's services among
    // them), are the null device: a handle on the test runner's output pipe, kept by a process
    // that outlives the test, would keep the runner waiting for the end of that output.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    Handle in(CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                          nullptr));
    Handle out(CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                           0, nullptr));
    STARTUPINFOA si{};
    si.cb = sizeof si;
    // If either null device cannot be opened, the program is started without redirection and
    // inherits no handles.
    const bool redirect = in.ok() && out.ok();
    if (redirect) {
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = in.h;
        si.hStdOutput = out.h;
        si.hStdError = out.h;
    }
    // The quotes keep a path with spaces together as the program's first argument.
    std::string cmd = "\"" + path + "\"";
    pi = PROCESS_INFORMATION{};
    // Under load Wine now and then fails a start with ERROR_INTERNAL_ERROR before the new
    // process runs any code of its own; a second start of the same program then succeeds.
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        started = CreateProcessA(path.c_str(), cmd.data(), nullptr, nullptr, redirect, 0, nullptr, nullptr, &si,
                                 &pi) != FALSE;
        if (!started && GetLastError() != ERROR_INTERNAL_ERROR)
            break;
        if (!started)
            Sleep(200);
    }
    if (!started)
        return false;
    CloseHandle(pi.hThread);
    pi.hThread = nullptr;
    return true;
}

// ---- The program under test ----------------------------------------------------------------

namespace {

// The programs of a test that crashes are ended too: no destructor runs then, and a program
// left behind would stand in the next test's way.
std::vector<Talmod*>& LivePrograms() {
    static std::vector<Talmod*> live;
    return live;
}

// Runs when a crash is not handled elsewhere. Kill leaves the list alone, so looping over it here
// is sound, and the return value lets the usual crash handling go on.
LONG WINAPI EndProgramsOnCrash(EXCEPTION_POINTERS*) {
    for (Talmod* app : LivePrograms())
        app->Kill();
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

Talmod::Talmod() : Talmod(Options{}) {}

Talmod::Talmod(Options options) : options_(std::move(options)) {
    // A static is initialised once, so the filter is installed with the first object and not again
    // for later ones.
    static const bool installed = (SetUnhandledExceptionFilter(EndProgramsOnCrash), true);
    (void)installed;
    LivePrograms().push_back(this);
}

Talmod::~Talmod() {
    Kill();
    auto& live = LivePrograms();
    // Without this the crash filter would call Kill on a destroyed object. It follows Kill so that
    // the object stays listed until its program has ended.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

bool Talmod::Start(Millis timeout) {
    if (options_.deleteIni)
        DeleteFileA(IniPath().c_str());
    PROCESS_INFORMATION pi{};
    if (!StartProgram(options_.exe, pi)) {
        std::fprintf(stderr, "driver: cannot start %s (error %lu)\n", options_.exe.c_str(), GetLastError());
        return false;
    }
    process_ = pi.hProcess;
    pid_ = pi.dwProcessId;
    // The result is ignored because the search for the window decides. This wait and the next each
    // have the full timeout, so Start can take about twice as long as asked.
    WaitForInputIdle(process_, static_cast<DWORD>(timeout.count()));
    const bool found = WaitFor(
        [&] {
            // A program that has ended will show no window, so waiting stops early with main_
            // unset, which the test below turns into a failure.
            if (!Running())
                return true;
            auto windows = TopLevelWindows(pid_, "TForm1");
            if (windows.empty())
                return false;
            main_ = windows.front();
            return true;
        },
        timeout);
    // On failure process_ stays open, and Kill cleans up later.
    if (!found || !main_) {
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(process_, &code);
        if (code == STILL_ACTIVE)
            std::fprintf(stderr, "driver: no main window of %s\n", options_.exe.c_str());
        else
            std::fprintf(stderr, "driver: %s ended at start with exit code 0x%lx\n", options_.exe.c_str(),
                         code);
        return false;
    }
    return true;
}

bool Talmod::Running() const {
    // A wait of zero only looks: a timeout means the process has not ended. False before Start and
    // after Kill, when there is no handle.
    return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

// Kill ends every process running from this path, whoever started it, so a program that must
// survive should not be registered.
void Talmod::KillOnExit(const std::string& path) {
    killPaths_.push_back(path);
}

HWND Talmod::Control(int id) const {
    return GetDlgItem(main_, id);
}

bool Talmod::Enabled(int id) const {
    const HWND h = Control(id);
    return h && IsWindowEnabled(h);
}

bool Talmod::SetProgramName(const std::string& name) {
    const HWND combo = Control(ids::kText1);
    if (!combo)
        return false;
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()), SMTO_NORMAL, 10000,
                             &result))
        return false;
    // Reads the text back, so success means that the control really holds the name and not just
    // that the message was answered.
    return ProgramName() == name;
}

std::string Talmod::ProgramName() const {
    return TextOf(Control(ids::kText1));
}

std::vector<std::string> Talmod::ProgramList() const {
    std::vector<std::string> items;
    const HWND combo = Control(ids::kText1);
    DWORD_PTR count = 0;
    // CB_ERR is -1 but arrives in an unsigned variable, so it is compared as signed. Unchecked, it
    // would be taken for a huge count.
    if (!combo || !SendMessageTimeoutW(combo, CB_GETCOUNT, 0, 0, SMTO_NORMAL, 10000, &count) ||
        static_cast<LRESULT>(count) == CB_ERR)
        return items;
    for (DWORD_PTR i = 0; i < count; ++i) {
        DWORD_PTR len = 0;
        if (!SendMessageTimeoutW(combo, CB_GETLBTEXTLEN, i, 0, SMTO_NORMAL, 10000, &len) ||
            static_cast<LRESULT>(len) == CB_ERR)
            break;
        // Wide, since Wine answers CB_GETLBTEXT from another process in UTF-16 even when it
        // was sent as ANSI, which overruns a buffer of the ANSI length.
        std::vector<WCHAR> wide(len + 1, 0);
        DWORD_PTR got = 0;
        if (!SendMessageTimeoutW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(wide.data()), SMTO_NORMAL,
                                 10000, &got))
            break;
        wide.back() = 0;
        char buf[MAX_PATH * 4];
        const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, buf, sizeof buf, nullptr, nullptr);
        // An entry that cannot be converted is added as an empty string, so later entries keep
        // their index. A failed message, by contrast, ends the list with what was read so far.
        items.emplace_back(n > 0 ? buf : "");
    }
    return items;
}

// Posted and not sent, since a handler that opens a modal box would otherwise hold up the caller
// until the box is closed. True means only that the message was queued.
bool Talmod::PressButton(int id) const {
    return PostMessageA(main_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Control(id)));
}

bool Talmod::ChooseMenu(int id) const {
    return PostMessageA(main_, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

std::vector<Box> Talmod::Boxes() const {
    std::vector<Box> boxes;
    // "#32770" is the Windows class for dialogs, message boxes included. The text comes from the
    // child with id 0xFFFF and is empty for a dialog that has none.
    for (HWND h : TopLevelWindows(pid_, "#32770"))
        boxes.push_back(Box{h, CaptionOf(h), CaptionOf(GetDlgItem(h, 0xFFFF))});
    return boxes;
}

std::optional<Box> Talmod::WaitBox(const std::string& caption, Millis timeout) const {
    std::optional<Box> found;
    WaitFor(
        [&] {
            for (auto& box : Boxes()) {
                if (caption.empty() || box.caption == caption) {
                    found = box;
                    return true;
                }
            }
            // Tested after the boxes, and ends the wait when the program is gone. The result is
            // then empty, just as after a timeout.
            return !Running();
        },
        timeout);
    return found;
}

bool Talmod::Answer(const Box& box, int buttonId, Millis timeout) const {
    const HWND button = GetDlgItem(box.hwnd, buttonId);
    if (!PostMessageA(box.hwnd, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
                      reinterpret_cast<LPARAM>(button)))
        return false;
    // A dialog may be destroyed or merely hidden when answered, and either counts as closed.
    return WaitFor([&] { return !IsWindow(box.hwnd) || !IsWindowVisible(box.hwnd); }, timeout);
}

// Prepares the signals by which WaitCheckEnd knows the end of a check, then presses the start
// button. The caption has to be read before the press, while the button still shows its idle text.
bool Talmod::StartCheck() {
    idleCaption_ = Caption(ids::kStartButton);
    const HWND print = Control(ids::kPrintButton);
    if (!print)
        return false;
    if (IsWindowEnabled(print)) {
        // A print button still enabled from an earlier check would make WaitCheckEnd report the
        // end at once, before the program has handled the posted click. Disabled here, it counts
        // as a signal only after the program enables it again.
        EnableWindow(print, FALSE);
        if (!WaitFor([&] { return !IsWindowEnabled(print); }))
            return false;
    }
    return PressButton(ids::kStartButton);
}

// There are three outcomes: box is set when a dialog appeared, finished when the check ended
// normally, and neither when the program ended or time ran out. A dialog is looked for first, so
// it wins over a finished check.
Talmod::CheckEnd Talmod::WaitCheckEnd(Millis timeout) {
    CheckEnd end;
    const HWND print = Control(ids::kPrintButton);
    const HWND start = Control(ids::kStartButton);
    WaitFor(
        [&] {
            auto boxes = Boxes();
            if (!boxes.empty()) {
                end.box = boxes.front();
                return true;
            }
            if (IsWindowEnabled(print) && CaptionOf(start) == idleCaption_) {
                end.finished = true;
                return true;
            }
            return !Running();
        },
        timeout);
    return end;
}

Talmod::CheckEnd Talmod::Check(const std::string& program, Millis timeout) {
    // Failure to start gives the same empty result as a check that timed out.
    if (!SetProgramName(program) || !StartCheck())
        return CheckEnd{};
    return WaitCheckEnd(timeout);
}

std::optional<std::string> Talmod::CopyGrid(Millis timeout) const {
    // Emptied first so that text found later is not what lay there before; otherwise the first
    // poll would return the old content.
    if (!EmptyClipboardNow())
        return std::nullopt;
    if (!ChooseMenu(ids::kCopyClip))
        return std::nullopt;
    std::optional<std::string> text;
    WaitFor(
        [&] {
            text = ReadClipboardText();
            return text.has_value() || !Running();
        },
        timeout);
    return text;
}

std::vector<std::vector<std::string>> Talmod::GridRows(Millis timeout) const {
    auto text = CopyGrid(timeout);
    return text ? SplitRows(*text) : std::vector<std::vector<std::string>>{};
}

bool Talmod::Resize(int width, int height) const {
    // Sizes are those of the outer window, frame included. The wait needs an exact match, so a
    // program that refuses the size makes this return false.
    if (!SetWindowPos(main_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE))
        return false;
    return WaitFor([&] {
        const RECT r = RectIn(main_, nullptr);
        return r.right - r.left == width && r.bottom - r.top == height;
    });
}

// Posts the sequence Windows produces for a double click, in which the second press arrives as
// WM_LBUTTONDBLCLK. The position is relative to the client area of hwnd and packed with x in the
// low half: (10, 3) becomes 0x0003000A.
bool Talmod::DoubleClick(HWND hwnd, int x, int y) const {
    const LPARAM at = MAKELPARAM(x, y);
    return PostMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at) && PostMessageA(hwnd, WM_LBUTTONUP, 0, at) &&
           PostMessageA(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at) && PostMessageA(hwnd, WM_LBUTTONUP, 0, at);
}

bool Talmod::PostClose() const {
    return PostMessageA(main_, WM_CLOSE, 0, 0);
}

bool Talmod::Close(Millis timeout) {
    // Must come before closing, because NoteChildren does nothing once the program has ended and
    // Kill could then no longer find its children.
    NoteChildren();
    return PostClose() && WaitExit(timeout);
}

bool Talmod::WaitExit(Millis timeout) {
    return process_ && WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

std::vector<DWORD> ChildProcesses(DWORD parent) {
    std::vector<DWORD> pids;
    Handle snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snap.ok())
        return pids;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snap.h, &entry); more; more = Process32Next(snap.h, &entry)) {
        // Only direct children are listed, not their own children. The second test leaves out an
        // entry that names itself as its parent.
        if (entry.th32ParentProcessID == parent && entry.th32ProcessID != parent)
            pids.push_back(entry.th32ProcessID);
    }
    return pids;
}

void Talmod::NoteChildren() {
    if (!Running())
        return;
    for (DWORD pid : ChildProcesses(pid_)) {
        const std::string path = ProcessImagePath(pid);
        // The path is kept with the id so that Kill can recognise the process again. Without a
        // path that would be impossible, so such a child is skipped.
        if (!path.empty())
            children_.emplace_back(pid, path);
    }
}

void Talmod::Kill() {
    // The programs it started are its children. Taken while the program still runs, so that
    // its id cannot have gone to another process yet.
    NoteChildren();
    if (process_) {
        if (Running()) {
            TerminateProcess(process_, 1);
            WaitForSingleObject(process_, 5000);
        }
        // Closed only after the process has ended. Calling Kill again is harmless here, as the
        // handle is null from then on.
        CloseHandle(process_);
        process_ = nullptr;
    }
    for (const auto& [pid, path] : children_) {
        // An id seen earlier may have been handed on to another process since.
        if (ProcessImagePath(pid) != path)
            continue;
        Handle child(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
        if (child.ok() && TerminateProcess(child.h, 1))
            WaitForSingleObject(child.h, 5000);
    }
    children_.clear();
    // Catches programs that are not among the noted children. The paths are kept, so a later Kill
    // searches for them again.
    for (const auto& path : killPaths_)
        TerminateProcessesWithPath(path);
}

}  // namespace talmod::e2e
