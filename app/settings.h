#pragma once

#include <string>

namespace talmod {

class TForm1;

// The profile file "TALMOD.INI": sections Init, Window and Table, every value stored as text.
class ProfileStore {
  public:
    virtual ~ProfileStore() = default;
    // A missing file or key gives defaultValue.
    virtual std::string Read(const std::string& section,
                             const std::string& key,
                             const std::string& defaultValue) = 0;
    // Failures are silent: a read-only file just keeps its old values.
    virtual void Write(const std::string& section, const std::string& key, const std::string& value) = 0;
};

// The values of the main window that the settings file keeps.
class SettingsTarget {
  public:
    virtual ~SettingsTarget() = default;

    virtual std::string ProgramText() = 0;  // Text1's text
    virtual void SetProgramText(const std::string& text) = 0;
    virtual int LanguageCode() = 0;
    virtual void SetLanguageCode(int code) = 0;
    virtual bool ExtendedSearch() = 0;  // WaitForAnswer's check mark
    virtual void SetExtendedSearch(bool checked) = 0;

    // The outer geometry of the window in its normal state.
    virtual int WindowHeight() = 0;
    virtual int WindowWidth() = 0;
    virtual int WindowTop() = 0;
    virtual int WindowLeft() = 0;
    virtual void SetWindowHeight(int height) = 0;
    virtual void SetWindowWidth(int width) = 0;
    virtual void SetWindowTop(int top) = 0;
    virtual void SetWindowLeft(int left) = 0;
    virtual bool IsMinimizedOrMaximized() = 0;
    virtual void RestoreNormalState() = 0;

    // Columns 0 to 7 of Tabelle.
    virtual int ColumnWidth(int column) = 0;
    virtual void SetColumnWidth(int column, int width) = 0;
};

inline constexpr int kSettingsColumnCount = 8;

// The Table keys of columns 0 to 7, in the order they are read and written.
extern const char* const kColumnKeys[kSettingsColumnCount];

// Reads an integer the way the Language value is read: leading spaces, then an optional sign
// and decimal digits or "$" and hex digits. A text that goes on after the digits gives the
// digits read so far without their sign ("2x", "-2x" and "$2x" all give 2); a text without
// digits gives 0. Never fails.
int LenientInteger(const std::string& text);

// The same syntax, but the whole text must be read and the value must fit in 32 bits (a hex
// value takes the 32-bit pattern: "$FFFFFFFF" is -1). Anything else raises ConversionError
// "'<text>' is not a valid integer value".
int StrictInteger(const std::string& text);

// Window creation, step 2: program name, language, option, height, width, top, left and the
// eight column widths, each applied as soon as it is read. A bad number raises ConversionError
// and leaves the values after it unread.
void LoadSettings(ProfileStore& store, SettingsTarget& target);

// Window creation, step 4: LanguageCode becomes 1 unless it is 2 and is written at once.
void StoreLanguage(ProfileStore& store, SettingsTarget& target);

// Window close: everything but the language, the geometry that of the normal window.
void SaveSettings(ProfileStore& store, SettingsTarget& target);

// The profile functions on "TALMOD.INI" in the Windows directory (Win32 build only).
std::string ReadSetting(const std::string& section, const std::string& key, const std::string& defaultValue);
void WriteSetting(const std::string& section, const std::string& key, const std::string& value);

// Makes the reads or the writes of one instance a unit that no other instance of either edition,
// in any session of the PC, can interleave with: each profile call rewrites the whole file, so
// two instances saving at once would each keep only some of their keys. Held while it lives;
// after waitMilliseconds without the lock it goes ahead unlocked (Owned() is false), so that
// a hung instance cannot keep another one from closing (Win32 only).
class SettingsFileLock {
  public:
    static constexpr unsigned kDefaultWaitMilliseconds = 3000;
    // "Global\" spans every session; where the system refuses it, "Local\" still orders the
    // instances of this session.
    static constexpr const char* kGlobalName = "Global\\QMR.TALMOD.INI";
    static constexpr const char* kLocalName = "Local\\QMR.TALMOD.INI";

    explicit SettingsFileLock(unsigned waitMilliseconds = kDefaultWaitMilliseconds);
    ~SettingsFileLock();
    SettingsFileLock(const SettingsFileLock&) = delete;
    SettingsFileLock& operator=(const SettingsFileLock&) = delete;

    bool Owned() const { return owned_; }

  private:
    void* mutex_ = nullptr;
    bool owned_ = false;
};

// The creation steps 2 and 4 and the close on the main window and TALMOD.INI (Win32 only),
// each under a SettingsFileLock.
void LoadFormSettings(TForm1& form);
void StoreFormLanguage(TForm1& form);
void SaveFormSettings(TForm1& form);
// Creation step 5: the captions and headings of LanguageCode.
void ApplyFormLanguage(TForm1& form);

class IniFileStore final : public ProfileStore {
  public:
    std::string Read(const std::string& section,
                     const std::string& key,
                     const std::string& defaultValue) override;
    void Write(const std::string& section, const std::string& key, const std::string& value) override;
};

}  // namespace talmod
