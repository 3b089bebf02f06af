#pragma once
#include "broadcast/entry_events.hpp"
#include "broadcast/folder_change.hpp"

#include "base/unique_fd.hpp"

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorlane::broadcast {

// A folder tree under inotify, as the watcher thread knows it: one watch per
// folder, and every entry below the root, so that duplicates are dropped and
// a lost queue (overflow) is made good by comparing listings.
class WatchedTree {
public:
    explicit WatchedTree(std::string root);

    bool ok() const { return fd_ && !dirs_.empty(); }
    // The root itself was deleted: nothing more will come.
    bool gone() const { return rootGone_; }
    int fd() const { return fd_.get(); }

    // The changes the kernel has for us now, with full paths, in order.
    std::vector<FolderChange> readBatch();

private:
    std::string full(const std::string &rel) const;
    void readEvents(std::vector<EntryEvent> &events, bool &overflow);
    void apply(const TreeChange &tree, std::vector<FolderChange> &batch);
    void watchTree(const std::string &rel, bool report, std::vector<FolderChange> &batch);
    void forget(const std::string &rel);
    void unwatch(const std::string &rel);
    void move(const std::string &from, const std::string &to);
    void rescan(std::vector<FolderChange> &batch);

    std::string root_;
    UniqueFd fd_;
    std::unordered_map<int, std::string> dirs_; // watch -> folder relative to the root
    std::set<std::string> entries_;             // relative to the root
    bool rootGone_ = false;
};

} // namespace vorlane::broadcast
