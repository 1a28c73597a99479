#include "inspect/version_lookup.h"

#include <algorithm>
#include <functional>
#include <new>

#include "inspect/version_data.h"

namespace talmod {

namespace {

// The key that stands for "no translation table"; it never names a string table.
const char kNoTranslationKey[] = "GAGA";

bool InBuffer(const std::vector<uint8_t>& buffer, const uint8_t* p) {
    // std::less orders any two pointers, also those into different blocks.
    std::less<const uint8_t*> before;
    return p && !buffer.empty() && !before(p, buffer.data()) && before(p, buffer.data() + buffer.size());
}

}  // namespace

bool VersionApi::ReadData(const VersionFile& file, std::vector<uint8_t>& data) {
    const bool wide = !file.widePath.empty();
    const uint32_t size = wide ? InfoSizeW(file.widePath) : InfoSize(file.path);
    if (size == 0) {
        return false;
    }
    try {
        // A fresh allocation of exactly the size, so that a sanitizer sees any read beyond it.
        data = std::vector<uint8_t>(size);
    } catch (const std::bad_alloc&) {
        data.clear();
        return false;
    }
    return wide ? InfoW(file.widePath, size, data.data()) : Info(file.path, size, data.data());
}

bool VersionLookup::ReadData(const VersionFile& file) {
    if (!api_.ReadData(file, buffer_)) {
        buffer_.clear();
        return false;
    }
    return !buffer_.empty();
}

bool VersionLookup::Query(const std::string& subBlock, const uint8_t** value, size_t* length) {
    const uint8_t* p = nullptr;
    uint32_t n = 0;
    if (!api_.Query(buffer_.data(), static_cast<uint32_t>(buffer_.size()), subBlock, &p, &n)) {
        return false;
    }
    // The API points into the buffer; never read a value that claims to run past its end.
    if (!InBuffer(buffer_, p)) {
        *value = nullptr;
        *length = 0;
        return true;
    }
    *value = p;
    *length = std::min<size_t>(n, static_cast<size_t>(buffer_.data() + buffer_.size() - p));
    return true;
}

std::string VersionLookup::GetVersionValue(const std::string& path, const std::string& name) {
    return GetVersionValue(VersionFile{path, {}}, name);
}

std::string VersionLookup::GetVersionValue(const VersionFile& file, const std::string& name) {
    if (file != lastFile_) {
        lastFile_ = file;
        key_.clear();
        if (!ReadData(file)) {
            return {};
        }
        const uint8_t* value = nullptr;
        size_t length = 0;
        if (Query("\\FILEVERSION", &value, &length)) {
            return {};
        }
        if (Query("\\VarFileInfo\\Translation", &value, &length)) {
            key_ = TranslationKey(value, length);
        } else {
            key_ = kNoTranslationKey;
        }
        if (!KeyPresent(buffer_.data(), buffer_.size(), key_)) {
            key_ = FallbackKey(buffer_.data(), buffer_.size());
        }
    } else if (!ReadData(file)) {
        return {};
    }
    // An empty key names no string table; a query with it would only ask for "\StringFileInfo\\".
    if (key_.empty()) {
        return {};
    }
    const uint8_t* value = nullptr;
    size_t length = 0;
    if (!Query("\\StringFileInfo\\" + key_ + "\\" + name, &value, &length) || !value) {
        return {};
    }
    size_t n = 0;
    while (n < length && value[n] != 0) {
        ++n;
    }
    return std::string(reinterpret_cast<const char*>(value), n);
}

void VersionLookup::EmptyCache() {
    lastFile_ = VersionFile();
    key_.clear();
}

}  // namespace talmod
