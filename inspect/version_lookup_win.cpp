#include <windows.h>

#include <cstring>
#include <vector>

#include "base/system_dll_win.h"
#include "inspect/version_data.h"
#include "inspect/version_lookup.h"

namespace talmod {

namespace {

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
};

// The version API with the data of one file held for the three values a module's record needs.
// Under Wine every GetFileVersionInfoSizeA and GetFileVersionInfoA maps the file anew, about a
// millisecond each for a DLL that is not loaded in our own process; reading the data once per
// module instead of once per value makes that cost a third. The lookup sees the same bytes.
class HeldFileVersionApi : public VersionApi {
  public:
    explicit HeldFileVersionApi(VersionApi& system) : system_(system) {}

    void Forget() {
        path_.clear();
        sized_ = false;
        data_.clear();
        haveData_ = false;
    }

    uint32_t InfoSize(const std::string& path) override {
        if (!sized_ || path != path_) {
            Forget();
            size_ = system_.InfoSize(path);
            path_ = path;
            sized_ = true;
        }
        return size_;
    }

    bool Info(const std::string& path, uint32_t size, uint8_t* buffer) override {
        if (haveData_ && path == path_ && size == data_.size()) {
            // A fresh copy: VerQueryValueA writes into the spare half of the buffer it is given.
            std::memcpy(buffer, data_.data(), size);
            return true;
        }
        const bool ok = system_.Info(path, size, buffer);
        if (ok && sized_ && path == path_ && size == size_) {
            data_.assign(buffer, buffer + size);
            haveData_ = true;
        }
        return ok;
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
    std::string path_;
    bool sized_ = false;
    uint32_t size_ = 0;
    std::vector<uint8_t> data_;
    bool haveData_ = false;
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

void GetModuleVersionValues(const std::string& path,
                            std::string& fileVersion,
                            std::string& productName,
                            std::string& productVersion) {
    HeldDataScope held;
    fileVersion = ProcessLookup().GetVersionValue(path, "FileVersion");
    productName = ProcessLookup().GetVersionValue(path, "ProductName");
    productVersion = ProcessLookup().GetVersionValue(path, "ProductVersion");
}

}  // namespace talmod
