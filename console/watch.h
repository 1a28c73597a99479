#pragma once

#include <string>
#include <vector>

#include "inspect/module_walk.h"

namespace talmod::console {

// The bookkeeping of --watch: every module seen in any snapshot round, with the first and the
// last time it was seen. A module is one file: modules of the same name from other paths are
// others.
class WatchLog {
  public:
    struct Entry {
        ModuleInfo module;
        double firstSeen = 0;
        double lastSeen = 0;
    };

    // One snapshot taken at seconds; returns the indexes of the entries seen for the first time.
    std::vector<size_t> Round(double seconds, const std::vector<ModuleInfo>& modules);

    const std::vector<Entry>& Entries() const { return entries_; }
    double LastRound() const { return lastRound_; }
    // Loaded at some round and missing from the last one.
    bool Unloaded(const Entry& entry) const { return entry.lastSeen < lastRound_; }

    // The identity of a module: its path (to the record's bound) with ASCII letters folded, or its
    // name when it has none.
    static std::string Key(const ModuleInfo& module);

  private:
    std::vector<Entry> entries_;
    std::vector<std::pair<std::string, size_t>> index_;  // sorted by key
    double lastRound_ = 0;
};

}  // namespace talmod::console
