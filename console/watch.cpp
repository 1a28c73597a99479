#include "console/watch.h"

#include <algorithm>

namespace talmod::console {

std::string WatchLog::Key(const ModuleInfo& module) {
    // Cut as the record's path is, so that a walked record and a snapshot's entry of one file
    // give the same key also for a path over the bound.
    std::string key = module.exePath.empty() ? "|" + module.module : CutTo(module.exePath, ModuleRecord::kPathMax);
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return key;
}

std::vector<size_t> WatchLog::Round(double seconds, const std::vector<ModuleInfo>& modules) {
    std::vector<size_t> added;
    lastRound_ = seconds;
    for (const ModuleInfo& module : modules) {
        const std::string key = Key(module);
        auto at = std::lower_bound(index_.begin(), index_.end(), key,
                                   [](const std::pair<std::string, size_t>& e, const std::string& k) {
                                       return e.first < k;
                                   });
        if (at != index_.end() && at->first == key) {
            entries_[at->second].lastSeen = seconds;
            continue;
        }
        Entry entry;
        entry.module = module;
        entry.firstSeen = seconds;
        entry.lastSeen = seconds;
        entries_.push_back(std::move(entry));
        index_.insert(at, {key, entries_.size() - 1});
        added.push_back(entries_.size() - 1);
    }
    return added;
}

}  // namespace talmod::console
