#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace talmod {

// A file as the lookup names it: its ANSI path, and its wide-character path where the ANSI one
// cannot spell it (letters outside the code page turn into "?"); empty widePath: path names it.
struct VersionFile {
    std::string path;
    std::wstring widePath;

    bool operator==(const VersionFile& other) const { return path == other.path && widePath == other.widePath; }
    bool operator!=(const VersionFile& other) const { return !(*this == other); }
};

// The calls of the Win32 version API, so that the lookup runs natively on fakes too.
class VersionApi {
public:
    virtual ~VersionApi() = default;
    // GetFileVersionInfoSizeA: the whole size reported, 0 when the file has no version data.
    virtual uint32_t InfoSize(const std::string& path) = 0;
    // GetFileVersionInfoA into a buffer of exactly size bytes.
    virtual bool Info(const std::string& path, uint32_t size, uint8_t* buffer) = 0;
    // The same two by wide-character path (GetFileVersionInfoSizeW, GetFileVersionInfoW).
    virtual uint32_t InfoSizeW(const std::wstring& path) {
        (void)path;
        return 0;
    }
    virtual bool InfoW(const std::wstring& path, uint32_t size, uint8_t* buffer) {
        (void)path;
        (void)size;
        (void)buffer;
        return false;
    }
    // VerQueryValueA on the whole buffer; value points into the buffer.
    virtual bool Query(uint8_t* buffer, uint32_t size, const std::string& subBlock, const uint8_t** value,
                       uint32_t* length) = 0;
    // The file's version data, the whole size that the size call reports, as the data call fills
    // it; false when the file has none or it cannot be read. By the wide path when there is one.
    virtual bool ReadData(const VersionFile& file, std::vector<uint8_t>& data);
};

// GetVersionValue with its VersionCache (the last file and the string-table key found for it).
class VersionLookup {
public:
    explicit VersionLookup(VersionApi& api) : api_(api) {}

    // One string value ("FileVersion", "ProductName", ...) of the file; empty when there is none.
    std::string GetVersionValue(const std::string& path, const std::string& name);
    std::string GetVersionValue(const VersionFile& file, const std::string& name);

    void EmptyCache();
    const std::string& LastFile() const { return lastFile_.path; }
    const std::string& Key() const { return key_; }

private:
    // Size and data of the file into buffer_; false when the file has none or cannot be read.
    bool ReadData(const VersionFile& file);
    // A query on buffer_ whose value, when there is one, lies within buffer_.
    bool Query(const std::string& subBlock, const uint8_t** value, size_t* length);

    VersionApi& api_;
    VersionFile lastFile_;
    std::string key_;
    std::vector<uint8_t> buffer_;
};

// The process-wide lookup over the real Win32 API (Windows builds only).
VersionApi& SystemVersionApi();
void EmptyVersionCache();
std::string GetVersionValue(const std::string& path, const std::string& name);
// The three values of a module's record through the same lookup, reading the file's version
// data once for all three.
void GetModuleVersionValues(const VersionFile& file,
                            std::string& fileVersion,
                            std::string& productName,
                            std::string& productVersion);

}  // namespace talmod
