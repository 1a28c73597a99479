#include <windows.h>

#include "inspect/version_data.h"
#include "inspect/version_lookup.h"

namespace talmod {

namespace {

class Win32VersionApi : public VersionApi {
  public:
    uint32_t InfoSize(const std::string& path) override {
        DWORD handle = 0;
        return GetFileVersionInfoSizeA(path.c_str(), &handle);
    }

    bool Info(const std::string& path, uint32_t size, uint8_t* buffer) override {
        // The handle argument is ignored by every version of the API.
        return GetFileVersionInfoA(path.c_str(), 0, size, buffer) != FALSE;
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
        if (!VerQueryValueA(buffer, subBlock.c_str(), &p, &n)) {
            return false;
        }
        *value = static_cast<const uint8_t*>(p);
        *length = n;
        return true;
    }
};

VersionLookup& ProcessLookup() {
    static VersionLookup lookup(SystemVersionApi());
    return lookup;
}

}  // namespace

VersionApi& SystemVersionApi() {
    static Win32VersionApi api;
    return api;
}

void EmptyVersionCache() {
    ProcessLookup().EmptyCache();
}

std::string GetVersionValue(const std::string& path, const std::string& name) {
    return ProcessLookup().GetVersionValue(path, name);
}

}  // namespace talmod
