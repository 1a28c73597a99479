#include "inspect/module_list.h"

#include <algorithm>
#include <iterator>

#include "inspect/locale_format.h"

namespace talmod {

std::string CutTo(const std::string& text, size_t max) {
    return text.size() <= max ? text : text.substr(0, max);
}

ModuleList::ModuleList(Compare compare) : compare_(compare ? compare : &CompareTextIgnoreCase) {}

void ModuleList::Clear() {
    entries_.clear();
}

namespace {

char FoldAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Paths ordered with the ASCII letters folded, as the file system compares them; equal paths
// are one file.
int ComparePaths(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(FoldAscii(a[i]));
        const unsigned char y = static_cast<unsigned char>(FoldAscii(b[i]));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

int ModuleList::Order(const Entry& a, const Entry& b) const {
    const int byKey = compare_(a.key, b.key);
    if (byKey != 0) {
        return byKey;
    }
    const int byPath = ComparePaths(a.path, b.path);
    if (byPath != 0) {
        return byPath;
    }
    // Both wide forms are known only for modules of one walk; where one is missing the ANSI
    // path has the last word.
    if (a.widePath.empty() || b.widePath.empty() || a.widePath == b.widePath) {
        return 0;
    }
    return a.widePath < b.widePath ? -1 : 1;
}

void ModuleList::Add(const std::string& key, std::unique_ptr<ModuleRecord> record) {
    const std::string path = record ? record->Path : std::string();
    Add(key, std::move(record), path, std::wstring());
}

void ModuleList::Add(const std::string& key,
                     std::unique_ptr<ModuleRecord> record,
                     const std::string& fullPath,
                     const std::wstring& widePath) {
    // Record(i) hands out a reference, so no entry may ever hold a null record.
    if (!record) {
        record = std::make_unique<ModuleRecord>();
    }
    Entry entry{key, std::move(record), fullPath, widePath};
    if (!sorted_) {
        entries_.push_back(std::move(entry));
        return;
    }
    // The first entry not below the new one: with duplicates left over from the unsorted mode,
    // the first of the equal ones is the one that is replaced.
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), entry,
                                     [this](const Entry& e, const Entry& n) { return Order(e, n) < 0; });
    if (at != entries_.end() && Order(*at, entry) == 0) {
        at->record = std::move(entry.record);  // the old record is released here; the key text stays
        return;
    }
    entries_.insert(at, std::move(entry));
}

void ModuleList::SetSorted() {
    if (sorted_) {
        return;
    }
    // A binary insertion sort: stable, and it only ever searches within the bounds of what is
    // already sorted, so even a comparison that is not a strict order cannot lead it astray.
    // Module lists hold a few hundred entries at most. The same module twice keeps one entry
    // with the later record, as an add in sorted mode would.
    std::vector<Entry> sorted;
    sorted.reserve(entries_.size());
    for (Entry& entry : entries_) {
        const auto at = std::upper_bound(sorted.begin(), sorted.end(), entry,
                                         [this](const Entry& n, const Entry& e) { return Order(n, e) < 0; });
        if (at != sorted.begin() && Order(*(at - 1), entry) == 0) {
            (at - 1)->record = std::move(entry.record);
            continue;
        }
        sorted.insert(at, std::move(entry));
    }
    entries_ = std::move(sorted);
    sorted_ = true;
}

}  // namespace talmod
