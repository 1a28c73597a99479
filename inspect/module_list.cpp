#include "inspect/module_list.h"

#include <algorithm>
#include <iterator>

#include "inspect/locale_format.h"

namespace talmod {

std::string CutTo(const std::string& text, size_t max) {
    return text.size() <= max ? text : text.substr(0, max);
}

ModuleList::ModuleList(Compare compare)
    : compare_(compare ? compare : &CompareTextIgnoreCase), sortKey_(compare ? nullptr : &TextSortKey) {}

void ModuleList::Clear() {
    entries_.clear();
}

int ModuleList::Order(const Entry& a, const Entry& b) const {
    const int byKey = compare_(a.key, b.key);
    if (byKey != 0) {
        return byKey;
    }
    // Paths ordered with the ASCII letters folded, as the file system compares them; equal paths
    // are one file.
    const int byPath = CompareAsciiIgnoreCase(a.path, b.path);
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
    // Each key's sort key is made once; comparing two of them costs a fraction of a call into
    // the locale. Where a sort key is missing, or two are equal, the entries are compared in
    // full.
    const size_t n = entries_.size();
    std::vector<std::string> sortKeys(sortKey_ ? n : 0);
    std::vector<char> hasSortKey(n, 0);
    if (sortKey_) {
        for (size_t i = 0; i < n; ++i) {
            hasSortKey[i] = sortKey_(entries_[i].key, sortKeys[i]) ? 1 : 0;
        }
    }
    // a and b are places in entries_; ea and eb the entries of those places.
    const auto orderOf = [&](size_t a, const Entry& ea, size_t b, const Entry& eb) {
        if (hasSortKey[a] && hasSortKey[b]) {
            const int byKey = sortKeys[a].compare(sortKeys[b]);
            if (byKey != 0) {
                return byKey;
            }
        }
        return Order(ea, eb);
    };
    const auto order = [&](size_t a, size_t b) { return orderOf(a, entries_[a], b, entries_[b]); };

    // A bottom-up merge sort of the entries' places: stable, n log n comparisons and moves, and
    // every step stays within the runs it merges, so even a comparison that is not a strict
    // order cannot lead it out of bounds. An insertion sort would move entries quadratically:
    // 10,000 modules took a third of a second.
    std::vector<size_t> from(n);
    for (size_t i = 0; i < n; ++i) {
        from[i] = i;
    }
    std::vector<size_t> to(n);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t left = 0; left < n; left += 2 * width) {
            const size_t mid = std::min(left + width, n);
            const size_t right = std::min(left + 2 * width, n);
            size_t i = left, j = mid, k = left;
            while (i < mid && j < right) {
                // Take from the right run only when it is strictly before: equal entries keep
                // the order in which they were added.
                if (order(from[j], from[i]) < 0) {
                    to[k++] = from[j++];
                } else {
                    to[k++] = from[i++];
                }
            }
            while (i < mid) {
                to[k++] = from[i++];
            }
            while (j < right) {
                to[k++] = from[j++];
            }
        }
        std::swap(from, to);
    }
    // The same module twice keeps one entry, the first one's key, with the later record, as an
    // add in sorted mode would.
    std::vector<Entry> sorted;
    sorted.reserve(n);
    size_t last = 0;
    for (size_t k = 0; k < n; ++k) {
        const size_t at = from[k];
        // The entry of place last has moved into sorted already.
        if (!sorted.empty() && orderOf(last, sorted.back(), at, entries_[at]) == 0) {
            sorted.back().record = std::move(entries_[at].record);
            continue;
        }
        sorted.push_back(std::move(entries_[at]));
        last = at;
    }
    entries_ = std::move(sorted);
    sorted_ = true;
}

}  // namespace talmod
