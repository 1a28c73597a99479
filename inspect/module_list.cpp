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

void ModuleList::Add(const std::string& key, std::unique_ptr<ModuleRecord> record) {
    // Record(i) hands out a reference, so no entry may ever hold a null record.
    if (!record) {
        record = std::make_unique<ModuleRecord>();
    }
    if (!sorted_) {
        entries_.push_back(Entry{key, std::move(record)});
        return;
    }
    // The first entry not below the key: with duplicates left over from the unsorted mode, the
    // first of the equal ones is the one that is replaced.
    const auto at =
        std::lower_bound(entries_.begin(), entries_.end(), key,
                         [this](const Entry& e, const std::string& k) { return compare_(e.key, k) < 0; });
    if (at != entries_.end() && compare_(at->key, key) == 0) {
        at->record = std::move(record);  // the old record is released here; the key text stays
        return;
    }
    entries_.insert(at, Entry{key, std::move(record)});
}

void ModuleList::SetSorted() {
    if (sorted_) {
        return;
    }
    // A binary insertion sort: stable, and it only ever searches within the bounds of what is
    // already sorted, so even a comparison that is not a strict order cannot lead it astray.
    // Module lists hold a few hundred entries at most.
    std::vector<Entry> sorted;
    sorted.reserve(entries_.size());
    for (Entry& entry : entries_) {
        const auto at =
            std::upper_bound(sorted.begin(), sorted.end(), entry.key,
                             [this](const std::string& k, const Entry& e) { return compare_(k, e.key) < 0; });
        sorted.insert(at, std::move(entry));
    }
    entries_ = std::move(sorted);
    sorted_ = true;
}

}  // namespace talmod
