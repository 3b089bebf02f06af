#include "folder_watcher.hpp"

#include "entry_events.hpp"

#include <condition_variable>
#include <dirent.h>
#include <glib.h>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unordered_map>

namespace vorlane::broadcast {

namespace {

constexpr uint32_t kDirMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                              IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;
// How long a moved-from waits for its moved-to in a later read.
constexpr int kRenamePartnerWaitMs = 10;

bool startsWithFolder(const std::string &path, const std::string &folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

bool isDirectory(const std::string &path, const dirent *entry) {
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type == DT_DIR;
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool readable(int fd, int timeoutMs) {
    pollfd one{fd, POLLIN, 0};
    return poll(&one, 1, timeoutMs) > 0 && (one.revents & POLLIN);
}

} // namespace

struct FolderWatcher::Shared {
    std::mutex mutex;
    std::condition_variable handled;
    bool stopping = false;
    bool done = false;
    BatchHandler onBatch;
    GMainContext *context = g_main_context_ref_thread_default();
    ~Shared() { g_main_context_unref(context); }
};

// The watched tree as the watcher thread knows it: one inotify watch per
// folder, and every entry below the root, so that duplicates are dropped and
// a lost queue can be made good by comparing listings.
class FolderWatcher::Tree {
public:
    explicit Tree(std::string root) : root_(std::move(root)), fd_(inotify_init1(IN_CLOEXEC)) {
        std::vector<FolderChange> ignored;
        if (fd_)
            watchTree("", false, ignored);
    }

    bool ok() const { return fd_ && !dirs_.empty(); }
    bool gone() const { return rootGone_; }
    int fd() const { return fd_.get(); }

    std::vector<FolderChange> readBatch() {
        std::vector<EntryEvent> events;
        bool overflow = false;
        readEvents(events, overflow);
        for (int more = 0;
             more < 3 && hasLoneMoveFrom(events) && readable(fd(), kRenamePartnerWaitMs); ++more)
            readEvents(events, overflow);
        std::vector<FolderChange> batch;
        for (const auto &change : pairRenames(events))
            apply(change, batch);
        if (overflow)
            rescan(batch);
        return batch;
    }

private:
    std::string full(const std::string &rel) const {
        return rel.empty() ? root_ : root_ + "/" + rel;
    }

    void readEvents(std::vector<EntryEvent> &events, bool &overflow) {
        alignas(inotify_event) char buffer[64 * 1024];
        const ssize_t length = read(fd(), buffer, sizeof buffer);
        for (ssize_t at = 0; length > 0 && at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW)
                overflow = true;
            const auto dir = dirs_.find(event->wd);
            if (dir == dirs_.end())
                continue;
            if (event->mask & (IN_IGNORED | IN_DELETE_SELF)) {
                rootGone_ = rootGone_ || dir->second.empty();
                if (event->mask & IN_IGNORED)
                    dirs_.erase(dir);
                continue;
            }
            if (event->len == 0)
                continue;
            const std::string name = event->name;
            const std::string rel = dir->second.empty() ? name : dir->second + "/" + name;
            events.push_back(
                {kindOf(event->mask), rel, event->cookie, (event->mask & IN_ISDIR) != 0});
        }
    }

    static EntryEvent::Kind kindOf(uint32_t mask) {
        if (mask & IN_CREATE)
            return EntryEvent::Kind::Created;
        if (mask & IN_DELETE)
            return EntryEvent::Kind::Deleted;
        if (mask & IN_MOVED_FROM)
            return EntryEvent::Kind::MovedFrom;
        return EntryEvent::Kind::MovedTo;
    }

    void apply(const TreeChange &tree, std::vector<FolderChange> &batch) {
        const FolderChange &change = tree.change;
        switch (change.kind) {
        case FolderChange::Kind::Added:
            // Already known: found when its new parent folder was listed.
            if (!entries_.insert(change.path).second)
                return;
            batch.push_back({change.kind, full(change.path), {}});
            // Entries made in a new folder before its watch existed are
            // reported; those of a folder moved in were there before.
            if (tree.isDir)
                watchTree(change.path, !tree.moved, batch);
            return;
        case FolderChange::Kind::Removed:
            if (!entries_.contains(change.path))
                return;
            forget(change.path);
            if (tree.isDir && tree.moved)
                unwatch(change.path);
            batch.push_back({change.kind, full(change.path), {}});
            return;
        case FolderChange::Kind::Renamed:
            move(change.path, change.newPath);
            batch.push_back({change.kind, full(change.path), full(change.newPath)});
            return;
        }
    }

    void watchTree(const std::string &rel, bool report, std::vector<FolderChange> &batch) {
        const int wd = inotify_add_watch(fd(), full(rel).c_str(), kDirMask);
        if (wd < 0)
            return;
        dirs_[wd] = rel;
        DIR *dir = opendir(full(rel).c_str());
        if (!dir)
            return;
        std::vector<std::string> folders;
        while (const dirent *entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string child = rel.empty() ? name : rel + "/" + name;
            if (entries_.insert(child).second && report)
                batch.push_back({FolderChange::Kind::Added, full(child), {}});
            if (isDirectory(full(child), entry))
                folders.push_back(child);
        }
        closedir(dir);
        for (const auto &folder : folders)
            watchTree(folder, report, batch);
    }

    void forget(const std::string &rel) {
        entries_.erase(rel);
        for (auto it = entries_.lower_bound(rel + "/");
             it != entries_.end() && startsWithFolder(*it, rel);)
            it = entries_.erase(it);
    }

    void unwatch(const std::string &rel) {
        for (auto it = dirs_.begin(); it != dirs_.end();) {
            if (it->second == rel || startsWithFolder(it->second, rel)) {
                inotify_rm_watch(fd(), it->first);
                it = dirs_.erase(it);
            } else {
                ++it;
            }
        }
    }

    void move(const std::string &from, const std::string &to) {
        std::vector<std::string> moved;
        for (auto it = entries_.lower_bound(from);
             it != entries_.end() && (*it == from || startsWithFolder(*it, from));) {
            moved.push_back(to + it->substr(from.size()));
            it = entries_.erase(it);
        }
        if (moved.empty())
            moved.push_back(to);
        entries_.insert(moved.begin(), moved.end());
        for (auto &[wd, path] : dirs_)
            if (path == from || startsWithFolder(path, from))
                path = to + path.substr(from.size());
    }

    // The queue overflowed: what changed meanwhile is the difference between
    // the listing known and a new one.
    void rescan(std::vector<FolderChange> &batch) {
        const std::set<std::string> before = std::move(entries_);
        entries_.clear();
        dirs_.clear();
        std::vector<FolderChange> ignored;
        watchTree("", false, ignored);
        for (const auto &change : treeDifference(before, entries_))
            batch.push_back({change.kind, full(change.path), {}});
    }

    std::string root_;
    UniqueFd fd_;
    std::unordered_map<int, std::string> dirs_; // watch -> folder relative to the root
    std::set<std::string> entries_;
    bool rootGone_ = false;
};

FolderWatcher::FolderWatcher(std::string folder, BatchHandler onBatch)
    : shared_(std::make_shared<Shared>()), tree_(std::make_unique<Tree>(std::move(folder))),
      stop_(eventfd(0, EFD_CLOEXEC)) {
    shared_->onBatch = std::move(onBatch);
    if (tree_->ok() && stop_)
        thread_ = std::thread([this] { run(); });
}

FolderWatcher::~FolderWatcher() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->handled.notify_all();
    if (thread_.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(stop_.get(), &one, sizeof one);
        thread_.join();
    }
}

bool FolderWatcher::watching() const {
    return thread_.joinable();
}

void FolderWatcher::run() {
    pollfd fds[2] = {{tree_->fd(), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
    while (!tree_->gone()) {
        if (poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents & POLLIN)
            return;
        if (fds[0].revents & POLLIN) {
            std::vector<FolderChange> batch = tree_->readBatch();
            if (!batch.empty())
                handOver(std::move(batch));
        }
    }
}

namespace {

struct Job {
    std::function<void()> run;
};

gboolean runJob(gpointer data) {
    static_cast<Job *>(data)->run();
    return G_SOURCE_REMOVE;
}

void deleteJob(gpointer data) {
    std::unique_ptr<Job>(static_cast<Job *>(data));
}

} // namespace

void FolderWatcher::handOver(std::vector<FolderChange> batch) {
    std::shared_ptr<Shared> shared = shared_;
    {
        std::lock_guard lock(shared->mutex);
        if (shared->stopping)
            return;
        shared->done = false;
    }
    auto job = std::make_unique<Job>();
    job->run = [shared, batch = std::move(batch)] {
        {
            std::lock_guard lock(shared->mutex);
            if (shared->stopping)
                return;
        }
        shared->onBatch(batch);
        {
            std::lock_guard lock(shared->mutex);
            shared->done = true;
        }
        shared->handled.notify_all();
    };
    // A source of its own, never g_main_context_invoke: that may run the job
    // on this thread when the context is free at the moment.
    GSource *source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, &runJob, job.release(), &deleteJob);
    g_source_attach(source, shared->context);
    g_source_unref(source);
    std::unique_lock lock(shared->mutex);
    shared->handled.wait(lock, [&] { return shared->done || shared->stopping; });
}

} // namespace vorlane::broadcast
