#pragma once

// A version API over hand-made data that answers as the Win32 one does and counts its calls.

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "inspect/test/version_test_data.h"
#include "inspect/version_data.h"
#include "inspect/version_lookup.h"

namespace talmod::testdata {

class FakeVersionApi : public VersionApi {
  public:
    struct File {
        Bytes data;
        bool readable = true;
        uint32_t reportedSize = 0;  // 0: as GetFileVersionInfoSizeA would report it
    };

    void Add(const std::string& path, const Bytes& data) { files[path].data = data; }

    uint32_t InfoSize(const std::string& path) override {
        ++sizeCalls[path];
        auto it = files.find(path);
        if (it == files.end() || it->second.data.empty()) {
            return 0;
        }
        const File& f = it->second;
        return f.reportedSize ? f.reportedSize : static_cast<uint32_t>(ReportedSize(f.data));
    }

    bool Info(const std::string& path, uint32_t size, uint8_t* buffer) override {
        auto it = files.find(path);
        if (it == files.end() || !it->second.readable) {
            return false;
        }
        // Like GetFileVersionInfoA: at most size bytes, so a short buffer holds cut data.
        const Bytes& data = it->second.data;
        std::memcpy(buffer, data.data(), std::min<size_t>(size, data.size()));
        return true;
    }

    bool Query(uint8_t* buffer,
               uint32_t size,
               const std::string& subBlock,
               const uint8_t** value,
               uint32_t* length) override {
        ++queries[subBlock];
        return QueryVersionData(buffer, size, subBlock, value, length);
    }

    int TranslationQueries() const {
        auto it = queries.find("\\VarFileInfo\\Translation");
        return it == queries.end() ? 0 : it->second;
    }

    std::map<std::string, File> files;
    std::map<std::string, int> sizeCalls;
    std::map<std::string, int> queries;
};

}  // namespace talmod::testdata
