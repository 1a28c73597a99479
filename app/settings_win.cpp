#include <windows.h>

#include "app/settings.h"

namespace talmod {

namespace {

// Named without a directory, so the profile functions keep it in the Windows directory.
const char kProfileFile[] = "TALMOD.INI";

}  // namespace

std::string ReadSetting(const std::string& section, const std::string& key, const std::string& defaultValue) {
    char buffer[255];
    // Returns the characters copied, at most sizeof(buffer) - 1: longer values are cut.
    const DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultValue.c_str(), buffer,
                                                  sizeof(buffer), kProfileFile);
    return std::string(buffer, length < sizeof(buffer) ? length : sizeof(buffer) - 1);
}

void WriteSetting(const std::string& section, const std::string& key, const std::string& value) {
    WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), kProfileFile);
}

std::string IniFileStore::Read(const std::string& section,
                               const std::string& key,
                               const std::string& defaultValue) {
    return ReadSetting(section, key, defaultValue);
}

void IniFileStore::Write(const std::string& section, const std::string& key, const std::string& value) {
    WriteSetting(section, key, value);
}

}  // namespace talmod
