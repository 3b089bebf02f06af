#pragma once
#include "broadcast/folder_change.hpp"

#include "base/unique_fd.hpp"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vorlane::broadcast {

class WatchedTree;

// Watches a folder and everything below it with inotify on a thread of its
// own. Each batch of changes is handed to the thread that made the watcher
// (through its GLib main context), which runs the handler while the watcher
// thread waits. A lost event queue (overflow) is made good by listing the
// tree again and reporting the difference. Attribute changes are not
// watched. A folder that cannot be watched leaves the watcher idle.
class FolderWatcher {
public:
    using BatchHandler = std::function<void(const std::vector<FolderChange> &batch)>;

    FolderWatcher(std::string folder, BatchHandler onBatch);
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher &) = delete;
    FolderWatcher &operator=(const FolderWatcher &) = delete;

    bool watching() const;

private:
    struct Shared;
    void run();
    void handOver(std::vector<FolderChange> batch);

    std::shared_ptr<Shared> shared_;
    std::unique_ptr<WatchedTree> tree_;
    UniqueFd stop_;
    std::thread thread_;
};

} // namespace vorlane::broadcast
