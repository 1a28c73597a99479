#pragma once

// What the end-to-end tests share: the sample programs, the program's German texts (a fresh
// start has no TALMOD.INI, so LanguageCode is 1) and checks of the grid against a snapshot
// the test takes itself.

#include <string>
#include <vector>

#include "tests/driver/driver.h"

namespace talmod::e2e {

// Windows path of a sample program or library in the fixtures directory.
std::string Sample(const std::string& file);

// Grid columns.
enum Column { kName = 0, kProduct, kPath, kVersion, kSize, kDate, kTime, kCheck, kColumns };

inline const std::string kStartCaption = "&Version's Check";
inline const std::string kCancelCaption = "&Abbrechen";

using Rows = std::vector<std::vector<std::string>>;

// The ways a user asks the main window to close, each posted as the system would.
struct CloseWay {
    const char* label;
    bool (*ask)(HWND main);
};
extern const std::vector<CloseWay> kCloseWays;

// The top-level window of the GUI sample running as process pid, once it has one; nullptr when
// none appears in time.
HWND SampleWindow(DWORD pid);

// The row whose Name cell is name (ignoring case), or nullptr.
const std::vector<std::string>* FindRow(const Rows& rows, const std::string& name);

// Every module of the snapshot has a row with its name, path, size and (where the file has
// one) version, and every data row is one of the snapshot's modules; rows sorted by name.
void ExpectRowsMatchModules(const Rows& rows, const std::vector<ModuleInfo>& modules);

// The row of our own sample library carries the values of its version resource.
void ExpectSampleLibraryRow(const Rows& rows);

}  // namespace talmod::e2e
