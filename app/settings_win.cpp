#include <windows.h>

#include <optional>
#include <string>

#include "app/settings.h"

#include "app/language.h"
#include "app/main_window.h"

namespace talmod {

namespace {

// Named without a directory, so the profile functions keep it in the Windows directory.
const char kProfileFile[] = "TALMOD.INI";

#ifdef _WIN64
// For a user without administrator rights Windows redirects a 32-bit program's writes to the
// Windows directory into the user's VirtualStore, and it does so for 32-bit programs only. The
// 64-bit edition uses that same copy where the 32-bit one made it, and where it cannot write
// the Windows directory itself, so that both editions keep one settings file.
std::string ResolveProfileFile() {
    char local[MAX_PATH];
    char windows[MAX_PATH];
    const DWORD localLength = GetEnvironmentVariableA("LOCALAPPDATA", local, sizeof local);
    const UINT windowsLength = GetWindowsDirectoryA(windows, sizeof windows);
    if (localLength == 0 || localLength >= sizeof local || windowsLength < 3 || windowsLength >= sizeof windows) {
        return kProfileFile;
    }
    // C:\Windows keeps its path below the drive: %LOCALAPPDATA%\VirtualStore\Windows.
    const std::string storeDir = std::string(local) + "\\VirtualStore" + (windows + 2);
    const std::string store = storeDir + "\\" + kProfileFile;
    if (GetFileAttributesA(store.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return store;
    }
    const std::string real = std::string(windows) + "\\" + kProfileFile;
    HANDLE file = CreateFileA(real.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return kProfileFile;
    }
    // Create the store's folders one by one; those that exist already are fine.
    for (size_t at = storeDir.find('\\', std::string(local).size() + 1); ; at = storeDir.find('\\', at + 1)) {
        CreateDirectoryA(storeDir.substr(0, at).c_str(), nullptr);
        if (at == std::string::npos) {
            break;
        }
    }
    return store;
}

const char* ProfileFile() {
    static const std::string file = ResolveProfileFile();
    return file.c_str();
}
#else
const char* ProfileFile() {
    return kProfileFile;
}
#endif

}  // namespace

std::string ReadSetting(const std::string& section, const std::string& key, const std::string& defaultValue) {
    char buffer[255];
    // Returns the characters copied, at most sizeof(buffer) - 1: longer values are cut.
    const DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultValue.c_str(), buffer,
                                                  sizeof(buffer), ProfileFile());
    return std::string(buffer, length < sizeof(buffer) ? length : sizeof(buffer) - 1);
}

void WriteSetting(const std::string& section, const std::string& key, const std::string& value) {
    WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), ProfileFile());
}

std::string IniFileStore::Read(const std::string& section,
                               const std::string& key,
                               const std::string& defaultValue) {
    return ReadSetting(section, key, defaultValue);
}

void IniFileStore::Write(const std::string& section, const std::string& key, const std::string& value) {
    WriteSetting(section, key, value);
}

namespace {

// The main window as the settings see it. The four values of its geometry are read one by one
// while the window is still hidden; they are kept here and applied by ApplyGeometry in one move
// of the window instead of four (each move of a top-level window costs a round to the display),
// with the same result: each value set replaces one of the four and keeps the other three, and
// the window has its new geometry before anything else is set.
class FormSettings final : public SettingsTarget {
  public:
    explicit FormSettings(TForm1& form) : form_(form) {}

    std::string ProgramText() override { return form_.ProgramText(); }
    void SetProgramText(const std::string& text) override { form_.SetProgramText(text); }
    int LanguageCode() override { return talmod::LanguageCode; }
    void SetLanguageCode(int code) override { form_.SetLanguageCode(code); }
    bool ExtendedSearch() override { return form_.WaitForAnswer->Checked(); }
    void SetExtendedSearch(bool checked) override { form_.SetExtendedSearch(checked); }

    int WindowHeight() override { return pending_ ? pending_->height : form_.WindowHeight(); }
    int WindowWidth() override { return pending_ ? pending_->width : form_.WindowWidth(); }
    int WindowTop() override { return pending_ ? pending_->top : form_.WindowTop(); }
    int WindowLeft() override { return pending_ ? pending_->left : form_.WindowLeft(); }
    void SetWindowHeight(int height) override { Pending().height = height; }
    void SetWindowWidth(int width) override { Pending().width = width; }
    void SetWindowTop(int top) override { Pending().top = top; }
    void SetWindowLeft(int left) override { Pending().left = left; }
    bool IsMinimizedOrMaximized() override { return form_.IsMinimizedOrMaximized(); }
    void RestoreNormalState() override { form_.RestoreNormalState(); }

