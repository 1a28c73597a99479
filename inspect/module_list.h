#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "inspect/locale_format.h"

namespace talmod {

// One module of the walked process. Texts are single-byte ANSI, cut to their bounds.
struct ModuleRecord {
    static constexpr size_t kModuleNameMax = 255;
    static constexpr size_t kFileVersionMax = 20;
    static constexpr size_t kProductNameMax = 40;
    static constexpr size_t kProductVersionMax = 20;
    static constexpr size_t kPathMax = 255;
    static constexpr size_t kTimeTextMax = 8;
    static constexpr size_t kDateTextMax = 15;

    std::string ModuleName;
    std::string FileVersion;
    std::string ProductName;
    std::string ProductVersion;
    std::string Path;
    int32_t Size = 0;
    std::string TimeText;
    std::string DateText;
    // Not shown in the grid: whether the file search found the file, and its last-write time
    // in UTC (two-second precision), for outputs that must not depend on the time zone.
    bool FileFound = false;
    CivilDateTime LastWriteUtc;
};

// The not-found marker for DateText and TimeText.
inline const char kNotFound[] = "???";

// Returns the first max characters of text.
std::string CutTo(const std::string& text, size_t max);

// Ordered list of (key, record), key = the record's ModuleName. Unsorted at first: entries are
// appended, equal keys allowed. SetSorted() sorts once and keeps the list sorted from then on,
// by key and, among equal keys, by the module's full path. An entry is the same module as
// another only when both its key and its full path are equal: then the new record replaces the
// old one (the entry keeps its key text); two files of one name from two folders both stay.
class ModuleList {
public:
    using Compare = int (*)(const std::string&, const std::string&);
    // Makes a key whose byte order stands for compare's order where two keys differ.
    using SortKey = bool (*)(const std::string&, std::string&);

    explicit ModuleList(Compare compare = nullptr);  // nullptr: CompareTextIgnoreCase

    void Clear();
    // The module's full path is the record's Path.
    void Add(const std::string& key, std::unique_ptr<ModuleRecord> record);
    // fullPath: the path before it was cut to the record's bound; widePath: its wide-character
    // form where known (ANSI paths of two folders with non-ANSI names may read alike).
    void Add(const std::string& key,
             std::unique_ptr<ModuleRecord> record,
             const std::string& fullPath,
             const std::wstring& widePath);
    void SetSorted();
    bool Sorted() const { return sorted_; }

    size_t Count() const { return entries_.size(); }
    const std::string& Key(size_t i) const { return entries_[i].key; }
    const ModuleRecord& Record(size_t i) const { return *entries_[i].record; }

private:
    struct Entry {
        std::string key;
        std::unique_ptr<ModuleRecord> record;
        std::string path;
        std::wstring widePath;
    };
    // By key with the list's comparison, then by path; 0 only for the same module.
    int Order(const Entry& a, const Entry& b) const;

    Compare compare_;
    SortKey sortKey_;  // only with the default comparison
    bool sorted_ = false;
    std::vector<Entry> entries_;
};

}  // namespace talmod
