#include "broadcast/watched_tree.hpp"

#include "base/dir_handle.hpp"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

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

EntryEvent::Kind kindOf(uint32_t mask) {
    if (mask & IN_CREATE)
        return EntryEvent::Kind::Created;
    if (mask & IN_DELETE)
        return EntryEvent::Kind::Deleted;
    if (mask & IN_MOVED_FROM)
        return EntryEvent::Kind::MovedFrom;
    return EntryEvent::Kind::MovedTo;
}

} // namespace

WatchedTree::WatchedTree(std::string root)
    : root_(std::move(root)), fd_(inotify_init1(IN_CLOEXEC)) {
    std::vector<FolderChange> ignored;
    if (fd_)
        watchTree("", false, ignored);
}

std::string WatchedTree::full(const std::string &rel) const {
    return rel.empty() ? root_ : root_ + "/" + rel;
}

std::vector<FolderChange> WatchedTree::readBatch() {
    std::vector<EntryEvent> events;
    bool overflow = false;
    readEvents(events, overflow);
    for (int more = 0; more < 3 && hasLoneMoveFrom(events) && readable(fd(), kRenamePartnerWaitMs);
         ++more)
        readEvents(events, overflow);
    std::vector<FolderChange> batch;
    for (const auto &change : pairRenames(events))
        apply(change, batch);
    if (overflow)
        rescan(batch);
    return batch;
}

void WatchedTree::readEvents(std::vector<EntryEvent> &events, bool &overflow) {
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
        events.push_back({kindOf(event->mask), rel, event->cookie, (event->mask & IN_ISDIR) != 0});
    }
}

void WatchedTree::apply(const TreeChange &tree, std::vector<FolderChange> &batch) {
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

void WatchedTree::watchTree(const std::string &rel, bool report, std::vector<FolderChange> &batch) {
    const int wd = inotify_add_watch(fd(), full(rel).c_str(), kDirMask);
    if (wd < 0)
        return;
    dirs_[wd] = rel;
    const DirPtr dir(opendir(full(rel).c_str()));
    if (!dir)
        return;
    std::vector<std::string> folders;
    while (const dirent *entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string child = rel.empty() ? name : rel + "/" + name;
        if (entries_.insert(child).second && report)
            batch.push_back({FolderChange::Kind::Added, full(child), {}});
        if (isDirectory(full(child), entry))
            folders.push_back(child);
    }
    for (const auto &folder : folders)
        watchTree(folder, report, batch);
}

void WatchedTree::forget(const std::string &rel) {
    entries_.erase(rel);
    for (auto it = entries_.lower_bound(rel + "/");
         it != entries_.end() && startsWithFolder(*it, rel);)
        it = entries_.erase(it);
}

void WatchedTree::unwatch(const std::string &rel) {
    for (auto it = dirs_.begin(); it != dirs_.end();) {
        if (it->second == rel || startsWithFolder(it->second, rel)) {
            inotify_rm_watch(fd(), it->first);
            it = dirs_.erase(it);
        } else {
            ++it;
        }
    }
}

void WatchedTree::move(const std::string &from, const std::string &to) {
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
void WatchedTree::rescan(std::vector<FolderChange> &batch) {
    const std::set<std::string> before = std::move(entries_);
    entries_.clear();
    dirs_.clear();
    std::vector<FolderChange> ignored;
    watchTree("", false, ignored);
    for (const auto &change : treeDifference(before, entries_))
        batch.push_back({change.kind, full(change.path), {}});
}

} // namespace vorlane::broadcast