    int ColumnWidth(int column) override { return form_.ColumnWidth(column); }
    void SetColumnWidth(int column, int width) override {
        // The grid gets its widths in the window's new size, as when each value was applied at once.
        ApplyGeometry();
        form_.SetColumnWidth(column, width);
    }

    void ApplyGeometry() {
        if (pending_) {
            const Geometry g = *pending_;
            pending_.reset();
            form_.SetWindowBounds(g.left, g.top, g.width, g.height);
        }
    }

  private:
    struct Geometry {
        int left;
        int top;
        int width;
        int height;
    };
    Geometry& Pending() {
        if (!pending_) {
            pending_ =
                Geometry{form_.WindowLeft(), form_.WindowTop(), form_.WindowWidth(), form_.WindowHeight()};
        }
        return *pending_;
    }

    TForm1& form_;
    std::optional<Geometry> pending_;
};

// The main window's captions and headings.
class FormTexts final : public LanguageTarget {
  public:
    explicit FormTexts(TForm1& form) : form_(form) {}

    void SetWindowCaption(const std::string& caption) override { form_.SetWindowCaption(caption); }
    void SetHeading(int column, const std::string& heading) override { form_.SetHeading(column, heading); }
    void SetCaption(CaptionItem item, const std::string& caption) override {
        switch (item) {
            case CaptionItem::Label1:
                form_.Label1.SetText(caption);
                break;
            case CaptionItem::SearchFileButton:
                form_.SearchFileButton.SetText(caption);
                break;
            case CaptionItem::StartButton:
                form_.StartButton.SetText(caption);
                break;
            case CaptionItem::PrintButton:
                form_.PrintButton.SetText(caption);
                break;
            case CaptionItem::InfoButton:
                form_.InfoButton.SetText(caption);
                break;
            case CaptionItem::Datei1:
                form_.Datei1->SetCaption(caption);
                break;
            case CaptionItem::Durchsuchen1:
                form_.Durchsuchen1->SetCaption(caption);
                break;
            case CaptionItem::Drucken1:
                form_.Drucken1->SetCaption(caption);
                break;
            case CaptionItem::CopyClip:
                form_.CopyClip->SetCaption(caption);
                break;
            case CaptionItem::VersionsCheck1:
                form_.VersionsCheck1->SetCaption(caption);
                break;
            case CaptionItem::Programmbeenden1:
                form_.Programmbeenden1->SetCaption(caption);
                break;
            case CaptionItem::Option1:
                form_.Option1->SetCaption(caption);
                break;
            case CaptionItem::WaitForAnswer:
                form_.WaitForAnswer->SetCaption(caption);
                break;
            case CaptionItem::Info1:
                form_.Info1->SetCaption(caption);
                break;
        }
    }

  private:
    TForm1& form_;
};

}  // namespace

SettingsFileLock::SettingsFileLock(unsigned waitMilliseconds) {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, kGlobalName);
    if (!mutex && GetLastError() == ERROR_ACCESS_DENIED) {
        // Another user's instance made it; waiting on it and releasing it is all this one needs.
        mutex = OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kGlobalName);
    }
    if (!mutex) {
        mutex = CreateMutexA(nullptr, FALSE, kLocalName);
    }
    mutex_ = mutex;
    if (!mutex) {
        return;
    }
    // An instance that ended while holding it leaves it abandoned: the file may be half
    // written, and this one's complete values are what mends it.
    const DWORD waited = WaitForSingleObject(mutex, waitMilliseconds);
    owned_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

SettingsFileLock::~SettingsFileLock() {
    if (owned_) {
        ReleaseMutex(static_cast<HANDLE>(mutex_));
    }
    if (mutex_) {
        CloseHandle(static_cast<HANDLE>(mutex_));
    }
}

void LoadFormSettings(TForm1& form) {
    SettingsFileLock lock;
    IniFileStore store;
    FormSettings target(form);
    try {
        LoadSettings(store, target);
    } catch (...) {
        // The values read before the bad one stay applied.
        target.ApplyGeometry();
        throw;
    }
    target.ApplyGeometry();
}

void StoreFormLanguage(TForm1& form) {
    SettingsFileLock lock;
    IniFileStore store;
    FormSettings target(form);
    StoreLanguage(store, target);
}

void ApplyFormLanguage(TForm1& form) {
    FormTexts target(form);
    ApplyLanguage(talmod::LanguageCode, target);
}

void SaveFormSettings(TForm1& form) {
    SettingsFileLock lock;
    IniFileStore store;
    FormSettings target(form);
    SaveSettings(store, target);
}

}  // namespace talmod
