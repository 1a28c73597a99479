#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/system_dll_win.h"
#include "inspect/version_data.h"
#include "inspect/version_lookup.h"

namespace talmod {

namespace {

// What one data call reads before the size call is needed: nearly every file's version resource
// fits twice over (the API wants room for its ANSI copies behind the data).
constexpr DWORD kFirstReadSize = 16 * 1024;

class Win32VersionApi : public VersionApi {
  public:
    uint32_t InfoSize(const std::string& path) override {
        DWORD handle = 0;
        return sys::GetFileVersionInfoSizeA(path.c_str(), &handle);
    }

    bool Info(const std::string& path, uint32_t size, uint8_t* buffer) override {
        // The handle argument is ignored by every version of the API.
        return sys::GetFileVersionInfoA(path.c_str(), 0, size, buffer) != FALSE;
    }

    uint32_t InfoSizeW(const std::wstring& path) override {
        DWORD handle = 0;
        return sys::GetFileVersionInfoSizeW(path.c_str(), &handle);
    }

    bool InfoW(const std::wstring& path, uint32_t size, uint8_t* buffer) override {
        return sys::GetFileVersionInfoW(path.c_str(), 0, size, buffer) != FALSE;
    }

    bool Query(uint8_t* buffer,
               uint32_t size,
               const std::string& subBlock,
               const uint8_t** value,
               uint32_t* length) override {
        if (!HasRoomForTextCopies(buffer, size)) {
            return false;
        }
        void* p = nullptr;
        UINT n = 0;
        // VerQueryValueA writes the ANSI copies of 32-bit texts into the spare half of the buffer,
        // which is why the buffer always has the whole size the API reported.
        if (!sys::VerQueryValueA(buffer, subBlock.c_str(), &p, &n)) {
            return false;
        }
        *value = static_cast<const uint8_t*>(p);
        *length = n;
        return true;
    }

    // Every size call and every data call opens and maps the file anew. One data call into a
    // buffer that fits nearly every file makes the size call needless, unless the data says that
    // it did not fit; the bytes handed on are those the two calls would have given.
    bool ReadData(const VersionFile& file, std::vector<uint8_t>& data) override {
        const bool wide = !file.widePath.empty();
        // Zeroed before each read as the two-call read's fresh buffer is: the API leaves the
        // bytes behind the data untouched.
        first_.assign(kFirstReadSize, 0);
        const BOOL read =
            wide ? sys::GetFileVersionInfoW(file.widePath.c_str(), 0, kFirstReadSize, first_.data())
                 : sys::GetFileVersionInfoA(file.path.c_str(), 0, kFirstReadSize, first_.data());
        if (!read) {
            // No version data, or the file cannot be read: the size call would say 0 as well.
            data.clear();
            return false;
        }
        size_t whole = 0;
        if (WholeVersionData(first_.data(), first_.size(), whole)) {
            data.assign(first_.begin(), first_.begin() + static_cast<std::ptrdiff_t>(whole));
            return true;
        }
        return VersionApi::ReadData(file, data);
    }

  private:
    std::vector<uint8_t> first_;
};

// The version API with the data of one file held for the three values a module's record needs.
// Under Wine every data call maps the file anew, about a millisecond for a DLL that is not loaded
// in our own process; reading the data once per module instead of once per value makes that cost
// a third. The lookup sees the same bytes.
class HeldFileVersionApi : public VersionApi {
  public:
    explicit HeldFileVersionApi(VersionApi& system) : system_(system) {}

    void Forget() {
        held_ = false;
        file_ = VersionFile();
        data_.clear();
    }

    uint32_t InfoSize(const std::string& path) override { return system_.InfoSize(path); }
    bool Info(const std::string& path, uint32_t size, uint8_t* buffer) override {
        return system_.Info(path, size, buffer);
    }
    uint32_t InfoSizeW(const std::wstring& path) override { return system_.InfoSizeW(path); }
    bool InfoW(const std::wstring& path, uint32_t size, uint8_t* buffer) override {
        return system_.InfoW(path, size, buffer);
    }

    bool ReadData(const VersionFile& file, std::vector<uint8_t>& data) override {
        if (!held_ || file != file_) {
            file_ = file;
            ok_ = system_.ReadData(file, data_);
            held_ = true;
        }
        if (!ok_) {
            data.clear();
            return false;
        }
        // A fresh copy: VerQueryValueA writes into the spare half of the buffer it is given.
        data = data_;
        return true;
    }

    bool Query(uint8_t* buffer,
               uint32_t size,
               const std::string& subBlock,
               const uint8_t** value,
               uint32_t* length) override {
        return system_.Query(buffer, size, subBlock, value, length);
    }

  private:
    VersionApi& system_;
    bool held_ = false;
    bool ok_ = false;
    VersionFile file_;
    std::vector<uint8_t> data_;
};

HeldFileVersionApi& HeldApi() {
    static HeldFileVersionApi api(SystemVersionApi());
    return api;
}

// The one VersionCache of the process: the check's walk and every other caller share it.
VersionLookup& ProcessLookup() {
    static VersionLookup lookup(HeldApi());
    return lookup;
}

// Holds a file's version data only for the duration of one call of ours.
class HeldDataScope {
  public:
    HeldDataScope() { HeldApi().Forget(); }
    ~HeldDataScope() { HeldApi().Forget(); }
    HeldDataScope(const HeldDataScope&) = delete;
    HeldDataScope& operator=(const HeldDataScope&) = delete;
};

}  // namespace

VersionApi& SystemVersionApi() {
    static Win32VersionApi api;
    return api;
}

void EmptyVersionCache() {
    ProcessLookup().EmptyCache();
}

std::string GetVersionValue(const std::string& path, const std::string& name) {
    HeldDataScope held;
    return ProcessLookup().GetVersionValue(path, name);
}

void GetModuleVersionValues(const VersionFile& file,
                            std::string& fileVersion,
                            std::string& productName,
                            std::string& productVersion) {
    HeldDataScope held;
    fileVersion = ProcessLookup().GetVersionValue(file, "FileVersion");
    productName = ProcessLookup().GetVersionValue(file, "ProductName");
    productVersion = ProcessLookup().GetVersionValue(file, "ProductVersion");
}

}  // namespace talmod
